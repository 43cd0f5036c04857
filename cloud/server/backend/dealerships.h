#pragma once
// Dealerships on the service: creating one, staff invitations and joining with a code (server
// functions), and who may read and change a dealership and its members and plans (access rules).

#include <velmorant/records/staff_role.h>
#include <velmorant/store/access_rules.h>
#include <velmorant/store/storage_engine.h>

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace velmorant::server {

class CloudServer;

// "createDealership", "createStaffInvite" and "redeemStaffInvite".
void installDealershipFunctions(CloudServer& server);

// "dealerships/{dealershipId}" and its "members" and "maintenancePlans".
void addDealershipRules(store::AccessRules& rules);

// A member document counts as active unless "active" holds anything but true or null.
bool memberIsActive(const store::Document& member);
// The uids of a dealership's active members whose "role" is one of `roles`, however many there
// are; none for an id that names no dealership.
std::vector<std::string> activeMemberUids(store::StorageEngine& engine, const std::string& dealershipId,
                                          std::span<const records::StaffRole> roles);

// The duties of a revoked member ("active" turns false, whoever wrote it):
// "memberRevoked" takes the dealership out of the person's claims (while they name it), then,
// with its done-mark, lowers "memberCount" and takes "dealershipId" and "staffRole" out of their
// user document (while it names the dealership). "memberRevokedConversations" then takes their uid
// out of the dealership's conversations, in commits of at most revokedConversationsPerCommit.
void installDealershipDuties(CloudServer& server);

inline constexpr std::size_t revokedConversationsPerCommit = 400;

}  // namespace velmorant::server
