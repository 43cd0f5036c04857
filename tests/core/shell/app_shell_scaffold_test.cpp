/*
 * Drives the real QML shell frame around a router outlet, for different sessions, window widths
 * and unread totals. Each test builds a ShellFixture, which overrides the session and unread seams
 * in a provider container, installs that container into the harness engine and shows the outlet
 * bound to a route table router. The tests then read the visible rail, bottom bar, destinations,
 * badges and labels through a UI driver. They also press Ctrl shortcuts or click destinations and
 * check where the router ends up.
 */
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <memory>

using namespace velmorant;
using velmorant::testing::isShown;

namespace {

// Every item below `root` in the visual tree.
QList<QQuickItem*> itemsBelow(QQuickItem* root) {
    // Collects depth first: each child comes before its own descendants, and the result includes
    // every level, not just direct children.
    QList<QQuickItem*> items;
    for (QQuickItem* child : root->childItems()) items << child << itemsBelow(child);
    return items;
}

// A router outlet (with its shell frame) for one session, at one window width.
struct ShellFixture {
    // The members are declared container, router, harness, window, driver, so they are destroyed
    // in the reverse order. The driver and the harness go before the router and container that the
    // shown QML refers to.
    ShellFixture(SessionState session, const QString& location, int width, int unreadTotal = 0)
        : container(
              {sessionSeamProvider.overrideWithValue(session), unreadTotalSeamProvider.overrideWithValue(unreadTotal)}),
          router(appRouteTable(), {}, location) {
        // The container is installed before the QML is loaded, so the outlet's bindings resolve
        // providers from this fixture's overrides.
        ProviderScope::install(harness.engine(), container);
        window = harness.show(QUrl("qrc:/Velmorant/RouterOutlet.qml"), {width, 700},
                              {{"router", QVariant::fromValue(&router)}});
        if (window) {
            window->requestActivate();
            // The shortcuts need the active window.
            active = QTest::qWaitForWindowActive(window);
        }
        // The driver is created even when loading failed and the window is null; every test checks
        // shell.window first and reports the harness warnings.
        driver = std::make_unique<testing::UiDriver>(window);
    }

    // The destinations the user sees, in order, by their accessible label.
    QStringList shownDestinations() const {
        QStringList labels;
        // Positions 0 to 4 are scanned, and several items can share one name (rail and bar).
        // Keeping only the shown ones gives the labels of the layout in use at this width.
        for (int i = 0; i < 5; ++i) {
            for (QObject* o : driver->findAll(QString("navigationDestination_%1").arg(i))) {
                auto* item = qobject_cast<QQuickItem*>(o);
                if (isShown(item)) labels << item->property("modelData").toMap().value("label").toString();
            }
        }
        return labels;
    }
    QQuickItem* rail() const { return driver->findItem("shellRail"); }
    QQuickItem* bar() const { return driver->findItem("shellBottomBar"); }
    bool railShown() const { return isShown(rail()); }
    bool barShown() const { return isShown(bar()); }
    // The counts of the badges shown on destination `position`.
    QList<int> shownBadges(int position) const {
        QList<int> counts;
        QQuickItem* destination = driver->findItem(QString("navigationDestination_%1").arg(position));
        if (!destination) return counts;
        // A badge is any shown descendant that has a valid count property, so an unread total of 3
        // on the inbox destination yields {3}, and a hidden or absent badge yields an empty list.
        for (QQuickItem* item : itemsBelow(destination))
            if (item->property("count").isValid() && isShown(item)) counts << item->property("count").toInt();
        return counts;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // Ctrl is the default modifier. Processing events lets the shortcut handlers and the route
        // change run before the caller reads the router.
        driver->pressKey(key, modifiers);
        QCoreApplication::processEvents();
    }

    ProviderContainer container;
    AppRouter router;
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    bool active = false;
    std::unique_ptr<testing::UiDriver> driver;
};

}  // namespace

class AppShellScaffoldTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // English labels are applied first, so the destination lists compared below match.
    void initTestCase() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    void mechanicHasFourDestinationsAndNoCreationShortcuts() {
        ShellFixture shell(SessionStaff{"m1", "d1", StaffRole::mecanico}, "/staff", 900);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        QVERIFY(shell.active);
        QVERIFY(shell.railShown());
        // At 900 pixels a mechanic gets a rail with four destinations and no Customers entry.
        QCOMPARE(shell.shownDestinations(), QStringList({"Schedule", "Workshop", "Inbox", "More"}));

        shell.press(Qt::Key_3);
        QVERIFY2(shell.driver->waitForRoute("/staff/inbox"), qPrintable(shell.driver->lastError()));
        // Ctrl+3 picks the third destination, so the rail's zero-based current index becomes 2.
        QCOMPARE(shell.rail()->property("currentIndex").toInt(), 2);

        // Neither creation shortcut nor Ctrl+5 moves a mechanic, so the location is still the
        // inbox afterwards.
        shell.press(Qt::Key_N);
        shell.press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        shell.press(Qt::Key_5);  // only four digits are bound
        QCOMPARE(shell.router.location(), "/staff/inbox");

        shell.press(Qt::Key_4);
        QVERIFY2(shell.driver->waitForRoute("/staff/more"), qPrintable(shell.driver->lastError()));
    }

    void receptionistCreatesFromTheKeyboard() {
        ShellFixture shell(SessionStaff{"r1", "d1", StaffRole::recepcion}, "/staff", 1300);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        // At 1300 pixels the rail is in its extended form.
        QVERIFY(shell.rail()->property("extended").toBool());
        QCOMPARE(shell.shownDestinations(), QStringList({"Schedule", "Workshop", "Customers", "Inbox", "More"}));

        shell.press(Qt::Key_N);
        // For the front desk, Ctrl+N opens a new order and Ctrl+Shift+N opens a new appointment.
        // Ctrl+3 now reaches Customers, because this role has five destinations.
        QVERIFY2(shell.driver->waitForRoute("/staff/orders/new"), qPrintable(shell.driver->lastError()));
        shell.press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(shell.driver->waitForRoute("/staff/appointments/new"), qPrintable(shell.driver->lastError()));
        shell.press(Qt::Key_3);
        QVERIFY2(shell.driver->waitForRoute("/staff/customers"), qPrintable(shell.driver->lastError()));
    }

    void inboxBadgeShowsTheUnreadTotal() {
        {
            ShellFixture shell(SessionStaff{"m1", "d1", StaffRole::admin}, "/staff", 900, 3);
            QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
            // Three unread items put a badge of 3 on destination 3 and no badge on destination 1.
            QCOMPARE(shell.shownBadges(3), QList<int>({3}));
            QCOMPARE(shell.shownBadges(1), QList<int>());
        }
        {
            ShellFixture shell(SessionStaff{"m1", "d1", StaffRole::admin}, "/staff", 500, 3);  // on the bar too
            QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
            QVERIFY(shell.barShown());
            QCOMPARE(shell.shownBadges(3), QList<int>({3}));
        }
        {
            ShellFixture shell(SessionStaff{"m1", "d1", StaffRole::admin}, "/staff", 900, 0);
            QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
            // A zero total shows no badge at all, rather than a badge of 0.
            QCOMPARE(shell.shownBadges(3), QList<int>());
        }
    }

    void compactWindowShowsTheBarOnFirstPagesOnlyAndNoShortcuts() {
        // At 500 pixels the owner gets the bottom bar instead of the rail.
        ShellFixture shell(SessionOwner{"o1"}, "/owner/vehicles", 500);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        QVERIFY(!shell.railShown());
        QVERIFY(shell.barShown());
        // /owner/vehicles is the second destination, so the bar's current index is 1.
        QCOMPARE(shell.bar()->property("currentIndex").toInt(), 1);
        QCOMPARE(shell.shownDestinations(), QStringList({"Home", "Vehicles", "Appointments", "Chat", "More"}));

        // The digit shortcuts are inert at compact width, so Ctrl+1 leaves the owner on vehicles.
        shell.press(Qt::Key_1);
        QCOMPARE(shell.router.location(), "/owner/vehicles");

        // A vehicle page is past the branch's first page, so the bar hides.
        shell.router.push(Routes::ownerVehicle("v1"));
        QVERIFY2(shell.driver->waitForVisible("shellBottomBar", false), qPrintable(shell.driver->lastError()));

        // Growing the window brings the rail, and with it the shortcuts.
        QVERIFY(shell.driver->resize({900, 700}));
        QVERIFY(shell.railShown());
        // With the rail back, Ctrl+1 reaches the owner home even from the vehicle detail page.
        shell.press(Qt::Key_1);
        QVERIFY2(shell.driver->waitForRoute("/owner"), qPrintable(shell.driver->lastError()));
    }

    void reselectingABranchReturnsToItsFirstPage() {
        // The same flow runs at 900 pixels, with rail destinations clicked instead of keys
        // pressed.
        ShellFixture shell(SessionOwner{"o1"}, "/owner/vehicles", 900);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        shell.router.push(Routes::ownerVehicle("v1"));
        QCOMPARE(shell.router.location(), Routes::ownerVehicle("v1"));

        // Another branch and back: the vehicles branch is where it was left.
        QVERIFY2(shell.driver->click("navigationDestination_2"), qPrintable(shell.driver->lastError()));
        QVERIFY2(shell.driver->waitForRoute("/owner/appointments"), qPrintable(shell.driver->lastError()));
        // Returning to the vehicles destination restores the v1 page that was open, not the
        // branch's first page.
        QVERIFY2(shell.driver->click("navigationDestination_1"), qPrintable(shell.driver->lastError()));
        QVERIFY2(shell.driver->waitForRoute(Routes::ownerVehicle("v1")), qPrintable(shell.driver->lastError()));

        // Selecting it again while on it returns to its first page.
        QVERIFY2(shell.driver->click("navigationDestination_1"), qPrintable(shell.driver->lastError()));
        QVERIFY2(shell.driver->waitForRoute("/owner/vehicles"), qPrintable(shell.driver->lastError()));
    }

    // On the standard rail a label breaks between words only: every word fits its label's width,
    // and the label lies whole inside the rail, in each language and for both shells.
    void railLabelsBreakBetweenWords_data() {
        // Three languages for each of the two shells gives six rows.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("owner");
        for (const char* language : {"es", "en", "pt"}) {
            QTest::addRow("owner, %s", language) << QString::fromLatin1(language) << true;
            QTest::addRow("front desk, %s", language) << QString::fromLatin1(language) << false;
        }
    }
    void railLabelsBreakBetweenWords() {
        QFETCH(QString, language);
        QFETCH(bool, owner);
        LocalizationScope::instance().apply(language);
        // The guard restores English even when a QVERIFY below returns early, so later tests
        // compare English labels.
        const auto english = qScopeGuard([] { LocalizationScope::instance().apply(QStringLiteral("en")); });
        ShellFixture shell(
            owner ? SessionState(SessionOwner{"o1"}) : SessionState(SessionStaff{"r1", "d1", StaffRole::recepcion}),
            owner ? "/owner" : "/staff", 900);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        QVERIFY(shell.railShown());
        // 900 pixels gives the standard, not extended, rail that this test is about.
        QVERIFY(!shell.rail()->property("extended").toBool());
        // Waiting for polish lets the label widths and wrapping settle before they are measured.
        QVERIFY(QQuickTest::qWaitForPolish(shell.window));
        for (int index = 0; index < 5; ++index) {
            QQuickItem* label = shell.driver->findItem(QStringLiteral("navigationLabel_%1").arg(index));
            QVERIFY(label);
            const QString text = label->property("text").toString();
            const QFontMetricsF metrics(label->property("font").value<QFont>());
            // Every space-separated word must fit the label's width. Otherwise a word would be
            // broken mid-word or drawn past the label.
            for (const QString& word : text.split(u' '))
                QVERIFY2(metrics.horizontalAdvance(word) <= label->width(),
                         qPrintable(QStringLiteral("\"%1\" is %2 wide in a label %3 wide")
                                        .arg(word)
                                        .arg(metrics.horizontalAdvance(word))
                                        .arg(label->width())));
            // The label's box is mapped into rail coordinates and must lie between 0 and the
            // rail's width, so no part is cut off at either edge.
            const QRectF drawn = label->mapRectToItem(shell.rail(), QRectF(0, 0, label->width(), label->height()));
            QVERIFY2(drawn.left() >= 0 && drawn.right() <= shell.rail()->width(), qPrintable(text));
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(text));
        }
        // Any QML warning, such as a binding error, fails the row even when every label passed.
        QVERIFY2(shell.harness.warnings().isEmpty(), qPrintable(shell.harness.warningText()));
    }

    void mechanicOnACustomersPageMarksTheFirstDestination() {
        ShellFixture shell(SessionStaff{"m1", "d1", StaffRole::mecanico}, "/staff/customers", 900);
        QVERIFY2(shell.window, qPrintable(shell.harness.warningText()));
        // /staff/customers belongs to branch 2, but a mechanic has no Customers destination, so
        // the rail marks destination 0 instead.
        QCOMPARE(shell.router.currentBranch(), 2);
        QCOMPARE(shell.rail()->property("currentIndex").toInt(), 0);
        // Selecting the marked destination switches to its branch (it is not the current one).
        QVERIFY2(shell.driver->click("navigationDestination_0"), qPrintable(shell.driver->lastError()));
        // Since the marked destination's branch is not the current one, clicking it switches to
        // that branch's page at /staff.
        QVERIFY2(shell.driver->waitForRoute("/staff"), qPrintable(shell.driver->lastError()));
    }
};

QTEST_MAIN(AppShellScaffoldTest)
#include "app_shell_scaffold_test.moc"
