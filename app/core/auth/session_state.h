#pragma once
#include "core/auth/staff_role.h"
#include "core/state/async_value.h"

#include <QString>
#include <optional>
#include <variant>

namespace velmorant {

// Who is using the app and in which role. Sessions are told apart by kind (and their fields
// where needed); they have no value equality on purpose: every new session is news.
struct SessionLoading {};
struct SessionSignedOut {};
struct SessionNeedsRoleSelection {
    QString uid;
};
// Role set, but a staff member lacks dealership or staff role, or an owner lacks a display name.
struct SessionNeedsProfile {
    QString uid;
    bool isStaff = false;
};
struct SessionOwner {
    QString uid;
};
struct SessionStaff {
    QString uid;
    QString dealershipId;
    StaffRole staffRole = StaffRole::admin;
};

using SessionState = std::variant<SessionLoading, SessionSignedOut, SessionNeedsRoleSelection, SessionNeedsProfile,
                                  SessionOwner, SessionStaff>;

}  // namespace velmorant

// A provider of sessions announces every new one: std::variant declares == even where its
// alternatives have none, so the container is told plainly.
template <>
struct velmorant::EqualityComparable<velmorant::SessionState, void> : std::false_type {};

namespace velmorant {

// The uid of the four signed-in kinds; none while loading or signed out.
std::optional<QString> sessionUid(const SessionState& session);

inline bool sameSessionKind(const SessionState& a, const SessionState& b) { return a.index() == b.index(); }

// "SessionStaff", "SessionLoading", … (for logs and tests).
QString sessionKindName(const SessionState& session);

}  // namespace velmorant
