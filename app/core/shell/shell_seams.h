#pragma once
#include "core/auth/session_providers.h"
#include "core/auth/session_state.h"
#include "core/state/provider.h"

namespace velmorant {

// The session as the shells and the router see it: the signed-in user's session. Tests of the
// shells override it with the sessions they seed.
inline const Provider<SessionState> sessionSeamProvider([](Ref& ref) -> SessionState { return ref.watch(sessionProvider); });

}  // namespace velmorant
