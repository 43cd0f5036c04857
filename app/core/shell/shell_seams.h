#pragma once
#include "core/auth/session_providers.h"
#include "core/auth/session_state.h"
#include "core/state/provider.h"

namespace velmorant {

// The session as the shells and the router see it: the signed-in user's session. Tests of the
// shells override it with the sessions they seed.
inline const Provider<SessionState> sessionSeamProvider([](Ref& ref) -> SessionState {
    return ref.watch(sessionProvider);
});

// The staff inbox badge: how many messages the signed-in user has not read. The shell knows no
// feature, so the app's root scope wires the conversations in (createRootScope); 0 until then.
// Tests of the shells override it with the count they show.
inline const Provider<int> unreadTotalSeamProvider([](Ref&) { return 0; });

}  // namespace velmorant
