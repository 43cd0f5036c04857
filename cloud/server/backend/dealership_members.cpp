#include "backend/dealerships.h"

#include "backend/document_fields.h"

#include <velmorant/store/store_error.h>

namespace velmorant::server {

std::vector<std::string> activeMemberUids(store::StorageEngine& engine, const std::string& dealershipId,
                                          const std::set<std::string, std::less<>>& roles) {
    std::vector<std::string> uids;
    if (dealershipId.empty()) return uids;
    store::Query members;
    try {
        members.collection = store::ResourcePath::parseCollection("dealerships").child(dealershipId).child("members");
    } catch (const store::StoreError&) {
        return uids;
    }
    for (const store::Document& member : engine.runQuery(members)) {
        if (memberIsActive(member) && roles.contains(textOf(member, "role"))) uids.push_back(member.path.lastSegment());
    }
    return uids;
}

}  // namespace velmorant::server
