#include "util/attempt_limiter.h"

namespace velmorant::server {

void AttemptLimiter::forgetOld(std::deque<std::int64_t>& times, std::int64_t now) const {
    while (!times.empty() && times.front() <= now - window_) times.pop_front();
}

bool AttemptLimiter::allows(const std::string& key, std::int64_t now) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return true;
    forgetOld(found->second.times, now);
    return found->second.times.size() < limit_;
}

void AttemptLimiter::record(const std::string& key, std::int64_t now) {
    forgetIdleKeys(now);
    auto [entry, added] = keys_.try_emplace(key);
    Attempts& attempts = entry->second;
    if (added) {
        attempts.age = byLatest_.insert(byLatest_.end(), key);
    } else {
        byLatest_.splice(byLatest_.end(), byLatest_, attempts.age);
    }
    forgetOld(attempts.times, now);
    attempts.times.push_back(now);
    // Only the latest `limit` attempts decide allows(); older ones need no memory.
    while (attempts.times.size() > limit_ && !attempts.times.empty()) attempts.times.pop_front();
}

bool AttemptLimiter::admit(const std::string& key, std::int64_t now) {
    if (!allows(key, now)) return false;
    record(key, now);
    return true;
}

void AttemptLimiter::clear(const std::string& key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return;
    byLatest_.erase(found->second.age);
    keys_.erase(found);
}

void AttemptLimiter::clearWhere(const std::function<bool(const std::string& key)>& matches) {
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (!matches(it->first)) {
            ++it;
            continue;
        }
        byLatest_.erase(it->second.age);
        it = keys_.erase(it);
    }
}

// Each key leaves once, so a record forgets as many keys as were added before it, on average at
// most one: the cost of an attempt does not grow with the number of keys.
void AttemptLimiter::forgetIdleKeys(std::int64_t now) {
    while (!byLatest_.empty()) {
        const auto oldest = keys_.find(byLatest_.front());
        if (oldest != keys_.end() && !oldest->second.times.empty() && oldest->second.times.back() > now - window_)
            return;
        if (oldest != keys_.end()) keys_.erase(oldest);
        byLatest_.pop_front();
    }
}

}  // namespace velmorant::server
