#pragma once
// The stored words of a staff member's role, in claims, member documents and invites.

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// A staff member's one role in a dealership, stored as its own name.
enum class StaffRole { admin, asesor, mecanico, recepcion, grua };

inline constexpr StoredWords<StaffRole, 5> kStaffRoleWords({{{StaffRole::admin, "admin"},
                                                             {StaffRole::asesor, "asesor"},
                                                             {StaffRole::mecanico, "mecanico"},
                                                             {StaffRole::recepcion, "recepcion"},
                                                             {StaffRole::grua, "grua"}}});
inline constexpr std::array<StaffRole, 5> kStaffRoles = kStaffRoleWords.members();

}  // namespace velmorant::records
