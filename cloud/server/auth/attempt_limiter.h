#pragma once
// Counts attempts per key (an account or an address) in a sliding window.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace velmorant::server {

class AttemptLimiter {
public:
    AttemptLimiter(std::size_t limit, std::int64_t windowSeconds) : limit_(limit), window_(windowSeconds) {}

    // False once `limit` attempts were recorded for the key within the window.
    bool allows(const std::string& key, std::int64_t now);
    void record(const std::string& key, std::int64_t now);
    // allows() then record(): counts this attempt when it is let through.
    bool admit(const std::string& key, std::int64_t now);
    void clear(const std::string& key) { attempts_.erase(key); }
    void clearWhere(const std::function<bool(const std::string& key)>& matches) {
        std::erase_if(attempts_, [&](const auto& entry) { return matches(entry.first); });
    }

private:
    void forgetOld(std::deque<std::int64_t>& times, std::int64_t now) const;
    void pruneIfLarge(std::int64_t now);

    std::size_t limit_;
    std::int64_t window_;
    std::unordered_map<std::string, std::deque<std::int64_t>> attempts_;
};

}  // namespace velmorant::server
