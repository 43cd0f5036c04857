/*
 * Turns the sign-in, claims and user-document inputs into one session kind. Each key is looked up
 * in the claims first and in the user document only when the claims lack it as text.
 */
#include "core/auth/session_derivation.h"

#include "core/utils/stored_words.h"

#include <velmorant/records/user.h>

namespace velmorant {
namespace {

std::optional<QString> textAt(const QVariantMap& map, const QString& key) {
    const auto found = map.constFind(key);
    // A value of any other type, such as a number, counts as absent, so the lookup falls through
    // to the document.
    if (found == map.cend() || found->typeId() != QMetaType::QString) return std::nullopt;
    return found->toString();
}

std::optional<QString> claimOrDocument(const SessionInputs& inputs, const QString& key) {
    if (auto claimed = textAt(inputs.claims, key)) return claimed;
    if (inputs.userDoc) return textAt(*inputs.userDoc, key);
    return std::nullopt;
}

}  // namespace

SessionState deriveSession(const SessionInputs& inputs) {
    // The user's loading state is checked before the uid, so a uid that is still empty while
    // loading is not taken as signed out.
    if (inputs.userLoading) return SessionLoading{};
    if (inputs.uid.isEmpty()) return SessionSignedOut{};
    // Claims and document loading matter only once someone is signed in.
    if (inputs.claimsLoading || inputs.userDocLoading) return SessionLoading{};

    const std::optional<QString> role = claimOrDocument(inputs, QStringLiteral("role"));
    const std::optional<QString> dealershipId = claimOrDocument(inputs, QStringLiteral("dealershipId"));
    const std::optional<QString> staffWord = claimOrDocument(inputs, QStringLiteral("staffRole"));
    // A staff role word that matches no role gives none, which leads to NeedsProfile below.
    const std::optional<StaffRole> staffRole = staffWord ? staffRoleFromValue(*staffWord) : std::nullopt;

    if (!role) return SessionNeedsRoleSelection{inputs.uid};
    // Only the staff word takes this branch; "owner" or any unknown role text goes the owner way.
    if (*role == storedWordText(records::word(records::UserRole::staff))) {
        if (!dealershipId || !staffRole) return SessionNeedsProfile{inputs.uid, true};
        return SessionStaff{inputs.uid, *dealershipId, *staffRole};
    }
    const std::optional<QString> displayName =
        inputs.userDoc ? textAt(*inputs.userDoc, QStringLiteral("displayName")) : std::nullopt;
    // A whitespace-only name counts as missing: "  " gives SessionNeedsProfile{uid, false}.
    if (displayName && !displayName->trimmed().isEmpty()) return SessionOwner{inputs.uid};
    return SessionNeedsProfile{inputs.uid, false};
}

}  // namespace velmorant
