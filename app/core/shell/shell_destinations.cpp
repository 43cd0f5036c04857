/*
 * Builds the shell navigation data: the fixed owner list or a staff list trimmed by role, the
 * position to highlight for a branch, and the bar or rail layout for a window class.
 */
#include "core/shell/shell_destinations.h"

#include "l10n/generated/app_localizations.h"

#include <algorithm>

namespace velmorant {

bool hasFrontDeskRights(const SessionState& session) {
    const auto* staff = std::get_if<SessionStaff>(&session);
    // Any session that is not SessionStaff counts as having the rights, so only a staff role
    // outside kFrontDeskRoles loses them.
    if (!staff) return true;
    return records::isOneOf(staff->staffRole, records::kFrontDeskRoles);
}

ShellDestinations shellDestinations(bool staff, const SessionState& session, int unreadTotal,
                                    const AppLocalizations& texts) {
    if (!staff) {
        return {
            {0, {"home", "home", texts.navHome(), "/owner"}},
            {1, {"directions_car", "directions_car", texts.navVehicles(), "/owner/vehicles"}},
            {2, {"event", "event", texts.navAppointments(), "/owner/appointments"}},
            {3, {"chat_bubble", "chat_bubble", texts.navChat(), "/owner/chat"}},
            {4, {"more_horiz", "more_horiz", texts.navMore(), "/owner/more"}},
        };
    }
    ShellDestinations destinations{
        {0, {"calendar_month", "calendar_month", texts.navSchedule(), "/staff"}},
        {1, {"build", "build", texts.navWorkshop(), "/staff/orders"}},
    };
    // Without the rights, branch 2 is skipped, so positions and branch indexes differ: Inbox sits
    // at position 2 but branch 3.
    if (hasFrontDeskRights(session))
        destinations.push_back({2, {"people", "people", texts.navCustomers(), "/staff/customers"}});
    // A negative total is shown as a badge of 0, which displays nothing.
    destinations.push_back({3, {"inbox", "inbox", texts.navInbox(), "/staff/inbox", std::max(0, unreadTotal)}});
    destinations.push_back({4, {"more_horiz", "more_horiz", texts.navMore(), "/staff/more"}});
    return destinations;
}

int selectedPosition(const ShellDestinations& destinations, int currentBranch) {
    if (destinations.empty()) return 0;
    const auto found = std::find_if(destinations.begin(), destinations.end(),
                                    [currentBranch](const auto& entry) { return entry.first == currentBranch; });
    // Not found: -1, clamped into range, so the first destination is marked.
    const int position = found == destinations.end() ? -1 : int(found - destinations.begin());
    // Example: a mechanic's list has branches 0, 1, 3 and 4. Current branch 2 is not found, so -1
    // clamps to position 0. An empty list already returned 0 above.
    return std::clamp(position, 0, int(destinations.size()) - 1);
}

ShellLayout shellLayoutFor(WindowSizeClass windowSize) {
    return {windowSize != WindowSizeClass::compact, windowSize == WindowSizeClass::large};
}

}  // namespace velmorant
