#include "backend/dealerships.h"

#include "backend/staff_access.h"

#include <array>

namespace velmorant::server {
namespace {

using store::GetRequest;
using store::QueryRequest;
using store::WriteRequest;

// Written by the server only: the customer code, the counters, the rating totals and the creation.
constexpr std::array kServerKeys{"inviteCodeOwner", "memberCount", "vehicleCount", "ratingStats", "createdAt"};

bool signedIn(const store::Auth& auth) {
    return auth && !auth->uid.empty();
}

bool serverKeysUnchanged(const store::Document& before, const store::Document& after) {
    for (const char* key : kServerKeys) {
        const auto was = before.fields.find(key);
        const auto now = after.fields.find(key);
        const bool hadIt = was != before.fields.end();
        const bool hasIt = now != after.fields.end();
        if (hadIt != hasIt || (hadIt && !store::identical(was->second, now->second))) return false;
    }
    return true;
}

// Staff of the dealership named by the path, decided by their active member document.
bool staffOfPath(store::DocumentReader& reader, const store::Auth& auth, const store::PathParameters& parameters) {
    return isActiveStaff(reader, auth, parameters.at("dealershipId"));
}

}  // namespace

void addDealershipRules(store::AccessRules& rules) {
    // Any signed-in user may read one dealership by its id (owners see their workshop), but nobody
    // lists the collection, so customer codes cannot be collected. Only the server creates or
    // deletes one; its administrators change the rest, never the server's keys.
    rules.add({"dealerships/{dealershipId}",
               [](const GetRequest& r) { return signedIn(r.auth); },
               nullptr,
               [](const WriteRequest& r) {
                   return r.before && r.after && isActiveStaff(r.reader, r.auth, r.parameters.at("dealershipId"), {"admin"}) &&
                          serverKeysUnchanged(*r.before, *r.after);
               }});
    // Members: read by the dealership's active staff, and by each member their own document.
    rules.add({"dealerships/{dealershipId}/members/{uid}",
               [](const GetRequest& r) {
                   return (signedIn(r.auth) && r.auth->uid == r.parameters.at("uid")) || staffOfPath(r.reader, r.auth, r.parameters);
               },
               [](const QueryRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); },
               nullptr});
    rules.add({"dealerships/{dealershipId}/maintenancePlans/{planId}",
               [](const GetRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); },
               [](const QueryRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); },
               nullptr});
    // "staffInvites" has no rule: only the server functions read and write it.
}

}  // namespace velmorant::server
