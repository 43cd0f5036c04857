#pragma once
// The pending server duty entries, by group (a dealership, else the writing account), served in
// turn across groups. All queued entries of one top-level document (its key) stay in one group,
// the one its first queued entry chose, so a group serves them in commit order. Every operation
// costs O(log n) in the entries queued.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace velmorant::store {

class DutyQueue {
public:
    struct Next {
        std::string id;
        std::string key;
    };

    // Queues an entry; returns the group it joined: its key's group while the key has entries
    // queued, else `group`.
    std::string add(const std::string& id, const std::string& key, const std::string& group);
    // Forgets an entry (one not queued is ignored).
    void remove(const std::string& id, const std::string& key);
    // The oldest entry of the group after the one served last (in the order of group names,
    // wrapping), which becomes the one served last; none when nothing is queued.
    std::optional<Next> next();
    // The oldest entry queued for a key.
    std::optional<std::string> firstOf(const std::string& key) const;
    bool empty() const { return keys_.empty(); }
    void clear();

private:
    struct KeyEntries {
        std::string group;
        std::set<std::string> ids;  // sort in commit order
    };
    // Each key of a group by its oldest entry: the group's oldest entry is its first.
    using GroupKeys = std::set<std::pair<std::string, std::string>>;

    std::unordered_map<std::string, KeyEntries> keys_;
    std::map<std::string, GroupKeys> groups_;
    std::string lastGroup_;
};

}  // namespace velmorant::store
