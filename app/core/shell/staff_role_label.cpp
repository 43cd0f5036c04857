/*
 * Maps each staff role to its localized name. A value outside the listed enumerators falls back to
 * the text from staffRoleValue.
 */
#include "core/shell/staff_role_label.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString staffRoleLabel(const AppLocalizations& texts, StaffRole role) {
    switch (role) {
    case StaffRole::admin: return texts.staffRoleAdmin();
    case StaffRole::asesor: return texts.staffRoleAsesor();
    case StaffRole::mecanico: return texts.staffRoleMecanico();
    case StaffRole::recepcion: return texts.staffRoleRecepcion();
    case StaffRole::grua: return texts.staffRoleGrua();
    }
    return staffRoleValue(role);
}

}  // namespace velmorant
