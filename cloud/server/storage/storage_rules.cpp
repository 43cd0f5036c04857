/*
 * Rules are kept in the order added, each pattern split once. decide uses only the first pattern
 * that matches the path, so an earlier, broader pattern shadows later ones. A path that matches
 * nothing is refused.
 */
#include "storage/storage_rules.h"

#include "velmorant/store/path_pattern.h"

namespace velmorant::server {

void StorageRules::add(StorageRule rule) {
    auto pattern = store::splitPathPattern(rule.pattern);
    rules_.emplace_back(std::move(pattern), std::move(rule));
}

bool StorageRules::decide(const StorageAccess& access, bool write, const UploadedBytes* bytes) const {
    const auto segments = store::splitPathPattern(access.path);
    for (const auto& [pattern, rule] : rules_) {
        const auto parameters = store::matchPathPattern(pattern, segments);
        if (!parameters) continue;
        const StorageAccess matched{access.auth,        *parameters, access.path,  access.existing,
                                    access.contentType, access.size, access.reader};
        const auto& decision = write ? rule.write : rule.read;
        if (!decision || !decision(matched)) return false;
        // Reads end here on the head decision. A write checked without its bytes passes here. The
        // bytes test runs only when both the bytes and a writeBytes decision exist.
        return !write || !bytes || !rule.writeBytes || rule.writeBytes(matched, *bytes);
    }
    return false;
}

bool StorageRules::allowRead(const StorageAccess& access) const { return decide(access, false, nullptr); }
bool StorageRules::allowWrite(const StorageAccess& access, const UploadedBytes* bytes) const {
    return decide(access, true, bytes);
}

}  // namespace velmorant::server
