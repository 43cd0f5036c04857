#pragma once
#include "core/auth/session_state.h"

#include <QVariantMap>
#include <optional>

namespace velmorant {

// What the session is derived from, as its three sources currently stand.
struct SessionInputs {
    bool userLoading = true;
    QString uid;  // empty: nobody is signed in
    bool claimsLoading = true;
    QVariantMap claims;  // the ID token's custom claims
    bool userDocLoading = true;
    std::optional<QVariantMap> userDoc;  // none: the user document does not exist
};

// The session for these inputs. "role", "dealershipId" and "staffRole" come from the claims key by key,
// else from the user document; the display name only from the document. A key whose value is not
// text counts as absent in that source.
SessionState deriveSession(const SessionInputs& inputs);

}  // namespace velmorant
