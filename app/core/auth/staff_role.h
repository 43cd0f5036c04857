#pragma once
#include <QString>
#include <array>
#include <optional>

namespace velmorant {

// A staff member's one role in a dealership, stored as its own name in claims and documents.
enum class StaffRole { admin, asesor, mecanico, recepcion, grua };

inline constexpr std::array<StaffRole, 5> kStaffRoles = {StaffRole::admin, StaffRole::asesor, StaffRole::mecanico,
                                                         StaffRole::recepcion, StaffRole::grua};

// The stored word: "admin", "asesor", "mecanico", "recepcion", "grua".
QString staffRoleValue(StaffRole role);
// The role whose stored word equals `word` exactly; none for anything else.
std::optional<StaffRole> staffRoleFromValue(const QString& word);
// "StaffRole.mecanico".
QString staffRoleText(StaffRole role);

}  // namespace velmorant
