/*
 * Checks the app router's navigation rules from the outside: where it starts, how redirects are
 * chained and capped, how a session notifier drives redirects, how each shell branch keeps its own
 * page stack, how push, pop, replace, back and openDetail treat shell and covering pages, and how
 * two-pane mode changes the screens shown. Each test builds its own AppRouter from appRouteTable()
 * or from the small redirect fixture below, optionally with a redirect function and a start
 * location, then drives it with navigation calls and compares location, error, branch stacks and
 * covering pages. The helpers turn page stacks into string lists so whole stacks compare in one
 * QCOMPARE.
 */
#include "core/router/app_router.h"
#include "core/router/app_router_setup.h"
#include "core/router/router_notifier.h"
#include "core/router/routes.h"
#include "support/test_support.h"

#include <QTest>
#include <QSignalSpy>

using namespace velmorant;

namespace {

// Screen names in stack order, bottom first, so a whole stack can be compared with one
// QStringList.
QStringList screensOf(const std::vector<RouterPage>& pages) {
    QStringList screens;
    for (const RouterPage& page : pages) screens << page.screen;
    return screens;
}

// Page keys in stack order; used to check which pages keep their identity across navigation.
QStringList keysOf(const std::vector<RouterPage>& pages) {
    QStringList keys;
    for (const RouterPage& page : pages) keys << page.key;
    return keys;
}

// Pages "/r0" … "/r9"; "/rN" redirects to "/r(N-1)" until "/r0", and "/a" and "/b" send to each other.
const RouteTable& redirectFixture() {
    // Built once, on the first call, by an immediately invoked lambda; later calls return the same
    // table, so the returned reference stays valid for every router a test builds from it.
    static const RouteTable table = [] {
        const auto page = [](const QString& path) {
            PageRoute route;
            route.path = path;
            route.screen = "Page";
            return route;
        };
        RouteTable t;
        // Every fixture route uses the screen "Page", which has no page file, so
        // qmlPagesNameMissingScreens gets the placeholder from this table.
        for (int i = 0; i < 10; ++i) t.routes.push_back(page(QStringLiteral("/r%1").arg(i)));
        t.routes.push_back(page("/a"));
        t.routes.push_back(page("/b"));
        return t;
    }();
    return table;
}

// Redirect rule for the fixture: returns the next location, or nullopt to stay. "/r3" leads to
// "/r2", "/r1", then "/r0", which stays because n is 0: three redirects. "/a" and "/b" point at
// each other forever.
std::optional<QString> countDown(const QString& path) {
    if (path == "/a") return QStringLiteral("/b");
    if (path == "/b") return QStringLiteral("/a");
    // mid(2) is the text after "/r"; a path without digits there gives 0 and so never redirects.
    const int n = path.mid(2).toInt();
    if (path.startsWith("/r") && n > 0) return QStringLiteral("/r%1").arg(n - 1);
    return std::nullopt;
}

}  // namespace

class AppRouterTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // "/" has no route, so the router reports notFound; nothing is pushed, so there is no shell
    // and nothing to pop.
    void startsAtRootWhichHasNoPage() {
        AppRouter router(appRouteTable());
        QCOMPARE(router.location(), "/");
        QCOMPARE(router.error(), RouterError::notFound);
        QVERIFY(!router.shellShown());
        QVERIFY(!router.canPop());
    }

    // The rows pin the cap at five: "/r5" needs five redirects and arrives at "/r0", "/r6" needs
    // six and fails, and the "/a" loop fails the same way instead of running on.
    void redirectLimit_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");  // empty: the error page
        QTest::newRow("no redirect") << "/r0"
                                     << "/r0";
        QTest::newRow("five in a row") << "/r5"
                                       << "/r0";
        QTest::newRow("six in a row") << "/r6"
                                      << "";
        QTest::newRow("a loop ends") << "/a"
                                     << "";
    }
    void redirectLimit() {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        AppRouter router(redirectFixture(), countDown, "/r0");
        router.go(location);
        if (shown.isEmpty()) {
            QCOMPARE(router.error(), RouterError::tooManyRedirects);
            // On failure the error page is the top page, not the requested location.
            QCOMPARE(router.pages().back().screen, "RouterErrorPage");
        } else {
            QCOMPARE(router.error(), std::nullopt);
            QCOMPARE(router.location(), shown);
        }
    }

    void redirectAppliesToPushAndRefresh() {
        QString allowed = "/r0";
        AppRouter router(
            redirectFixture(),
            [&](const QString& path) -> std::optional<QString> {
                return path == allowed ? std::nullopt : std::optional(allowed);
            },
            "/r0");
        // "/r3" is redirected to "/r0", which is pushed over the starting "/r0": two pages, so pop
        // is possible.
        router.push("/r3");  // pushes where the redirect leads
        QCOMPARE(router.location(), "/r0");
        QCOMPARE(router.pages().size(), 2u);
        QVERIFY(router.canPop());
        QSignalSpy changed(&router, &AppRouter::changed);
        // refresh runs the redirect again on the current location; "/r0" is still allowed, so no
        // change signal is sent.
        router.refresh();  // nothing to redirect
        QCOMPARE(changed.count(), 0);
        allowed = "/r2";
        // Now "/r0" is redirected to "/r2", and the redirect replaces the whole stack: one page
        // left and exactly one change signal.
        router.refresh();
        QCOMPARE(router.location(), "/r2");
        QVERIFY(!router.canPop());  // the redirect replaced the location
        QCOMPARE(changed.count(), 1);
    }

    // The session rule with the notifier: the splash period holds every location, then the
    // session decides; a new kind of session redirects at once.
    void sessionRedirects() {
        const auto shared = std::make_shared<RouterNotifier>(SessionOwner{"u"}, 0);
        RouterNotifier& notifier = *shared;
        // makeAppRouter ties the router to the shared notifier, whose session and splash state
        // drive the redirects checked below.
        const std::unique_ptr<AppRouter> router = makeAppRouter(shared);
        QCOMPARE(router->location(), "/splash");
        // Until firstFrameShown, any location is held at "/splash".
        router->go("/owner");
        QCOMPARE(router->location(), "/splash");
        notifier.firstFrameShown();
        // QTRY because the move out of splash need not happen within the call itself.
        QTRY_COMPARE(router->location(), "/owner");
        QVERIFY(router->shellShown());
        QVERIFY(!router->shellIsStaff());

        // An owner session is kept out of staff locations and sent back to "/owner"; "/settings"
        // is open to it.
        router->go("/staff/orders");
        QCOMPARE(router->location(), "/owner");
        router->go("/settings");
        QCOMPARE(router->location(), "/settings");

        notifier.setSession(SessionSignedOut{});
        // Checked without waiting: a change of session kind redirects during setSession.
        QCOMPARE(router->location(), "/role");
        router->go("/login/phone?as=staff");
        QCOMPARE(router->location(), "/login/phone?as=staff");
        // path() drops the query, and the query "as=staff" reaches the page as the input asStaff
        // set to true.
        QCOMPARE(router->path(), "/login/phone");
        QCOMPARE(router->pages().back().inputs.value("asStaff"), true);

        notifier.setSession(SessionStaff{"u", "d", StaffRole::mecanico});
        QCOMPARE(router->location(), "/staff");
        QVERIFY(router->shellIsStaff());
        // A staff session is kept out of owner locations in the same way.
        router->go(Routes::ownerOrder("o1"));
        QCOMPARE(router->location(), "/staff");
    }

    void branchStacksSurviveSwitches() {
        // Starting deep in branch 1 builds that branch's stack; branch 2, never visited, has no
        // pages yet.
        AppRouter router(appRouteTable(), {}, "/owner/vehicles/v1");
        QCOMPARE(router.currentBranch(), 1);
        QVERIFY(router.branchPages(2).empty());

        router.goBranch(2);  // first visit: its first page
        QCOMPARE(router.location(), "/owner/appointments");
        router.push("/owner/appointments/new");
        QCOMPARE(screensOf(router.branchPages(2)),
                 QStringList({"OwnerAppointmentsScreen", "OwnerAppointmentFormScreen"}));

        router.goBranch(1);  // where it was left
        QCOMPARE(router.location(), "/owner/vehicles/v1");
        QCOMPARE(screensOf(router.branchPages(1)), QStringList({"OwnerHomeScreen", "OwnerVehicleScreen"}));

        // The second argument asks for the branch's first page; without it, selecting the current
        // branch changes nothing.
        router.goBranch(1, false);  // the current branch without asking for its first page: stays
        QCOMPARE(router.location(), "/owner/vehicles/v1");
        router.goBranch(1, true);  // selected again: back to its first page
        QCOMPARE(router.location(), "/owner/vehicles");
        QCOMPARE(screensOf(router.branchPages(1)), QStringList({"OwnerHomeScreen"}));

        router.goBranch(2);
        QCOMPARE(router.location(), "/owner/appointments/new");

        // go to a chat switches to branch 3 while branch 2 keeps both of its pages.
        router.go("/owner/chat/c1");  // go inside the shell replaces only that branch
        QCOMPARE(router.currentBranch(), 3);
        QCOMPARE(router.branchPages(2).size(), 2u);

        // An index with no branch behind it is ignored.
        router.goBranch(7);  // no such branch
        QCOMPARE(router.location(), "/owner/chat/c1");

        // Leaving the shell drops every branch stack, so returning to "/owner" starts branch 2
        // empty again.
        router.go("/settings");  // leaving the shell forgets its stacks
        QVERIFY(!router.shellShown());
        router.go("/owner");
        QVERIFY(router.branchPages(2).empty());
    }

    void pageKeysStayWhileTheRouteStays() {
        // Keys show which pages survive: going deeper keeps the lower pages' keys, and switching
        // vehicles keeps the list's key but gives the top page a new one.
        AppRouter router(appRouteTable(), {}, "/owner/vehicles");
        const QString listKey = router.branchPages(1).front().key;
        router.go("/owner/vehicles/v1");
        const QStringList firstVehicle = keysOf(router.branchPages(1));
        QCOMPARE(firstVehicle.front(), listKey);
        router.go("/owner/vehicles/v1/fault");
        QCOMPARE(keysOf(router.branchPages(1)).mid(0, 2), firstVehicle);
        router.go("/owner/vehicles/v2");
        QCOMPARE(router.branchPages(1).front().key, listKey);
        QVERIFY(router.branchPages(1).back().key != firstVehicle.back());

        // After "/owner/vehicles/v2" the stack is list and v2; two pushes of v3 make four pages
        // with distinct keys.
        router.push("/owner/vehicles/v3");
        router.push("/owner/vehicles/v3");
        const QStringList keys = keysOf(router.branchPages(1));
        QCOMPARE(keys.size(), 4);
        QVERIFY(keys[2] != keys[3]);  // one location pushed twice is two pages
    }

    void pushAndPop() {
        AppRouter router(appRouteTable(), {}, "/staff/customers");
        QVERIFY(!router.canPop());
        // With a single page pop does nothing rather than leaving the navigator empty.
        router.pop();  // a navigator's only page stays
        QCOMPARE(router.location(), "/staff/customers");

        router.push(Routes::staffVehicle("v1"));
        QCOMPARE(router.currentBranch(), 2);
        QCOMPARE(screensOf(router.branchPages(2)), QStringList({"StaffCustomersScreen", "StaffVehicleScreen"}));
        QCOMPARE(router.location(), "/staff/vehicles/v1");
        QVERIFY(router.canPop());

        // push goes to the branch that owns the location, here branch 1, building that branch's
        // stack even though branch 2 was current.
        router.push(Routes::staffOrder("o1"));  // in another branch: that branch shows the location
        QCOMPARE(router.currentBranch(), 1);
        QCOMPARE(screensOf(router.branchPages(1)), QStringList({"StaffOrdersScreen", "ServiceOrderScreen"}));
        router.goBranch(2);
        // Back in branch 2, pop removes the vehicle page pushed earlier.
        router.pop();
        QCOMPARE(router.location(), "/staff/customers");

        // Pages outside the shell go into pages() and cover the shell, which still counts as shown
        // underneath.
        router.push("/settings");  // outside the shell: covers it
        QVERIFY(router.shellShown());
        QCOMPARE(screensOf(router.pages()), QStringList({"SettingsScreen"}));
        QCOMPARE(router.location(), "/settings");
        // An unknown location pushes an error page; two pops remove it and the settings page,
        // uncovering the shell.
        router.push("/nowhere");  // the error page over it, and back
        QCOMPARE(router.error(), RouterError::notFound);
        router.pop();
        router.pop();
        QCOMPARE(router.location(), "/staff/customers");
        QVERIFY(router.pages().empty());
    }

    // A form that opens what it made leaves the stack: back goes to the page under the form.
    void replaceTakesTheTopPagesPlace() {
        // A form replaced by what it created: pop skips the form and returns to the agenda.
        AppRouter router(appRouteTable(), {}, "/staff");
        router.push("/staff/appointments/new");
        router.replace(Routes::staffAppointment("a1"));
        QCOMPARE(screensOf(router.branchPages(0)), QStringList({"StaffAgendaScreen", "StaffAppointmentScreen"}));
        QCOMPARE(router.location(), "/staff/appointments/a1");
        router.pop();
        QCOMPARE(router.location(), "/staff");

        // With only the branch root on the stack, replace keeps the root and puts the new page
        // above it.
        router.replace(Routes::staffAppointment("a2"));  // one page: goes there
        QCOMPARE(router.location(), "/staff/appointments/a2");
        QCOMPARE(screensOf(router.branchPages(0)), QStringList({"StaffAgendaScreen", "StaffAppointmentScreen"}));

        // Among covering pages replace swaps the top one; one pop then uncovers the shell where it
        // was.
        router.push("/settings");  // outside the shell: the covering page is replaced
        router.replace("/notifications");
        QCOMPARE(screensOf(router.pages()), QStringList({"NotificationsScreen"}));
        router.pop();
        QCOMPARE(router.location(), "/staff/appointments/a2");
    }

    void popKeepsTheParentsLocation() {
        // Opening a nested location builds its parent page under it; pop returns to the parent's
        // location without the child's query.
        AppRouter router(appRouteTable(), {}, "/login/phone?as=staff");
        QVERIFY(router.canPop());
        router.pop();
        QCOMPARE(router.location(), "/login");
        QCOMPARE(screensOf(router.pages()), QStringList({"LoginScreen"}));
    }

    // listScreen empty means the location has no list pane; rootScreenTwoPane is the screen the
    // branch's first page shows in two-pane mode.
    void paneShells_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("listScreen");  // empty: no pane
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<QVariantMap>("listInputs");
        QTest::addColumn<QString>("rootScreenTwoPane");
        QTest::newRow("agenda") << "/staff"
                                << "StaffAgendaScreen" << 360 << QVariantMap{} << "EmptyDetailPane";
        QTest::newRow("appointment") << "/staff/appointments/a1"
                                     << "StaffAgendaScreen" << 360 << QVariantMap{} << "EmptyDetailPane";
        QTest::newRow("orders have no pane") << "/staff/orders/o1"
                                             << "" << 0 << QVariantMap{} << "StaffOrdersScreen";
        QTest::newRow("customers mark no vehicle")
            << "/staff/customers"
            << "StaffCustomersScreen" << 360 << QVariantMap{{"vehicleId", QVariant()}} << "EmptyDetailPane";
        QTest::newRow("vehicle page marks its vehicle")
            << "/staff/vehicles/v1/edit"
            << "StaffCustomersScreen" << 360 << QVariantMap{{"vehicleId", "v1"}} << "StaffVehicleScreen";
        QTest::newRow("inbox root has no open chat")
            << "/staff/inbox"
            << "InboxScreen" << 320 << QVariantMap{{"chatId", QVariant()}} << "EmptyDetailPane";
        QTest::newRow("thread marks its chat")
            << "/staff/chat/c1"
            << "InboxScreen" << 320 << QVariantMap{{"chatId", "c1"}} << "ChatThreadScreen";
        QTest::newRow("more beside admin") << "/staff/admin/team"
                                           << "StaffMoreScreen" << 360 << QVariantMap{} << "AdminScreen";
    }
    void paneShells() {
        QFETCH(QString, location);
        QFETCH(QString, listScreen);
        QFETCH(int, listWidth);
        QFETCH(QVariantMap, listInputs);
        QFETCH(QString, rootScreenTwoPane);
        AppRouter router(appRouteTable(), {}, location);
        const int branch = router.currentBranch();
        const RouterPage& first = router.branchPages(branch).front();

        // In one-pane mode paneFor is empty and every page shows its own screen.
        QCOMPARE(router.paneFor(branch), QVariantMap{});  // one pane: the page alone
        QCOMPARE(router.effectiveScreen(first), first.screen);

        router.setTwoPane(true);
        const QVariantMap pane = router.paneFor(branch);
        QCOMPARE(pane.value("listScreen").toString(), listScreen);
        QCOMPARE(router.effectiveScreen(first), rootScreenTwoPane);
        // Without a list pane, width and inputs are not part of the expectation.
        if (listScreen.isEmpty()) return;
        QCOMPARE(pane.value("listWidth").toInt(), listWidth);
        QCOMPARE(pane.value("listInputs").toMap(), listInputs);
    }

    void openDetailByPaneCount() {
        AppRouter router(appRouteTable(), {}, "/staff/inbox");
        // In one-pane mode openDetail pushes over the list; in two-pane mode it replaces, so
        // details never pile up.
        router.openDetail(Routes::staffChatThread("c1"));  // one pane: over the list, back returns to it
        QCOMPARE(screensOf(router.branchPages(3)), QStringList({"InboxScreen", "ChatThreadScreen"}));
        router.pop();
        QCOMPARE(router.location(), "/staff/inbox");

        router.setTwoPane(true);
        router.openDetail(Routes::staffChatThread("c1"));
        router.openDetail(Routes::staffChatThread("c2"));  // replaces: back does not return to c1
        QCOMPARE(screensOf(router.branchPages(3)), QStringList({"ChatThreadScreen"}));
        QVERIFY(!router.canPop());
        // Nothing to pop, so popOr navigates to the given location instead.
        router.popOr("/staff/inbox");
        QCOMPARE(router.location(), "/staff/inbox");
    }

    // Pages outside the shells are pushed over the shell at every width, so back returns to the
    // list they were opened from; only a detail of the shell now shown replaces the location.
    void openDetailReplacesOnlyInsideTheShownShell() {
        AppRouter router(appRouteTable(), {}, "/owner/more");
        router.setTwoPane(true);
        // A page outside the shells is pushed over the shell even in two-pane mode, so back pops
        // to the list.
        router.openDetail("/settings");
        QCOMPARE(screensOf(router.pages()), QStringList({"SettingsScreen"}));
        QVERIFY(router.shellShown());
        QCOMPARE(router.backTarget(), BackTarget::pop);
        // While covered, even a shell location goes onto the covering pages; two backs remove
        // both.
        router.openDetail("/owner/vehicles/v1");  // the shell is covered: onto the covering pages
        QCOMPARE(screensOf(router.pages()), QStringList({"SettingsScreen", "OwnerVehicleScreen"}));
        router.back();
        router.back();
        QCOMPARE(router.location(), "/owner/more");
        QVERIFY(router.pages().empty());

        // With the shell uncovered, a detail of the shown shell replaces the location inside its
        // branch.
        router.openDetail("/owner/vehicles/link");  // inside the shown shell: replaces
        QCOMPARE(router.location(), "/owner/vehicles/link");
        QCOMPARE(screensOf(router.branchPages(1)), QStringList({"OwnerHomeScreen", "LinkVehicleScreen"}));
    }

    // An alert's route opens over the alert list, also a page of the shell under it.
    void pushGoesOntoCoveringPages() {
        AppRouter router(appRouteTable(), {}, "/staff/customers");
        router.setTwoPane(true);
        // Both pushes land on the covering pages, the second although it is a shell location.
        router.push("/notifications");
        router.push("/staff/customers");
        QCOMPARE(router.pages().size(), 2u);
        // No list stays beside it here, so the list screen is the page, never the empty pane.
        QCOMPARE(router.effectiveScreen(router.pages().back()), "StaffCustomersScreen");
        // hasBack in the QML description tells the top page it has a page to return to.
        QCOMPARE(router.pagesForQml().back().toMap().value("hasBack"), true);
        router.pop();
        QCOMPARE(router.location(), "/notifications");
    }

    void backArrowTargets_data() {
        // section(':', 1) keeps the text after the first colon, so "go:/owner/vehicles" opens
        // "/owner/vehicles" with go.
        QTest::addColumn<QString>("opened");  // "go:" or "push:" followed by the location
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("afterBack");  // empty: back does nothing
        QTest::newRow("branch root") << "go:/owner/vehicles"
                                     << "/owner" << int(BackTarget::none) << "";
        QTest::newRow("below the branch root") << "go:/owner/vehicles/v1"
                                               << "/owner" << int(BackTarget::pop) << "/owner/vehicles";
        // A detail shown beside the list with no page under it: back navigates to a fixed location
        // rather than popping.
        QTest::newRow("beside the list, alone on its stack") << "go:/staff/support"
                                                             << "/staff" << int(BackTarget::go) << "/staff/more";
        QTest::newRow("covering the shell") << "push:/notifications"
                                            << "/owner" << int(BackTarget::pop) << "/owner";
        QTest::newRow("alone outside the shells") << "go:/owner/orders/o1"
                                                  << "/owner" << int(BackTarget::go) << "/owner";
        QTest::newRow("not found, alone") << "go:/nowhere"
                                          << "/staff" << int(BackTarget::go) << "/staff";
        QTest::newRow("the splash page") << "go:/splash"
                                         << "/splash" << int(BackTarget::none) << "";
    }
    void backArrowTargets() {
        QFETCH(QString, opened);
        QFETCH(QString, start);
        QFETCH(int, target);
        QFETCH(QString, afterBack);
        // From the splash page, every location leads back to it, as during the splash period.
        const bool splash = start == "/splash";
        AppRouter router(
            appRouteTable(),
            [splash](const QString& path) -> std::optional<QString> {
                if (!splash || path == "/splash") return std::nullopt;
                return QStringLiteral("/splash");
            },
            start);
        const QString location = opened.section(':', 1);
        // Chooses go or push from the row's prefix; both return nothing, so the conditional only
        // picks the call.
        opened.startsWith("go:") ? router.go(location) : router.push(location);
        QCOMPARE(int(router.backTarget()), target);
        const QString before = router.location();
        router.back();
        // An empty afterBack means back must leave the location unchanged.
        QCOMPARE(router.location(), afterBack.isEmpty() ? before : afterBack);
    }

    void qmlPagesNameMissingScreens() {
        AppRouter router(appRouteTable(), {}, "/splash");
        QVariantMap page = router.pagesForQml().front().toMap();
        // A screen with a page file is loaded as qrc:/Velmorant/ followed by the screen name and
        // ".qml".
        QCOMPARE(page.value("source").toUrl(), QUrl("qrc:/Velmorant/SplashScreen.qml"));

        router.go("/owner/orders/o1");
        page = router.pagesForQml().front().toMap();
        QCOMPARE(page.value("source").toUrl(), QUrl("qrc:/Velmorant/ServiceOrderScreen.qml"));

        // A route whose screen has no page file shows the placeholder, told which screen and where.
        AppRouter unbuilt(redirectFixture(), {}, "/r0");
        page = unbuilt.pagesForQml().front().toMap();
        QCOMPARE(page.value("source").toUrl(), QUrl("qrc:/Velmorant/PlaceholderPage.qml"));
        QCOMPARE(page.value("properties").toMap(), (QVariantMap{{"screen", "Page"}, {"location", "/r0"}}));
    }
};

// QTEST_MAIN creates the application object and runs every private slot above as a test.
QTEST_MAIN(AppRouterTest)
#include "app_router_test.moc"
