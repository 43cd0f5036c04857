/*
 * Decides from the session alone whether it is staff in a front-desk role.
 */
#include "core/auth/staff_editor.h"

namespace velmorant {

bool isStaffEditor(const SessionState& session) {
    // Null for any non-staff kind, which gives false.
    const auto* staff = std::get_if<SessionStaff>(&session);
    return staff && records::isOneOf(staff->staffRole, records::kFrontDeskRoles);
}

}  // namespace velmorant
