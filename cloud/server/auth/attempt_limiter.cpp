/*
 * Sliding-window attempt counter. Each key keeps a deque of attempt times in the order they were
 * recorded, and old times are dropped from its front only when that key is looked at, or when the
 * map grows large.
 */
#include "auth/attempt_limiter.h"

namespace velmorant::server {

// Drops times at or before now minus the window. With a 60-second window at now=100, a time of 40
// goes and 41 stays. This relies on times being pushed in non-decreasing order.
void AttemptLimiter::forgetOld(std::deque<std::int64_t>& times, std::int64_t now) const {
    while (!times.empty() && times.front() <= now - window_) times.pop_front();
}

bool AttemptLimiter::allows(const std::string& key, std::int64_t now) {
    const auto found = attempts_.find(key);
    // An unknown key is allowed without making an entry, so checks alone never grow the map.
    if (found == attempts_.end()) return true;
    forgetOld(found->second, now);
    return found->second.size() < limit_;
}

void AttemptLimiter::record(const std::string& key, std::int64_t now) {
    pruneIfLarge(now);
    auto& times = attempts_[key];
    forgetOld(times, now);
    times.push_back(now);
}

bool AttemptLimiter::admit(const std::string& key, std::int64_t now) {
    if (!allows(key, now)) return false;
    record(key, now);
    return true;
}

void AttemptLimiter::pruneIfLarge(std::int64_t now) {
    // Many distinct keys (an address sweep) must not grow memory without bound.
    if (attempts_.size() < 10000) return;
    for (auto it = attempts_.begin(); it != attempts_.end();) {
        forgetOld(it->second, now);
        // Keys left with no recent times are erased, and erase returns the next iterator.
        it = it->second.empty() ? attempts_.erase(it) : std::next(it);
    }
}

}  // namespace velmorant::server
