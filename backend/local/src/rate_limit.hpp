// Counts events per key in a sliding window (a minute unless told), to slow
// down password guessing and sign-up floods; and remembers which keys did
// something recently (the clients an account signed in from).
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
    explicit RateLimiter(int limit, Clock::duration window = std::chrono::minutes(1))
        : limit_(limit), window_(window) {}

    // Whether the key has used up its events in the window.
    [[nodiscard]] bool exhausted(const std::string& key, Clock::time_point now = Clock::now());
    void record(const std::string& key, Clock::time_point now = Clock::now());

private:
    void forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const;
    int limit_;
    Clock::duration window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

// Keys seen within a period; the oldest are forgotten when there are many.
class RecentKeys {
public:
    using Clock = std::chrono::steady_clock;
    explicit RecentKeys(Clock::duration period, std::size_t capacity = 100000)
        : period_(period), capacity_(capacity) {}

    void remember(const std::string& key, Clock::time_point now = Clock::now());
    [[nodiscard]] bool contains(const std::string& key, Clock::time_point now = Clock::now());

private:
    Clock::duration period_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> seen_;
};

} // namespace brinka
