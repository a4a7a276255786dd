/*
 * Keeps the times of recent events for each key, oldest first, and compares their number with the
 * limit. exhausted() only asks; a caller has to call record() for an event to count.
 */
#include "rate_limit.hpp"

namespace brinka {

void RateLimiter::forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const {
    // Stops at the first time still inside the window, which relies on times being appended in
    // order. An event exactly 60 seconds old is dropped.
    while (!times.empty() && now - times.front() >= std::chrono::minutes(1))
        times.pop_front();
}

bool RateLimiter::exhausted(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = events_.find(key);
    if (it == events_.end())
        return false;
    forget_old(it->second, now);
    if (it->second.empty()) {
        events_.erase(it);
        return false;
    }
    return static_cast<int>(it->second.size()) >= limit_;
}

void RateLimiter::record(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Keys that went quiet are dropped now and then, so the map stays small.
    if (events_.size() > 10000) {
        for (auto it = events_.begin(); it != events_.end();) {
            forget_old(it->second, now);
            // erase returns the next valid iterator, so the sweep can go on.
            it = it->second.empty() ? events_.erase(it) : std::next(it);
        }
    }
    auto& times = events_[key];
    forget_old(times, now);
    times.push_back(now);
}

} // namespace brinka
