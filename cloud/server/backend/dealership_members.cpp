/*
 * Lists the uids of a dealership's active members whose stored role is one of the given roles, by
 * querying its members collection. An empty id, or one the path parser rejects, gives an empty
 * list instead of an error.
 */
#include "backend/dealerships.h"

#include "backend/document_fields.h"

#include <velmorant/store/store_error.h>

namespace velmorant::server {

std::vector<std::string> activeMemberUids(store::StorageEngine& engine, const std::string& dealershipId,
                                          std::span<const records::StaffRole> roles) {
    std::vector<std::string> uids;
    if (dealershipId.empty()) return uids;
    store::Query members;
    try {
        members.collection = store::ResourcePath::parseCollection("dealerships").child(dealershipId).child("members");
    } catch (const store::StoreError&) {
        return uids;
    }
    for (const store::Document& member : engine.runQuery(members)) {
        // A role text that names no staff role gives none, so that member is skipped.
        const auto role = records::kStaffRoleWords.member(textOf(member, "role"));
        if (memberIsActive(member) && role && records::isOneOf(*role, roles)) uids.push_back(member.path.lastSegment());
    }
    return uids;
}

}  // namespace velmorant::server
