#pragma once
#include "core/router/app_router.h"
#include "core/shell/shell_destinations.h"
#include "core/state/screen_model.h"

#include <QPointer>
#include <QVariantList>

namespace velmorant {

// What the frame around a shell shows: the role's destinations with their badge, the one to mark,
// which navigation to lay out for the window, and whether the creation shortcuts apply. It keeps
// nothing of its own; it follows the router, the session, the unread total and the language.
class AppShellModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmorant::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(int windowSize READ windowSize WRITE setWindowSize NOTIFY changed)
    Q_PROPERTY(bool staff READ staff NOTIFY changed)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)
    Q_PROPERTY(int selectedPosition READ selectedPosition NOTIFY changed)
    Q_PROPERTY(bool rail READ rail NOTIFY changed)
    Q_PROPERTY(bool extendedRail READ extendedRail NOTIFY changed)
    Q_PROPERTY(bool bottomBar READ bottomBar NOTIFY changed)
    Q_PROPERTY(bool creationShortcuts READ creationShortcuts NOTIFY changed)

public:
    explicit AppShellModel(QObject* parent = nullptr);

    AppRouter* router() const { return router_; }
    void setRouter(AppRouter* router);
    int windowSize() const { return static_cast<int>(windowSize_); }
    void setWindowSize(int windowSize);

    bool staff() const { return router_ && router_->shellIsStaff(); }
    QVariantList destinations() const;
    int selectedPosition() const;
    bool rail() const { return shellLayoutFor(windowSize_).rail; }
    bool extendedRail() const { return shellLayoutFor(windowSize_).extendedRail; }
    // Only on a branch's first page of a compact window, also of a branch the user has no
    // destination for (a mechanic's customers list), which has no back arrow either.
    bool bottomBar() const;
    // Ctrl+N / Ctrl+Shift+N: on rail layouts of the staff shell, for front-desk staff.
    bool creationShortcuts() const;

    // Shows the branch of the destination at `position`; the current branch again goes back to
    // its first page.
    Q_INVOKABLE void select(int position);
    Q_INVOKABLE void createOrder();
    Q_INVOKABLE void createAppointment();

signals:
    void routerChanged();

protected:
    void update(Ref& ref) override;

private:
    ShellDestinations currentDestinations() const;
    void routerMoved();

    QPointer<AppRouter> router_;
    QMetaObject::Connection routerChanged_;
    WindowSizeClass windowSize_ = WindowSizeClass::compact;
    SessionState session_ = SessionLoading{};
    int unreadTotal_ = 0;
    bool watchedStaff_ = false;
};

}  // namespace velmorant
