#pragma once
#include "core/auth/staff_role.h"

#include <QString>

namespace velmorant {

class AppLocalizations;

// The shown name of a staff role in the language of `texts` ("Mechanic", "Mecánico", …).
QString staffRoleLabel(const AppLocalizations& texts, StaffRole role);

}  // namespace velmorant
