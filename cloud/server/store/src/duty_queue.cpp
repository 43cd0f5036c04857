/*
 * Orders pending entry ids for each key and serves the keys of each group in turn. For each key,
 * keys_ keeps its sorted ids and the group it first joined; for each group, groups_ keeps one
 * (lowest id, key) pair per key, so its first element is the oldest head entry. next rotates
 * through groups by name.
 */
#include "velmorant/store/duty_queue.h"

namespace velmorant::store {

std::string DutyQueue::add(const std::string& id, const std::string& key, const std::string& group) {
    auto [found, isNew] = keys_.try_emplace(key);
    KeyEntries& entries = found->second;
    if (isNew) entries.group = group;
    GroupKeys& groupKeys = groups_[entries.group];
    if (!entries.ids.empty()) {
        // A later id leaves the group's pair unchanged; an earlier id replaces the key's pair.
        if (id >= *entries.ids.begin()) {
            entries.ids.insert(id);
            return entries.group;
        }
        groupKeys.erase({*entries.ids.begin(), key});
    }
    entries.ids.insert(id);
    groupKeys.insert({id, key});
    return entries.group;
}

void DutyQueue::remove(const std::string& id, const std::string& key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return;
    KeyEntries& entries = found->second;
    const auto at = entries.ids.find(id);
    if (at == entries.ids.end()) return;
    // Only removing the head changes the group's pair; the next id then takes its place.
    if (at != entries.ids.begin()) {
        entries.ids.erase(at);
        return;
    }
    const auto group = groups_.find(entries.group);
    group->second.erase({id, key});
    entries.ids.erase(at);
    if (!entries.ids.empty()) {
        group->second.insert({*entries.ids.begin(), key});
        return;
    }
    keys_.erase(found);
    if (group->second.empty()) groups_.erase(group);
}

std::optional<DutyQueue::Next> DutyQueue::next() {
    if (groups_.empty()) return std::nullopt;
    // Takes the group after the last one served, wrapping to the first: with groups a, b, c and b
    // last, c is next, and after c comes a.
    auto group = groups_.upper_bound(lastGroup_);
    if (group == groups_.end()) group = groups_.begin();
    lastGroup_ = group->first;
    const auto& [id, key] = *group->second.begin();
    return Next{id, key};
}

std::optional<std::string> DutyQueue::firstOf(const std::string& key) const {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return std::nullopt;
    // keys_ holds only keys that have ids, because remove erases emptied keys.
    return *found->second.ids.begin();
}

void DutyQueue::clear() {
    keys_.clear();
    groups_.clear();
    lastGroup_.clear();
}

}  // namespace velmorant::store
