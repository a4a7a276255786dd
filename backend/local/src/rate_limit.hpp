// Counts events per key in a sliding one-minute window, to slow down
// password guessing.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brinka {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(int per_minute) : limit_(per_minute) {}

    // Whether the key has used up its events in the last minute.
    [[nodiscard]] bool exhausted(const std::string& key, Clock::time_point now = Clock::now());
    void record(const std::string& key, Clock::time_point now = Clock::now());

private:
    void forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const;
    int limit_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

} // namespace brinka
