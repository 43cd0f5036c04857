// No page traps the user: for every route a role may see, opened every way a screen opens one, at
// every window width and after every resize, either the shell shows its rail or bar, or the top
// page has a back arrow; and following that arrow always reaches the shell's navigation.
// The router and the shell frame's model, without QML.
#include "core/l10n/localization_scope.h"
#include "core/layout/window_size_class.h"
#include "core/router/app_router.h"
#include "core/router/resolve_redirect.h"
#include "core/router/route_table.h"
#include "core/shell/app_shell_model.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "support/test_support.h"

#include <QTest>

#include <functional>

using namespace velmorant;

namespace {

// Every page path of the table with each parameter filled in ("/owner/vehicles/x1/fault").
void collectPaths(const PageRoute& route, const QString& parent, QStringList& paths) {
    const QString path = route.path.startsWith(QLatin1Char('/')) ? route.path
                         : parent == QLatin1String("/")          ? parent + route.path
                                                                 : parent + QLatin1Char('/') + route.path;
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        if (segment.startsWith(QLatin1Char(':'))) segment = QStringLiteral("x1");
    paths << segments.join(QLatin1Char('/'));
    for (const PageRoute& child : route.children) collectPaths(child, path, paths);
}

QStringList allPaths() {
    QStringList paths;
    for (const TopRoute& top : appRouteTable().routes) {
        if (const auto* page = std::get_if<PageRoute>(&top)) {
            collectPaths(*page, QStringLiteral("/"), paths);
        } else {
            for (const ShellBranch& branch : std::get<StatefulShellRoute>(top).branches)
                for (const PageRoute& route : branch.branchRoutes()) collectPaths(route, QStringLiteral("/"), paths);
        }
    }
    return paths;
}

SessionState sessionOf(const QString& role) {
    if (role == QLatin1String("owner")) return SessionOwner{"o1"};
    return SessionStaff{"s1", "d1", role == QLatin1String("mechanic") ? StaffRole::mecanico : StaffRole::admin};
}

QString homeOf(const QString& role) {
    return role == QLatin1String("owner") ? QStringLiteral("/owner") : QStringLiteral("/staff");
}

// A router with the session's redirect and the frame around its shell, at a window width.
struct ShellUnderTest {
    explicit ShellUnderTest(const SessionState& session)
        : container({sessionSeamProvider.overrideWithValue(session), unreadTotalSeamProvider.overrideWithValue(0)}),
          router(
              appRouteTable(), [session](const QString& path) { return resolveRedirect(false, path, session); },
              QStringLiteral("/")) {
        frame.setRouter(&router);
        frame.attach(container);
    }

    void resize(int width) {
        const WindowSizeClass size = windowSizeClassFor(width);
        router.setTwoPane(isTwoPane(size));
        frame.setWindowSize(int(size));
    }

    bool navigationShown() const {
        return router.shellShown() && router.pages().empty() && (frame.rail() || frame.bottomBar());
    }

    // Empty when the user sees the navigation or a back arrow, and following the arrow reaches the
    // navigation; otherwise what traps them.
    QString trap() {
        for (int step = 0; step < 10; ++step) {
            if (navigationShown()) return {};
            if (router.backTarget() == BackTarget::none) return QStringLiteral("no way back from ") + router.location();
            const QString before = router.location();
            const std::size_t depth = router.pages().size() + router.branchPages(router.currentBranch()).size();
            router.back();
            const std::size_t after = router.pages().size() + router.branchPages(router.currentBranch()).size();
            if (router.location() == before && after == depth)
                return QStringLiteral("the back arrow does nothing on ") + before;
        }
        return QStringLiteral("back never reaches the navigation from ") + router.location();
    }

    ProviderContainer container;
    AppRouter router;
    AppShellModel frame;
};

using Open = std::function<void(AppRouter&, const QString&)>;

}  // namespace

class NoDeadEndTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    void everyRouteHasAWayBack_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("how");
        for (const char* role : {"owner", "front desk", "mechanic"})
            for (const char* how : {"push", "openDetail", "go"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(role, how))) << role << how;
    }
    void everyRouteHasAWayBack() {
        QFETCH(QString, role);
        QFETCH(QString, how);
        const Open open = how == QLatin1String("push") ? Open([](AppRouter& r, const QString& l) { r.push(l); })
                          : how == QLatin1String("openDetail")
                              ? Open([](AppRouter& r, const QString& l) { r.openDetail(l); })
                              : Open([](AppRouter& r, const QString& l) { r.go(l); });
        const SessionState session = sessionOf(role);
        const QList<int> widths{500, 900, 1280};

        QStringList traps;
        int seen = 0;
        for (const QString& path : allPaths()) {
            if (resolveRedirect(false, path, session)) continue;  // a page this role never sees
            ++seen;
            for (int start = 0; start < widths.size(); ++start) {
                // Opened at one width, then resized through the two others and back.
                const QList<int> sizes{widths[start], widths[(start + 1) % 3], widths[(start + 2) % 3], widths[start]};
                ShellUnderTest shell(session);
                shell.resize(sizes.front());
                shell.router.go(homeOf(role));
                open(shell.router, path);
                QString shown;
                for (int width : sizes) {
                    shell.resize(width);
                    shown += QStringLiteral(" %1px").arg(width);
                    if (!shell.navigationShown() && shell.router.backTarget() == BackTarget::none) {
                        traps << QStringLiteral("%1 at%2: neither navigation nor back arrow").arg(path, shown);
                        break;
                    }
                }
                if (const QString trap = shell.trap(); !trap.isEmpty())
                    traps << QStringLiteral("%1 at%2: %3").arg(path, shown, trap);
            }
        }
        QVERIFY(seen > 10);  // the table was walked
        QVERIFY2(traps.isEmpty(), qPrintable(traps.join(QLatin1Char('\n'))));
    }

    // The bar shows on a branch's first page only, also on one the user has no destination for
    // (a mechanic's customers list has no arrow, so it needs the bar).
    void bottomBarOnBranchFirstPages_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("bar");
        QTest::newRow("owner home") << "owner"
                                    << "/owner" << true;
        QTest::newRow("owner vehicles") << "owner"
                                        << "/owner/vehicles" << true;
        QTest::newRow("owner vehicle page") << "owner"
                                            << "/owner/vehicles/v1" << false;
        QTest::newRow("staff agenda") << "front desk"
                                      << "/staff" << true;
        QTest::newRow("staff vehicle page") << "front desk"
                                            << "/staff/vehicles/v1" << false;
        QTest::newRow("mechanic customers") << "mechanic"
                                            << "/staff/customers" << true;
    }
    void bottomBarOnBranchFirstPages() {
        QFETCH(QString, role);
        QFETCH(QString, location);
        QFETCH(bool, bar);
        ShellUnderTest shell(sessionOf(role));
        shell.resize(500);
        shell.router.go(location);
        QCOMPARE(shell.frame.bottomBar(), bar);
        QCOMPARE(shell.router.backTarget() == BackTarget::none, bar);
        shell.resize(900);
        QVERIFY(shell.frame.rail());
        QVERIFY(!shell.frame.bottomBar());
    }
};

QTEST_MAIN(NoDeadEndTest)
#include "no_dead_end_test.moc"
