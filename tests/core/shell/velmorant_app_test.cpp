/*
 * Runs the whole root QML application against a real router and provider container, and checks it
 * through a UI driver. AppFixture builds the router at a fixed start location, adds it to any
 * caller overrides, installs the container in the QML engine and shows the main window. The tests
 * cover the window title in every language, the one-shot pending route, the two-pane switch by
 * width, the inbox badge on a compact staff frame, and the theme following the chosen mode.
 * LocalizationScope and AppTheme are process-wide singletons, so cleanup resets them after each
 * test.
 */
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_mode_controller.h"
#include "root/app_router_provider.h"
#include "root/pending_route.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QTest>
#include <memory>

using namespace velmorant;

namespace {

// The root application around a router that starts at `location` and never redirects.
struct AppFixture {
    // Members are built in declaration order. The router must come before the container because
    // the container's initializer reads it. The container must be installed in the engine before
    // the QML is shown, so that the QML sees it when it loads.
    explicit AppFixture(const QString& location, QSize size = {1000, 700}, std::vector<ProviderOverride> overrides = {})
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, location)),
          container(withRouter(router, std::move(overrides))) {
        ProviderScope::install(harness.engine(), container);
        window = harness.show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), size);
        driver = std::make_unique<testing::UiDriver>(window);
    }

    // The router override is added after the caller's overrides, so every fixture uses its own
    // router.
    static std::vector<ProviderOverride> withRouter(const std::shared_ptr<AppRouter>& router,
                                                    std::vector<ProviderOverride> overrides) {
        overrides.push_back(appRouterProvider.overrideWithValue(router));
        return overrides;
    }

    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    // Declared after the container, so the harness and its engine are destroyed before the
    // container they were given.
    testing::QmlHarness harness;
    // This stays null if showing the window fails. Each test checks it first and reports the
    // harness warnings.
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
};

}  // namespace

class VelmorantAppTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Runs after every test, because language and theme would otherwise leak into the next one.
    void cleanup() {
        LocalizationScope::instance().apply(QStringLiteral("en"));
        AppTheme::instance()->setDark(false);
    }

    void showsTheRouterAndItsTitleInEveryLanguage() {
        AppFixture app("/owner/vehicles");
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        // The QML side must be driving the fixture's own router, not another instance.
        QCOMPARE(app.driver->router(), app.router.get());
        // At the default width of 1000 the shell shows a rail.
        QVERIFY2(app.driver->waitForObject("shellRail"), qPrintable(app.driver->lastError()));
        for (const QString language : {"es", "en", "pt"}) {
            LocalizationScope::instance().apply(language);
            QCOMPARE(app.window->title(), "Velmorant");
        }
        // The language switches must not have produced any QML warnings.
        QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
    }

    void pendingRouteIsOpenedOnceAndCleared() {
        AppFixture app("/owner");
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        auto& pending = app.container.notifier(pendingRouteProvider);

        pending.set("/owner/chat");
        // Setting a pending route clears it at once, before any navigation happens, so it opens
        // only once.
        QVERIFY(!app.container.read(pendingRouteProvider).has_value());  // cleared at once
        QVERIFY2(app.driver->waitForRoute("/owner/chat"), qPrintable(app.driver->lastError()));

        // Empty routes are ignored; the same route set again later opens again.
        app.router->go("/owner/more");
        pending.set("");
        // Lets any reaction to the empty route run before the location is checked.
        QCoreApplication::processEvents();
        QCOMPARE(app.router->location(), "/owner/more");
        pending.set("/owner/chat");
        QVERIFY2(app.driver->waitForRoute("/owner/chat"), qPrintable(app.driver->lastError()));
    }

    void twoPaneFollowsTheWindowWidth() {
        // The list page turns into the empty detail pane beside the list, without complaints.
        AppFixture app("/staff/customers", {1000, 700});
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        QVERIFY(app.router->twoPane());
        QVERIFY2(app.driver->waitForObject("emptyDetailPane"), qPrintable(app.driver->lastError()));
        QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
        QVERIFY(app.driver->resize({700, 700}));
        QVERIFY(!app.router->twoPane());
    }

    // The frame learns its router only after its first update; on a compact window nothing moves
    // the router afterwards, and the bar must still show the inbox badge.
    void compactStaffFrameShowsTheInboxBadge() {
        // An admin session and an unread total of 3 are fed in through the seam providers, so the
        // real session and inbox sources are not used.
        AppFixture app("/staff", {500, 700},
                       {sessionSeamProvider.overrideWithValue(SessionState(SessionStaff{"s1", "d1", StaffRole::admin})),
                        unreadTotalSeamProvider.overrideWithValue(3)});
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        QVERIFY2(app.driver->waitForObject("shellBottomBar"), qPrintable(app.driver->lastError()));
        // Walks the bar's descendants breadth-first by appending children to the list while
        // iterating over it. The loop uses an index because the list grows as it goes. It succeeds
        // on the first shown item whose count is 3.
        auto shownBadge = [&] {
            QQuickItem* bar = app.driver->findItem("shellBottomBar");
            QList<QQuickItem*> below = bar ? bar->childItems() : QList<QQuickItem*>();
            for (qsizetype i = 0; i < below.size(); ++i) {
                below << below[i]->childItems();
                if (below[i]->property("count").toInt() == 3 && testing::isShown(below[i])) return true;
            }
            return false;
        };
        // The badge appears only after the frame's first update, so the check is polled.
        QTRY_VERIFY(shownBadge());
    }

    void themeFollowsTheChosenMode() {
        AppFixture app("/owner");
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        auto& themeMode = app.container.notifier(themeModeControllerProvider);
        // waitFor blocks until the mode is stored. The theme singleton changes afterwards, so it
        // is polled separately.
        QCoro::waitFor(themeMode.setThemeMode(ThemeMode::dark));
        QVERIFY(QTest::qWaitFor([] { return AppTheme::instance()->dark(); }));
        QCoro::waitFor(themeMode.setThemeMode(ThemeMode::light));
        QVERIFY(QTest::qWaitFor([] { return !AppTheme::instance()->dark(); }));
    }
};

// A full application main is needed because a real window is shown.
QTEST_MAIN(VelmorantAppTest)
#include "velmorant_app_test.moc"
