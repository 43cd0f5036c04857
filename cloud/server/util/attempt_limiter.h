#pragma once
// Counts attempts per key (an account or an address) in a sliding window. An attempt costs the
// same however many keys are tracked: keys are kept in the order of their latest attempt, and
// each record forgets, from the front, the keys whose latest attempt left the window. Memory
// follows the keys that attempted within the window, at most `limit` times each.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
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
    void clear(const std::string& key);
    void clearWhere(const std::function<bool(const std::string& key)>& matches);
    // The keys tracked now (for tests of the memory bound).
    std::size_t trackedKeys() const { return keys_.size(); }

private:
    struct Attempts {
        std::deque<std::int64_t> times;        // the latest `limit` at most, oldest first
        std::list<std::string>::iterator age;  // the key's place in byLatest_
    };
    void forgetOld(std::deque<std::int64_t>& times, std::int64_t now) const;
    void forgetIdleKeys(std::int64_t now);

    std::size_t limit_;
    std::int64_t window_;
    std::unordered_map<std::string, Attempts> keys_;
    std::list<std::string> byLatest_;  // keys, the least recently attempted first
};

}  // namespace velmorant::server
