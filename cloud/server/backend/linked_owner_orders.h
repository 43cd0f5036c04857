#pragma once
// A vehicle linked to its owner brings him the orders opened for it before the link: each open
// order of the vehicle at that dealership without an owner, and its conversation.

#include <velmorant/store/document_store.h>
#include <velmorant/store/write.h>

#include <string>
#include <vector>

namespace velmorant::server {

// The writes that give `ownerUid` the vehicle's open orders at the dealership that have no owner
// yet: each order's "ownerUid" (its "ownerName", copied when it was opened, stays) and its
// conversation's "ownerUid", "ownerName" and participant. The conversation's name is the order's,
// else `ownerName` (the vehicle's name once linked). Each write is pinned to the version read;
// delivered and cancelled orders are left as they are.
std::vector<store::Write> linkedOwnerOrderWrites(store::DocumentStore& store, const std::string& dealershipId,
                                                 const std::string& vehicleId, const std::string& ownerUid,
                                                 const store::Value& ownerName);

}  // namespace velmorant::server
