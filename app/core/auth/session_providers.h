#pragma once
// The session's three live sources (the signed-in user, the ID token's claims, the user document),
// the refresh that new claims need, and the session derived from them. All live for the whole run.

#include "core/auth/session_state.h"
#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"

#include "velmorant/cloud/auth_types.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// The signed-in user; none when signed out.
extern const StreamProvider<std::optional<cloud::AuthUser>> authUserProvider;
// The claims of the current ID token, one map per token change, in the order of the changes;
// empty when nobody is signed in. The map holds every claim of the token ("sub" is the uid).
extern const StreamProvider<QVariantMap> idTokenClaimsProvider;
// The signed-in user's document data; a single none without a user (also while that is loading),
// none while the document does not exist.
extern const StreamProvider<std::optional<QVariantMap>> currentUserDocProvider;
// Forces one ID-token refresh whenever the user document's "claimsVersion" rises above the last
// one seen for the signed-in user. Gives no value.
extern const Provider<Unit> claimsRefresherProvider;
// The current session.
extern const Provider<SessionState> sessionProvider;
// The uid of a signed-in session; none while loading or signed out.
extern const Provider<std::optional<QString>> currentUidProvider;
// The dealership of a staff session; any other session fails with a state error (std::logic_error).
extern const Provider<QString> currentDealershipIdProvider;

// How the session reads its sources as they stand (pure, for the session provider and its tests):
// a source that failed keeps the value it held before; one that failed before holding any counts as
// still loading. Claims whose "sub" names another user than `uid` (left from the previous token,
// or the empty map of a sign-out) also count as still loading.
SessionState sessionFromSources(const AsyncValue<std::optional<cloud::AuthUser>>& user,
                                const AsyncValue<QVariantMap>& claims,
                                const AsyncValue<std::optional<QVariantMap>>& userDoc);

}  // namespace velmorant
