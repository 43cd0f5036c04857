#pragma once
// The codes a dealership hands out: a staff invite, redeemed once to join its team.

#include <cstddef>

namespace velmorant::records {

// The characters of a staff invite code; the join form takes no more and asks for exactly these.
inline constexpr std::size_t kStaffInviteCodeLength = 8;

}  // namespace velmorant::records
