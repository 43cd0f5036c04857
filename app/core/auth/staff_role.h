#pragma once
#include <QString>
#include <optional>
#include <velmorant/records/staff_role.h>

namespace velmorant {

// A staff member's one role in a dealership, stored as its own name in claims and documents.
using records::kStaffRoles;
using records::StaffRole;

// The stored word: "admin", "asesor", "mecanico", "recepcion", "grua".
QString staffRoleValue(StaffRole role);
// The role whose stored word equals `word` exactly; none for anything else.
std::optional<StaffRole> staffRoleFromValue(const QString& word);
// "StaffRole.mecanico".
QString staffRoleText(StaffRole role);

}  // namespace velmorant
