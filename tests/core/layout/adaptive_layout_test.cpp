/*
 * Tests the adaptive QML building blocks at different window widths. These are the pane shell and
 * branch root, the main action shown either as a floating button or as a toolbar button, and
 * sheets that open either as a bottom sheet or as a bounded dialog. One QML screen, kScreen, holds
 * all of them. init loads it into a fresh 1000 by 800 window before each test, and cleanup fails
 * the test if QML logged any warning. Tests drive the window through UiDriver, finding items by
 * objectName, resizing and clicking, and read results from properties the screen sets on its root.
 */
#include "core/layout/primary_action.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQmlListReference>
#include <QQuickItem>
#include <QTest>

using namespace velmorant;
using velmorant::testing::isShown;
using velmorant::testing::QmlHarness;
using velmorant::testing::UiDriver;

namespace {

// A branch root inside its pane shell, a main action in both forms, and a sheet to open.
const QByteArray kScreen = R"(
import QtQuick
import Velmorant

Item {
    id: root
    property int triggered: 0
    property var sheetResult: "pending"

    function openSheet(scrollable) {
        AdaptiveSheets.showAdaptiveSheet(root, content, 520, scrollable).then(value => root.sheetResult = value)
    }

    PaneShell {
        anchors.fill: parent
        listWidth: 360
        list: Component { Rectangle { objectName: "shellList"; color: "white" } }
        AdaptiveRoot {
            anchors.fill: parent
            list: Component { Rectangle { objectName: "rootList"; color: "white" } }
        }
    }

    PrimaryAction {
        id: action
        icon: "add"
        label: "New order"
        onTriggered: root.triggered++
    }
    PrimaryActionFab { primaryAction: action; anchors.right: parent.right; anchors.bottom: parent.bottom }
    // As a screen's app bar holds it.
    Row { objectName: "toolbar"; anchors.right: parent.right; data: action.toolbarActions }

    Component {
        id: content
        Column {
            property var sheet
            width: parent ? parent.width : 300
            AppButton { objectName: "sheetDone"; text: "Done"; onClicked: sheet.close("done") }
            Rectangle { objectName: "tallContent"; width: 100; height: 2000 }
        }
    }
}
)";

}  // namespace

class AdaptiveLayoutTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Rebuilt for each test, so no window or QML state carries over between tests.
    std::unique_ptr<QmlHarness> harness_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* root_ = nullptr;

private slots:
    void init() {
        harness_ = std::make_unique<QmlHarness>();
        window_ = harness_->showQml(kScreen, {1000, 800});
        QVERIFY2(window_, qPrintable(harness_->warningText()));
        // The screen's root Item is the first child of the window's content item. The tests call
        // openSheet on it and read triggered and sheetResult from it.
        root_ = window_->contentItem()->childItems().value(0);
    }

    void cleanup() {
        // Checked before the harness is destroyed, while the warnings logged during the test are
        // still held.
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        harness_.reset();
    }

    // The branch root shows the list plus "Nothing selected" on two panes, the list alone below.
    void branchRootFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoPane");
        // These rows straddle the breakpoint: 839 gives one pane and 840 gives two.
        QTest::newRow("839") << 839 << false;
        QTest::newRow("840") << 840 << true;
        QTest::newRow("599") << 599 << false;
        QTest::newRow("1300") << 1300 << true;
    }
    void branchRootFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, twoPane);
        UiDriver ui(window_);
        QVERIFY(ui.resize({width, 800}));
        // Waits for the list pane to reach the expected visibility, because the layout may settle
        // after resize returns.
        QVERIFY2(ui.waitUntil([&] { return isShown(ui.findItem(QStringLiteral("shellList"))) == twoPane; },
                              QStringLiteral("the list pane")),
                 qPrintable(ui.lastError()));
        QCOMPARE(isShown(ui.findItem(QStringLiteral("emptyDetailPane"))), twoPane);
        QCOMPARE(isShown(ui.findItem(QStringLiteral("rootList"))), !twoPane);
        QQuickItem* detail = ui.findItem(QStringLiteral("paneShellDetail"));
        // With two panes the detail starts at 361, one past the 360 list width; at 1300 it is 1300
        // - 361 = 939 wide. With one pane it spans the whole window.
        QCOMPARE(detail->x(), twoPane ? 361.0 : 0.0);
        QCOMPARE(detail->width(), twoPane ? width - 361.0 : width);
        if (twoPane) QCOMPARE(ui.findItem(QStringLiteral("shellList"))->width(), 360.0);
    }

    void exactlyOneFormOfTheMainActionShows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        // The floating button shows below 600 and the toolbar button shows from 600 up, and only
        // one of them is visible at a time.
        QTest::newRow("599: floating") << 599 << QStringLiteral("primaryActionFab")
                                       << QStringLiteral("primaryActionButton");
        QTest::newRow("600: toolbar") << 600 << QStringLiteral("primaryActionButton")
                                      << QStringLiteral("primaryActionFab");
    }
    void exactlyOneFormOfTheMainActionShows() {
        QFETCH(int, width);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        UiDriver ui(window_);
        QVERIFY(ui.resize({width, 800}));
        QVERIFY2(ui.waitForVisible(shown), qPrintable(ui.lastError()));
        QVERIFY(!isShown(ui.findItem(hidden)));
        // Clicking whichever form is visible triggers the shared action once, which root.triggered
        // counts.
        QVERIFY2(ui.click(shown), qPrintable(ui.lastError()));
        QCOMPARE(root_->property("triggered").toInt(), 1);
    }

    void toolbarButtonShowsTheLabelAsTooltipWithoutOne() {
        UiDriver ui(window_);
        QCOMPARE(ui.find(QStringLiteral("primaryActionToolTip"))->property("text").toString(),
                 QStringLiteral("New order"));
    }

    // The toolbar actions hold one button, made once: reading them again adds none.
    void toolbarActionsHoldTheOneButton() {
        UiDriver ui(window_);
        PrimaryAction* action = root_->findChild<PrimaryAction*>();
        QVERIFY(action);
        QQuickItem* button = action->property("toolbarButton").value<QQuickItem*>();
        QVERIFY(button);
        // The button sits in the toolbar Row because the Row's data is bound to the action's
        // toolbarActions list.
        QCOMPARE(button->parentItem(), ui.findItem(QStringLiteral("toolbar")));
        QCOMPARE(QQmlListReference(action, "toolbarActions").count(), 1);
        // Reading toolbarButton again gives the same item, not a new one.
        QCOMPARE(action->property("toolbarButton").value<QQuickItem*>(), button);
    }

    // Compact: a bottom sheet; the value the content closes with comes back to the caller.
    void compactSheetReturnsTheValueItClosedWith() {
        UiDriver ui(window_);
        QVERIFY(ui.resize({500, 800}));
        // openSheet(true) asks for a scrollable sheet, and at a width of 500 the adaptive call
        // opens the bottom-sheet form.
        QMetaObject::invokeMethod(root_, "openSheet", Q_ARG(QVariant, true));
        QVERIFY2(ui.waitForProperty(QStringLiteral("adaptiveBottomSheet"), "opened", true), qPrintable(ui.lastError()));
        QVERIFY(!ui.find(QStringLiteral("adaptiveDialog")));
        QVERIFY2(ui.click(QStringLiteral("sheetDone")), qPrintable(ui.lastError()));
        // The promise's then handler sets sheetResult later, so the test waits for the value
        // instead of checking it at once.
        QVERIFY2(ui.waitUntil([&] { return root_->property("sheetResult") == QVariant(QStringLiteral("done")); },
                              QStringLiteral("the sheet's value")),
                 qPrintable(ui.lastError()));
    }

    // Wide: a dialog at most 0.85 of the window high; dismissing it gives no value.
    void wideDialogIsBoundedAndDismissingGivesNothing_data() {
        QTest::addColumn<bool>("scrollable");
        QTest::newRow("scrollable") << true;
        QTest::newRow("not scrollable") << false;
    }
    void wideDialogIsBoundedAndDismissingGivesNothing() {
        QFETCH(bool, scrollable);
        UiDriver ui(window_);
        // At the initial width of 1000 the same call opens the dialog form.
        QMetaObject::invokeMethod(root_, "openSheet", Q_ARG(QVariant, scrollable));
        QVERIFY2(ui.waitForProperty(QStringLiteral("adaptiveDialog"), "opened", true), qPrintable(ui.lastError()));
        QObject* dialog = ui.find(QStringLiteral("adaptiveDialog"));
        // 0.85 × 800 = 680, the height cap at this window size; the 2000-high content would need
        // more than that.
        QCOMPARE(dialog->property("height").toDouble(), 0.85 * 800);
        // The width is the 520 passed to showAdaptiveSheet.
        QCOMPARE(dialog->property("width").toDouble(), 520.0);
        QQuickItem* tall = ui.findItem(QStringLiteral("tallContent"));
        QQuickItem* scroller = qobject_cast<QQuickItem*>(dialog->property("contentItem").value<QObject*>());
        // Only a scrollable request makes the scroller interactive. Otherwise its content height
        // stays at or below 680.
        QCOMPARE(scroller->property("interactive").toBool(), scrollable);
        QCOMPARE(scroller->property("contentHeight").toDouble() > 680, scrollable);
        // The content itself keeps its full 2000 height in both cases.
        QVERIFY(tall->height() == 2000);
        ui.pressKey(Qt::Key_Escape);
        // After Escape, sheetResult becomes an invalid QVariant, meaning the promise resolved with
        // no value.
        QVERIFY2(ui.waitUntil([&] { return !root_->property("sheetResult").isValid(); }, QStringLiteral("no value")),
                 qPrintable(ui.lastError()));
    }
};

// Creates a full application object, which the QML windows in these tests need.
QTEST_MAIN(AdaptiveLayoutTest)
#include "adaptive_layout_test.moc"
