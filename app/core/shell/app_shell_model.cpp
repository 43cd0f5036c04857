/*
 * Turns the router's current shell and branch, the session, the window size class and the current
 * language into the shell frame's QML properties. The session is read through providers in update,
 * and the unread total only for the staff shell. Each input change emits changed, so QML rereads
 * every property. Navigation requests from QML are passed to the router inside guarded.
 */
#include "core/shell/app_shell_model.h"

#include "core/l10n/localization_scope.h"
#include "core/shell/shell_seams.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"

namespace velmorant {

AppShellModel::AppShellModel(QObject* parent) : ScreenModel(parent) {
    // A language switch changes the labels, so the destinations are read again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, &ScreenModel::changed);
}

void AppShellModel::setRouter(AppRouter* router) {
    if (router_ == router) return;
    // Drops the connection to the previous router before following the new one, so a replaced
    // router no longer moves the frame.
    disconnect(routerChanged_);
    router_ = router;
    if (router) routerChanged_ = connect(router, &AppRouter::changed, this, &AppShellModel::routerMoved);
    // A router set after the first update may show the other shell than the one it watched for.
    if (staff() != watchedStaff_) requestUpdate();
    emit routerChanged();
    emit changed();
}

void AppShellModel::routerMoved() {
    // Leaving one shell for the other changes what the frame watches.
    if (staff() != watchedStaff_) requestUpdate();
    emit changed();
}

void AppShellModel::setWindowSize(int windowSize) {
    const auto size = static_cast<WindowSizeClass>(windowSize);
    if (size == windowSize_) return;
    windowSize_ = size;
    emit changed();
}

void AppShellModel::update(Ref& ref) {
    session_ = ref.watch(sessionSeamProvider);
    // Owners have no inbox badge, so their frame does not keep the conversations open.
    watchedStaff_ = staff();
    // A later switch between shells is caught in setRouter and routerMoved, which compare against
    // watchedStaff_ and request a new update.
    unreadTotal_ = watchedStaff_ ? ref.watch(unreadTotalSeamProvider) : 0;
}

ShellDestinations AppShellModel::currentDestinations() const {
    return shellDestinations(staff(), session_, unreadTotal_, LocalizationScope::instance().texts());
}

QVariantList AppShellModel::destinations() const {
    QVariantList list;
    for (const auto& [branch, destination] : currentDestinations()) {
        list.append(QVariantMap{{"branch", branch},
                                {"icon", destination.icon},
                                {"selectedIcon", destination.selectedIcon},
                                {"label", destination.label},
                                {"path", destination.path},
                                {"badge", destination.badge}});
    }
    return list;
}

int AppShellModel::selectedPosition() const {
    // Without a router, branch 0 is used, which is the first destination of either shell.
    return velmorant::selectedPosition(currentDestinations(), router_ ? router_->currentBranch() : 0);
}

bool AppShellModel::bottomBar() const { return !rail() && router_ && router_->atBranchRoot(); }

bool AppShellModel::creationShortcuts() const { return rail() && staff() && hasFrontDeskRights(session_); }

void AppShellModel::select(int position) {
    guarded([this, position] {
        if (!router_) return;
        const ShellDestinations destinations = currentDestinations();
        // Positions come from QML; one outside the current list is ignored.
        if (position < 0 || position >= int(destinations.size())) return;
        const int branch = destinations[size_t(position)].first;
        router_->goBranch(branch, branch == router_->currentBranch());
    });
}

void AppShellModel::createOrder() {
    guarded([this] {
        // creationShortcuts is checked again here, so the action does nothing on compact layouts,
        // on the owner shell, or without front-desk rights.
        if (router_ && creationShortcuts()) router_->go(QStringLiteral("/staff/orders/new"));
    });
}

void AppShellModel::createAppointment() {
    guarded([this] {
        if (router_ && creationShortcuts()) router_->go(QStringLiteral("/staff/appointments/new"));
    });
}

}  // namespace velmorant
