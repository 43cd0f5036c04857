#pragma once
#include "core/auth/session_state.h"

namespace velmorant {

// Whether the session may create and edit vehicles, orders and appointments: staff whose role is
// admin, asesor or recepcion. Mechanics and tow drivers see the same pages read-only; owners and
// sessions that are not staff are never editors.
bool isStaffEditor(const SessionState& session);

}  // namespace velmorant
