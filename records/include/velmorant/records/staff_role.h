#pragma once
// The stored words of a staff member's role, in claims, member documents and invites.

#include "velmorant/records/stored_words.h"

#include <span>

namespace velmorant::records {

// A staff member's one role in a dealership, stored as its own name.
enum class StaffRole { admin, asesor, mecanico, recepcion, grua };

inline constexpr StoredWords<StaffRole, 5> kStaffRoleWords({{{StaffRole::admin, "admin"},
                                                             {StaffRole::asesor, "asesor"},
                                                             {StaffRole::mecanico, "mecanico"},
                                                             {StaffRole::recepcion, "recepcion"},
                                                             {StaffRole::grua, "grua"}}});
inline constexpr std::array<StaffRole, 5> kStaffRoles = kStaffRoleWords.members();

// The word `role` is stored as.
constexpr std::string_view word(StaffRole role) { return kStaffRoleWords.word(role); }

// The front desk: the roles that run the agenda and the service orders (book and confirm
// appointments, open orders and quote them, take part in every order's chat). Mechanics and tow
// drivers work on what these roles hand them.
inline constexpr std::array<StaffRole, 3> kFrontDeskRoles = {StaffRole::admin, StaffRole::asesor, StaffRole::recepcion};
// The roles alerted of a new assistance request: the front desk and the tow drivers who answer it.
inline constexpr std::array<StaffRole, 4> kAssistanceAlertRoles = {StaffRole::admin, StaffRole::asesor,
                                                                   StaffRole::recepcion, StaffRole::grua};

// Whether `role` is one of `roles`.
constexpr bool isOneOf(StaffRole role, std::span<const StaffRole> roles) {
    for (const StaffRole candidate : roles)
        if (candidate == role) return true;
    return false;
}

}  // namespace velmorant::records
