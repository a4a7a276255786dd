/*
 * Keeps timestamps per key in memory to tell whether a key has reached its event limit within a
 * sliding window, or was seen within a period. Checking and recording are separate calls, so an
 * event counts only once record has been called for it. Each public method holds its object's
 * mutex throughout. Times are expected in rising order, since expiry stops at the first event
 * still inside the window.
 */
#include "rate_limit.hpp"

#include <algorithm>
#include <vector>

namespace brinka {

void RateLimiter::forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const {
    while (!times.empty() && now - times.front() >= window_)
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
            it = it->second.empty() ? events_.erase(it) : std::next(it);
        }
    }
    auto& times = events_[key];
    forget_old(times, now);
    times.push_back(now);
    // A key never needs more than its limit: older events cannot matter.
    while (static_cast<int>(times.size()) > limit_)
        times.pop_front();
}

void RecentKeys::remember(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // A key already known only gets a new time and needs no room, so it skips the clean-up.
    if (seen_.size() >= capacity_ && !seen_.count(key)) {
        for (auto it = seen_.begin(); it != seen_.end();)
            it = now - it->second >= period_ ? seen_.erase(it) : std::next(it);
        if (seen_.size() >= capacity_) {
            // Still full: the older half goes.
            std::vector<Clock::time_point> times;
            times.reserve(seen_.size());
            for (const auto& [k, t] : seen_)
                times.push_back(t);
            auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
            // For the times 1, 2, 3, 4 the middle index is 2 and the cut is 3, so three keys go;
            // keys sharing the cut's time go together.
            std::nth_element(times.begin(), middle, times.end());
            const auto cut = *middle;
            for (auto it = seen_.begin(); it != seen_.end();)
                it = it->second <= cut ? seen_.erase(it) : std::next(it);
        }
    }
    seen_[key] = now;
}

bool RecentKeys::contains(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = seen_.find(key);
    if (it == seen_.end())
        return false;
    if (now - it->second >= period_) {
        seen_.erase(it);
        return false;
    }
    return true;
}

} // namespace brinka
