#include "core/auth/staff_role.h"

namespace velmorant {

QString staffRoleValue(StaffRole role) {
    switch (role) {
    case StaffRole::admin: return QStringLiteral("admin");
    case StaffRole::asesor: return QStringLiteral("asesor");
    case StaffRole::mecanico: return QStringLiteral("mecanico");
    case StaffRole::recepcion: return QStringLiteral("recepcion");
    case StaffRole::grua: return QStringLiteral("grua");
    }
    return QStringLiteral("admin");
}

std::optional<StaffRole> staffRoleFromValue(const QString& word) {
    for (StaffRole role : kStaffRoles) {
        if (staffRoleValue(role) == word) return role;
    }
    return std::nullopt;
}

QString staffRoleText(StaffRole role) {
    return QStringLiteral("StaffRole.") + staffRoleValue(role);
}

}  // namespace velmorant
