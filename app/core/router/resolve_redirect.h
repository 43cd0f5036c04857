#pragma once
#include "core/auth/session_state.h"

#include <QString>
#include <optional>

namespace velmorant {

// Where a user may be, from the session alone: the path to go to instead of `path` (without
// query), or none to stay. The splash and role pages are exact matches; login, onboarding, owner
// and staff pages are plain prefix matches ("/login/phone" is a login page).
std::optional<QString> resolveRedirect(bool splashPending, const QString& path, const SessionState& session);

}  // namespace velmorant
