#pragma once
#include "core/auth/session_state.h"
#include "core/state/provider.h"

namespace velmorant {

// Stand-ins for providers that land with other work. Each holds a constant and is to be replaced
// by the real provider: the session (`sessionProvider`) and the unread total of the signed-in
// user's conversations (`unreadTotalProvider`). Tests override them with the values they need.
inline const Provider<SessionState> sessionSeamProvider([](Ref&) -> SessionState { return SessionSignedOut{}; });
inline const Provider<int> unreadTotalSeamProvider([](Ref&) { return 0; });

}  // namespace velmorant
