#pragma once
// The stored words of a user: the "role" of the user's document and of the session's claims.

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// Who the account is: a vehicle's owner or a dealership's staff member.
enum class UserRole { owner, staff };

inline constexpr StoredWords<UserRole, 2> kUserRoleWords({{{UserRole::owner, "owner"}, {UserRole::staff, "staff"}}});

// The word `role` is stored as.
constexpr std::string_view word(UserRole role) { return kUserRoleWords.word(role); }

}  // namespace velmorant::records
