/*
 * Provides the staff and caller checks the access rules use. activeMembership reads the member
 * document at dealerships/{dealershipId}/members/{uid} through the request's reader, and
 * isActiveStaff and then isStaffScopedQuery build on it, so every staff decision rests on that one
 * read. isSignedIn and isCaller look only at the caller's token and the value they are given.
 */
#include "backend/staff_access.h"

#include <velmorant/store/store_error.h>

namespace velmorant::server {

std::optional<Membership> activeMembership(store::DocumentReader& reader, const store::Auth& auth,
                                           const std::string& dealershipId) {
    // No caller, an empty uid or an empty dealership id yield no membership before any read, so no
    // path is ever built from an empty id.
    if (!auth || auth->uid.empty() || dealershipId.empty()) return std::nullopt;
    std::optional<store::Document> member;
    try {
        member =
            reader.get(store::ResourcePath::parse("dealerships").child(dealershipId).child("members").child(auth->uid));
    } catch (const store::StoreError&) {
        return std::nullopt;  // an id that cannot name a document names no membership
    }
    if (!member) return std::nullopt;
    const auto active = member->fields.find("active");
    // Only a boolean true, a missing field or a null keeps the member active; false, a number, or
    // text such as "true" all count as revoked.
    if (active != member->fields.end() && !active->second.isNull() &&
        !(active->second.kind() == store::Value::Kind::boolean && active->second.asBool())) {
        return std::nullopt;
    }
    const auto role = member->fields.find("role");
    const bool hasRole = role != member->fields.end() && role->second.kind() == store::Value::Kind::string;
    // A missing or non-text role becomes an empty string, and the membership still counts as
    // active.
    return Membership{hasRole ? role->second.asString() : std::string()};
}

bool isActiveStaff(store::DocumentReader& reader, const store::Auth& auth, const std::string& dealershipId,
                   std::span<const records::StaffRole> roles) {
    const auto membership = activeMembership(reader, auth, dealershipId);
    if (!membership) return false;
    // An empty role list accepts any active member, even one whose role could not be read.
    if (roles.empty()) return true;
    const auto role = records::kStaffRoleWords.member(membership->role);
    // Otherwise the stored role word must map to a known role and be one of those listed.
    return role && records::isOneOf(*role, roles);
}

bool isStaffScopedQuery(const store::QueryRequest& request, std::span<const records::StaffRole> roles) {
    const store::Value* dealership = store::equalityFilterValue(request.query, "dealershipId");
    // A query without a text "dealershipId" equality filter is refused outright, so staff can
    // never list documents across dealerships.
    if (!dealership || dealership->kind() != store::Value::Kind::string) return false;
    return isActiveStaff(request.reader, request.auth, dealership->asString(), roles);
}

bool isSignedIn(const store::Auth& auth) { return auth && !auth->uid.empty(); }

bool isCaller(const store::Value* value, const store::Auth& auth) {
    return auth && value && value->kind() == store::Value::Kind::string && value->asString() == auth->uid;
}

}  // namespace velmorant::server
