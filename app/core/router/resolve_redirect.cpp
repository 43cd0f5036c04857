/*
 * Decides where a navigation must go from the splash flag, the session kind and the kind of page
 * the path names, or returns none to let it stay. A Location sorts the path into page kinds once,
 * then each session alternative maps those kinds to a target.
 */
#include "core/router/resolve_redirect.h"

namespace velmorant {
namespace {

struct Location {
    bool splash, role, login, onboarding, owner, staff;

    explicit Location(const QString& path)
        : splash(path == QLatin1String("/splash")),
          role(path == QLatin1String("/role")),
          login(path.startsWith(QLatin1String("/login"))),
          onboarding(path.startsWith(QLatin1String("/onboarding"))),
          owner(path.startsWith(QLatin1String("/owner"))),
          staff(path.startsWith(QLatin1String("/staff"))) {}

    // Pages a signed-in owner or staff member has no business on.
    bool entryPage() const { return onboarding || splash || role || login; }
};

std::optional<QString> to(const char* path) { return QString::fromLatin1(path); }

}  // namespace

std::optional<QString> resolveRedirect(bool splashPending, const QString& path, const SessionState& session) {
    const Location at(path);
    // While the splash is pending, every path except "/splash" goes there, whatever the session.
    if (splashPending) return at.splash ? std::nullopt : to("/splash");

    return std::visit(
        [&at](const auto& kind) -> std::optional<QString> {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, SessionStaff>) {
                // Example: a staff session on "/owner/vehicles" or "/login/phone" goes to
                // "/staff"; on "/settings" it stays.
                return at.owner || at.entryPage() ? to("/staff") : std::nullopt;
            } else if constexpr (std::is_same_v<Kind, SessionOwner>) {
                return at.staff || at.entryPage() ? to("/owner") : std::nullopt;
            } else if constexpr (std::is_same_v<Kind, SessionNeedsProfile>) {
                if (at.onboarding) return std::nullopt;
                // Any onboarding page may stay, so "/onboarding/dealership/create" is not sent
                // back to the join page.
                return kind.isStaff ? to("/onboarding/dealership/join") : to("/onboarding/owner-profile");
            } else if constexpr (std::is_same_v<Kind, SessionNeedsRoleSelection>) {
                return at.role ? std::nullopt : to("/role");
            } else if constexpr (std::is_same_v<Kind, SessionSignedOut>) {
                return at.role || at.login ? std::nullopt : to("/role");
            } else {
                // Any other session kind waits on the splash page.
                return at.splash ? std::nullopt : to("/splash");
            }
        },
        session);
}

}  // namespace velmorant
