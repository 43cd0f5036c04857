#include "core/auth/staff_editor.h"

namespace velmorant {

bool isStaffEditor(const SessionState& session) {
    const auto* staff = std::get_if<SessionStaff>(&session);
    return staff && (staff->staffRole == StaffRole::admin || staff->staffRole == StaffRole::asesor ||
                     staff->staffRole == StaffRole::recepcion);
}

}  // namespace velmorant
