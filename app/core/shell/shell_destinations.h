#pragma once
#include "core/auth/session_state.h"
#include "core/layout/window_size_class.h"

#include <QString>
#include <utility>
#include <vector>

namespace velmorant {

class AppLocalizations;

// One entry of a shell's navigation: the icons are Material ligature names, drawn outlined and
// filled when selected; a badge of 0 shows nothing.
struct ShellDestination {
    QString icon;
    QString selectedIcon;
    QString label;
    QString path;
    int badge = 0;

    bool operator==(const ShellDestination&) const = default;
};

// A shell's destinations in order, each under the index of the branch it shows.
using ShellDestinations = std::vector<std::pair<int, ShellDestination>>;

// Front-desk staff create orders, appointments and customers: every session except a staff
// member whose role is not admin, asesor or recepcion.
bool hasFrontDeskRights(const SessionState& session);

// The owner shell's five destinations, or the staff shell's (no "Customers" without front-desk
// rights; the inbox carries `unreadTotal`).
ShellDestinations shellDestinations(bool staff, const SessionState& session, int unreadTotal,
                                    const AppLocalizations& texts);

// The position to mark for the shell's current branch; a branch without a destination (a
// mechanic who opened a customers page by its path) marks the nearest position in range.
int selectedPosition(const ShellDestinations& destinations, int currentBranch);

// How the frame lays out in a window class: a bottom bar on compact windows, a rail otherwise,
// extended (labels beside the icons) from large windows on.
struct ShellLayout {
    bool rail = false;
    bool extendedRail = false;
};
ShellLayout shellLayoutFor(WindowSizeClass windowSize);

}  // namespace velmorant
