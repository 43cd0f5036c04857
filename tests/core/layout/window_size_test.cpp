/*
 * Tests the layout helpers. Window widths map to four size classes with inclusive lower bounds at
 * 600, 840 and 1200, and the rail and pane checks follow from the class. Readable padding adds the
 * width beyond a maximum evenly to the left and right insets. The file also fixes the dialog and
 * sheet sizes, how detail navigation passes the pane count to an installed navigator, and the
 * primary action's tooltip fallback. Each `_data` slot feeds the slot of the same name through
 * QFETCH.
 */
#include "core/layout/adaptive_navigation.h"
#include "core/layout/adaptive_sheet_geometry.h"
#include "core/layout/primary_action.h"
#include "core/layout/readable_padding.h"
#include "core/layout/window_size_class.h"

#include <QTest>

using namespace velmorant;

// QTest columns and QFETCH need these types registered as metatypes, or the data tables will not
// compile.
Q_DECLARE_METATYPE(WindowSizeClass)
Q_DECLARE_METATYPE(EdgeInsets)

namespace {

// Records what detail navigation asked of the router.
class RecordingNavigator : public DetailNavigator {
public:
    // One entry per call in call order, so a test compares the whole list and catches both extra
    // and missing calls.
    QStringList calls;

    void openDetail(const QString& location, bool twoPane) override {
        calls << (twoPane ? QStringLiteral("two panes ") : QStringLiteral("one pane ")) + location;
    }
    void popOr(const QString& location) override { calls << QStringLiteral("pop or ") + location; }
};

}  // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void classifiesWidthWithInclusiveLowerBounds_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<WindowSizeClass>("expected");
        QTest::addColumn<bool>("twoPane");
        QTest::addColumn<bool>("threePane");
        // The rows sit on each side of every bound; 599.5 stays compact, so a fractional width is
        // not rounded up into the next class.
        QTest::newRow("0") << 0.0 << WindowSizeClass::compact << false << false;
        QTest::newRow("599") << 599.0 << WindowSizeClass::compact << false << false;
        QTest::newRow("599.5") << 599.5 << WindowSizeClass::compact << false << false;
        QTest::newRow("600") << 600.0 << WindowSizeClass::medium << false << false;
        QTest::newRow("839") << 839.0 << WindowSizeClass::medium << false << false;
        QTest::newRow("840") << 840.0 << WindowSizeClass::expanded << true << false;
        QTest::newRow("1199") << 1199.0 << WindowSizeClass::expanded << true << false;
        QTest::newRow("1200") << 1200.0 << WindowSizeClass::large << true << true;
        QTest::newRow("3840") << 3840.0 << WindowSizeClass::large << true << true;
    }
    void classifiesWidthWithInclusiveLowerBounds() {
        QFETCH(double, width);
        QFETCH(WindowSizeClass, expected);
        QFETCH(bool, twoPane);
        QFETCH(bool, threePane);
        const WindowSizeClass c = windowSizeClassFor(width);
        QCOMPARE(c, expected);
        // Compact and rail are checked against 600 itself rather than the table, which makes them
        // exact opposites for every row.
        QCOMPARE(isCompact(c), width < 600);
        QCOMPARE(useRail(c), width >= 600);
        QCOMPARE(isTwoPane(c), twoPane);
        QCOMPARE(isThreePane(c), threePane);
    }

    void readablePaddingAddsTheMarginBeyondTheMaximumWidth_data() {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<EdgeInsets>("expected");
        const EdgeInsets base{16, 8, 12, 4};
        QTest::newRow("narrower than the maximum") << 700.0 << 720.0 << base;
        QTest::newRow("exactly the maximum") << 720.0 << 720.0 << base;
        // Worked: 1000 - 720 = 280 beyond the maximum, so 140 goes to each side: left 16 + 140 =
        // 156, right 12 + 140 = 152; top and bottom stay 8 and 4.
        QTest::newRow("1000 wide") << 1000.0 << 720.0 << EdgeInsets{156, 8, 152, 4};
        QTest::newRow("orders list, 960") << 1200.0 << 960.0 << EdgeInsets{136, 8, 132, 4};
        // A surplus of 1 splits into 0.5 per side, so the insets keep fractions instead of
        // rounding.
        QTest::newRow("odd surplus") << 721.0 << 720.0 << EdgeInsets{16.5, 8, 12.5, 4};
    }
    void readablePaddingAddsTheMarginBeyondTheMaximumWidth() {
        QFETCH(double, windowWidth);
        QFETCH(double, maxWidth);
        QFETCH(EdgeInsets, expected);
        QCOMPARE(readablePadding(windowWidth, EdgeInsets{16, 8, 12, 4}, maxWidth), expected);
    }

    // With no maximum given, 720 is used: (1000 - 720) / 2 = 140 on each side of zero insets.
    void readablePaddingDefaultsTo720() { QCOMPARE(readablePadding(1000, EdgeInsets{}), (EdgeInsets{140, 0, 140, 0})); }

    void adaptiveSurfacesKeepTheirBounds() {
        // Width is 520 at most and follows a narrower window (400); both windows are 800 high, so
        // the height is 680 in both.
        QCOMPARE(adaptiveDialogBounds({1000, 800}, 520), QSizeF(520, 680));
        QCOMPARE(adaptiveDialogBounds({400, 800}, 520), QSizeF(400, 680));
        QCOMPARE(adaptiveSheetBodyHeight(600), 420.0);
        QCOMPARE(adaptiveSheetBodyHeight(1000), 560.0);
    }

    // The router holds the rule; it is told the pane count of the calling page's window.
    void openDetailTellsTheRouterThePaneCount_data() {
        QTest::addColumn<WindowSizeClass>("windowSize");
        QTest::addColumn<QString>("expected");
        QTest::newRow("compact") << WindowSizeClass::compact << QStringLiteral("one pane /staff/orders/o1");
        QTest::newRow("medium") << WindowSizeClass::medium << QStringLiteral("one pane /staff/orders/o1");
        QTest::newRow("expanded") << WindowSizeClass::expanded << QStringLiteral("two panes /staff/orders/o1");
        QTest::newRow("large") << WindowSizeClass::large << QStringLiteral("two panes /staff/orders/o1");
    }
    void openDetailTellsTheRouterThePaneCount() {
        QFETCH(WindowSizeClass, windowSize);
        QFETCH(QString, expected);
        RecordingNavigator navigator;
        // The navigator lives on the stack, so it is removed again before the test returns; the
        // next test depends on none being installed.
        setDetailNavigator(&navigator);
        openDetail(windowSize, QStringLiteral("/staff/orders/o1"));
        setDetailNavigator(nullptr);
        QCOMPARE(navigator.calls, QStringList{expected});
    }

    void navigatingWithoutARouterFailsLoudly() {
        // Runs with no navigator set, where openDetail throws std::logic_error rather than doing
        // nothing.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, openDetail(WindowSizeClass::large, QStringLiteral("/x")));
    }

    void primaryActionTooltipFallsBackToTheLabel() {
        PrimaryAction action;
        // The action's properties are set by name; until a tooltip is given, the shown tooltip is
        // the label.
        action.setProperty("label", QStringLiteral("New order"));
        QCOMPARE(action.shownTooltip(), QStringLiteral("New order"));
        action.setProperty("tooltip", QStringLiteral("Create a service order"));
        QCOMPARE(action.shownTooltip(), QStringLiteral("Create a service order"));
    }
};

// A core application is enough, since nothing here opens a window.
QTEST_GUILESS_MAIN(WindowSizeTest)
#include "window_size_test.moc"
