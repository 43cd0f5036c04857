/*
 * Reads the uid and the kind name out of a session variant.
 */
#include "core/auth/session_state.h"

namespace velmorant {

std::optional<QString> sessionUid(const SessionState& session) {
    return std::visit(
        [](const auto& kind) -> std::optional<QString> {
            // Picks the kinds that have a `uid` member, so loading and signed-out give none.
            if constexpr (requires { kind.uid; }) {
                return kind.uid;
            } else {
                return std::nullopt;
            }
        },
        session);
}

QString sessionKindName(const SessionState& session) {
    // The names follow the variant's alternative order and `index()` selects one, so reordering or
    // adding alternatives needs this array to follow.
    static const char* const names[] = {"SessionLoading",      "SessionSignedOut", "SessionNeedsRoleSelection",
                                        "SessionNeedsProfile", "SessionOwner",     "SessionStaff"};
    return QString::fromLatin1(names[session.index()]);
}

}  // namespace velmorant
