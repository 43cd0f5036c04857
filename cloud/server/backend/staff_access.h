#pragma once
// Staff access to a dealership's data, decided by the caller's member document there.

#include <velmorant/records/staff_role.h>
#include <velmorant/store/access_rules.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmorant::server {

// A caller's membership of a dealership, read from dealerships/{dealershipId}/members/{uid}.
// Only the server writes member documents, so this holds from the moment a function creates one,
// before the caller's token carries new claims, and ends the moment the member is revoked.
struct Membership {
    std::string role;  // "admin", "asesor", "mecanico", "recepcion", "grua" or "" when unreadable
};

// The caller's membership when the member document exists and is active ("active" absent or
// null counts as active, false or any other kind as revoked).
std::optional<Membership> activeMembership(store::DocumentReader& reader, const store::Auth& auth,
                                           const std::string& dealershipId);

// A caller with a verified account.
bool isSignedIn(const store::Auth& auth);
// `value` is text naming the signed-in caller.
bool isCaller(const store::Value* value, const store::Auth& auth);

// Whether the caller is an active member, optionally with one of the given roles.
bool isActiveStaff(store::DocumentReader& reader, const store::Auth& auth, const std::string& dealershipId,
                   std::span<const records::StaffRole> roles = {});

// For dealership-scoped collections: a query is allowed for active staff of the dealership its
// "dealershipId" equality names; the documents it returns all belong to that dealership.
bool isStaffScopedQuery(const store::QueryRequest& request, std::span<const records::StaffRole> roles = {});

}  // namespace velmorant::server
