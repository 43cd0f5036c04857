/*
 * Drives the app's QML controls as a person would, on one screen built from kScreen that is shown
 * afresh for every test. init builds a harness and a window over it, and each test finds items by
 * object name. It then clicks, types, presses keys or moves the pointer, and waits for the
 * property it expects. cleanup fails the test on any QML warning the harness kept, then drops the
 * harness. Two tests build their own small screen instead. The language is set to English once,
 * before any test, so the texts the tests compare read in English.
 */
#include "core/l10n/localization_scope.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velmorant;
using velmorant::testing::QmlHarness;
using velmorant::testing::UiDriver;

namespace {

// Every control the tests drive sits on this one screen, each found by its objectName. root holds
// clicks, chosenDate and chosenTime, which the buttons and pickers write. It also holds openDate,
// openTime and openSheet, which the tests call through invokeMethod. The date picker's initial
// date lies before its first date. The toolbar is placed at 600,400, apart from the Column, so the
// pointer can be moved on and off its buttons.
const QByteArray kScreen = R"qml(
import QtQuick
import Velmorant

Item {
    id: root
    property int clicks: 0
    property var chosenDate
    property string chosenTime

    function openDate() { datePicker.open() }
    function openTime() { timePicker.open() }
    function openSheet() { sheet.open() }

    AppScaffold {
        anchors.fill: parent
        title: "Orders"
        scrollTarget: list
        Flickable {
            id: list
            objectName: "scaffoldBody"
            anchors.fill: parent
            contentHeight: 5000
        }
    }
    Column {
        AppTextField { objectName: "name"; label: "Name" }
        AppTextField { objectName: "longName"; width: 200; label: "Name"; text: "Taller Automotriz Hermanos Mora" }
        AppTextField { objectName: "longLabel"; width: 240; leadingIconName: "search"; label: "Search by plate, customer, make or VIN" }
        AppTextField {
            objectName: "password"
            property bool reveal: false
            echoMode: reveal ? TextInput.Normal : TextInput.Password
            trailingIconName: reveal ? "visibility_off" : "visibility"
            onTrailingClicked: reveal = !reveal
        }
        AppDropDown {
            objectName: "role"
            textRole: "label"
            valueRole: "value"
            model: [{ label: "Mechanic", value: "mecanico" }, { label: "Front desk", value: "recepcion" }]
        }
        AppNavigationRail {
            objectName: "rail"
            height: 300
            destinations: [
                { icon: "home", selectedIcon: "home", label: "Home", badge: 0 },
                { icon: "inbox", selectedIcon: "inbox", label: "Inbox", badge: 3 },
                { icon: "forum", selectedIcon: "forum", label: "Caixa de entrada", badge: 0 }
            ]
            onDestinationSelected: index => currentIndex = index
        }
        AppButton { objectName: "disabledButton"; text: "Save"; enabled: false; onClicked: root.clicks++ }
        AppButton { objectName: "hiddenButton"; text: "Save"; visible: false }
    }
    Row {
        objectName: "toolbar"
        x: 600
        y: 400
        AppIconButton { objectName: "tipIconButton"; iconName: "edit"; toolTip: "Edit" }
        PrimaryActionButton { primaryAction: openOrder }
    }
    PrimaryAction { id: openOrder; icon: "add"; label: "Open order"; tooltip: "Open order  (Ctrl+N)" }
    AppDatePicker {
        id: datePicker
        firstDate: new Date(2026, 11, 3)
        lastDate: new Date(2027, 5, 30)
        initialDate: new Date(2026, 10, 20)
        onAccepted: root.chosenDate = selectedDate
    }
    AppBottomSheet {
        id: sheet
        objectName: "sheet"
        Item { width: 300; height: 200 }
    }
    AppTimePicker {
        id: timePicker
        hour: 9
        minute: 0
        onAccepted: root.chosenTime = hour + ":" + minute
    }
}
)qml";

}  // namespace

// The controls driven as a person would, through the UI driver.
class ControlsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Built in init and reset in cleanup, so each test gets a fresh screen; window_ and root_
    // point into what it shows and must not be used after the reset.
    std::unique_ptr<QmlHarness> harness_;
    QQuickWindow* window_ = nullptr;
    // The Item at the top of kScreen, the first child of the window's content item; tests call its
    // functions and read the properties its controls write.
    QQuickItem* root_ = nullptr;

private slots:
    // Runs once before all tests, so the texts compared below, such as the month title of the date
    // picker, are the English ones.
    void initTestCase() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // A window that fails to load stops init at the QVERIFY2, with the harness's warnings as the
    // message; value(0) gives null rather than failing if the content item has no children.
    void init() {
        harness_ = std::make_unique<QmlHarness>();
        window_ = harness_->showQml(kScreen, {1000, 800});
        QVERIFY2(window_, qPrintable(harness_->warningText()));
        root_ = window_->contentItem()->childItems().value(0);
    }

    // A test whose own checks pass still fails here if the QML logged any warning while it ran;
    // the harness is reset only after the check, so its warnings can still be read.
    void cleanup() {
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        harness_.reset();
    }

    // Scrolling the body Flickable raises the top bar's elevation from 0 to 2, and scrolling back
    // to the top lowers it again. contentY is set directly instead of dragged, and the 5000-high
    // content leaves room for it. Each value is waited for rather than read at once.
    void appBarRisesWhileContentIsScrolledUnderIt() {
        UiDriver ui(window_);
        QVERIFY2(ui.waitForProperty(QStringLiteral("scaffoldTopBar"), "elevation", 0), qPrintable(ui.lastError()));
        ui.find(QStringLiteral("scaffoldBody"))->setProperty("contentY", 200);
        QVERIFY2(ui.waitForProperty(QStringLiteral("scaffoldTopBar"), "elevation", 2), qPrintable(ui.lastError()));
        ui.find(QStringLiteral("scaffoldBody"))->setProperty("contentY", 0);
        QVERIFY2(ui.waitForProperty(QStringLiteral("scaffoldTopBar"), "elevation", 0), qPrintable(ui.lastError()));
    }

    // The field's text must hold exactly what was typed, accented and non-ASCII letters and the
    // trailing digits included.
    void textFieldTakesTypedTextWithAccents() {
        UiDriver ui(window_);
        QVERIFY2(ui.typeText(QStringLiteral("name"), QStringLiteral("José Ñúñez 12")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("name"), "text", QStringLiteral("José Ñúñez 12")),
                 qPrintable(ui.lastError()));
    }

    // A field not being edited shows its text from the start, however its text came (set or typed):
    // its first character is not scrolled out at the left. While edited it follows the cursor,
    // which leaving the field does not move.
    void textFieldNotEditedShowsItsStart() {
        UiDriver ui(window_);
        QQuickItem* field = ui.findItem(QStringLiteral("longName"));
        QVERIFY(field);
        // positionToRectangle(0) gives the rectangle of the first character in the field's own
        // coordinates; a negative x means the text is scrolled left past the field's start.
        auto firstCharacterX = [&] {
            QRectF at;
            QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, 0));
            return at.x();
        };
        // The field lays out its text before the first measurement; without this wait the first x
        // may come from a layout not yet done.
        QVERIFY(QQuickTest::qWaitForPolish(window_));
        QVERIFY2(firstCharacterX() >= 0, qPrintable(QString::number(firstCharacterX())));

        // Typing appends to the preset text in a field only 200 wide. The view then follows the
        // cursor at the end, which moves the first character out at the left.
        QVERIFY2(ui.typeText(QStringLiteral("longName"), QStringLiteral(" de Guadalajara")),
                 qPrintable(ui.lastError()));
        // Kept so the last check can show that leaving the field does not move the cursor from the
        // end of the text.
        const int cursor = field->property("cursorPosition").toInt();
        QCOMPARE(cursor, field->property("text").toString().size());
        QVERIFY2(ui.waitUntil([&] { return firstCharacterX() < 0; }, QStringLiteral("the field follows the cursor")),
                 qPrintable(ui.lastError()));

        // Giving focus to another field ends editing here; the field must scroll back to its start
        // while its cursor stays where typing left it.
        ui.findItem(QStringLiteral("name"))->forceActiveFocus();
        QVERIFY2(ui.waitUntil([&] { return firstCharacterX() >= 0; }, QStringLiteral("the field shows its start")),
                 qPrintable(ui.lastError()));
        QCOMPARE(field->property("cursorPosition").toInt(), cursor);
    }

    // A label wider than its field is cut short inside the field's padding, empty or typed into.
    void longLabelStaysInsideTheField() {
        UiDriver ui(window_);
        QQuickItem* field = ui.findItem(QStringLiteral("longLabel"));
        QVERIFY(field);
        QQuickItem* label = nullptr;
        // The last item named textFieldLabel under the field is taken; label stays null if there
        // is none, which the next check catches.
        for (QQuickItem* item : field->findChildren<QQuickItem*>(QStringLiteral("textFieldLabel"))) label = item;
        QVERIFY(label);
        // The same bound must hold with no text and with three letters typed, the two states named
        // in the test's comment.
        for (const QString& typed : {QString(), QStringLiteral("ABC")}) {
            field->setProperty("text", typed);
            QVERIFY(QQuickTest::qWaitForPolish(window_));
            // The right edge of the field's content area in the field's own coordinates, which are
            // the coordinates the label's rectangle is mapped into below.
            const qreal end = field->width() - field->property("rightPadding").toReal();
            const QRectF drawn = label->mapRectToItem(field, QRectF(0, 0, label->width(), label->height()));
            QVERIFY2(
                drawn.right() <= end,
                qPrintable(QStringLiteral("label drawn to %1 in a field ending at %2").arg(drawn.right()).arg(end)));
            // The label must report that it was cut short, so it fits by truncation rather than
            // because its text happened to be short.
            QVERIFY(label->property("truncated").toBool());
        }
    }

    // The trailing button flips reveal, which switches echoMode to Normal. displayText then equals
    // the typed text, and text must still be exactly what was typed, so the click left the text
    // untouched.
    void trailingButtonActsWithoutTakingTheText() {
        UiDriver ui(window_);
        QVERIFY2(ui.typeText(QStringLiteral("password"), QStringLiteral("abc123")), qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("textFieldTrailing")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("password"), "reveal", true), qPrintable(ui.lastError()));
        QCOMPARE(ui.find(QStringLiteral("password"))->property("displayText").toString(), QStringLiteral("abc123"));
        QCOMPARE(ui.find(QStringLiteral("password"))->property("text").toString(), QStringLiteral("abc123"));
    }

    // Opening the drop-down lists one choice per model entry, shown by the label role. Choosing
    // the second sets currentValue from the value role, while displayText keeps the label.
    void dropDownListsItsChoicesByTheirLabels() {
        UiDriver ui(window_);
        QVERIFY2(ui.click(QStringLiteral("role")), qPrintable(ui.lastError()));
        // The choices appear only once the list has opened, so their count is waited for instead
        // of read right after the click.
        QVERIFY2(ui.waitUntil([&] { return ui.findAll(QStringLiteral("dropDownChoice")).size() == 2; },
                              QStringLiteral("the choices")),
                 qPrintable(ui.lastError()));
        QCOMPARE(ui.findAll(QStringLiteral("dropDownChoice")).last()->property("text").toString(),
                 QStringLiteral("Front desk"));
        // findAll yields QObjects; the cast picks the click that takes an item rather than an
        // object name.
        QVERIFY2(ui.click(qobject_cast<QQuickItem*>(ui.findAll(QStringLiteral("dropDownChoice")).last())),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("role"), "currentValue", QStringLiteral("recepcion")),
                 qPrintable(ui.lastError()));
        QCOMPARE(ui.find(QStringLiteral("role"))->property("displayText").toString(), QStringLiteral("Front desk"));
    }

    // Destinations are found by index in their object names. A click selects the second. Focus on
    // the first, given with a tab reason, plus Return selects it; onDestinationSelected writes
    // each index back into currentIndex.
    void railDestinationsAnswerClicksAndKeys() {
        UiDriver ui(window_);
        QVERIFY2(ui.click(QStringLiteral("navigationDestination_1")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("rail"), "currentIndex", 1), qPrintable(ui.lastError()));
        ui.findItem(QStringLiteral("navigationDestination_0"))->forceActiveFocus(Qt::TabFocusReason);
        ui.pressKey(Qt::Key_Return);
        QVERIFY2(ui.waitForProperty(QStringLiteral("rail"), "currentIndex", 0), qPrintable(ui.lastError()));
    }

    // Under the icons a label longer than the rail is wide wraps; it never runs past the rail.
    void railLabelsStayInsideTheRail() {
        UiDriver ui(window_);
        QQuickItem* rail = ui.findItem(QStringLiteral("rail"));
        QVERIFY(QQuickTest::qWaitForPolish(window_));
        // All three destinations are checked; the third has the longest label.
        for (int index = 0; index < 3; ++index) {
            QQuickItem* label = ui.findItem(QStringLiteral("navigationLabel_%1").arg(index));
            QVERIFY(label);
            // The drawn text is taken as contentWidth wide, centred in the label when narrower
            // than it and otherwise starting at its left. For example, a label 80 wide with text
            // 60 wide is drawn from 10 to 70, and that range is mapped into the rail's
            // coordinates.
            const QRectF drawn =
                label->mapRectToItem(rail, QRectF(label->property("contentWidth").toReal() < label->width()
                                                      ? (label->width() - label->property("contentWidth").toReal()) / 2
                                                      : 0,
                                                  0, label->property("contentWidth").toReal(), label->height()));
            QVERIFY2(drawn.left() >= 0 && drawn.right() <= rail->width(),
                     qPrintable(QStringLiteral("%1 drawn from %2 to %3 in a rail %4 wide")
                                    .arg(label->property("text").toString())
                                    .arg(drawn.left())
                                    .arg(drawn.right())
                                    .arg(rail->width())));
            // The label must fit by wrapping, not by being cut short, so all of its text stays
            // shown.
            QVERIFY(!label->property("truncated").toBool());
        }
    }

    // The driver refuses a click on a disabled, hidden or missing item, and lastError says why in
    // the first two cases. A wait for a value that never comes fails and names that value. clicks
    // staying 0 shows that the refused click never reached the disabled button's onClicked.
    void driverRefusesWhatAPersonCouldNotDo() {
        UiDriver ui(window_);
        QVERIFY(!ui.click(QStringLiteral("disabledButton")));
        QVERIFY(ui.lastError().contains(QStringLiteral("disabled")));
        QVERIFY(!ui.click(QStringLiteral("hiddenButton")));
        QVERIFY(ui.lastError().contains(QStringLiteral("not visible")));
        QVERIFY(!ui.click(QStringLiteral("noSuchThing")));
        QVERIFY(!ui.waitForProperty(QStringLiteral("name"), "text", QStringLiteral("never"), 50));
        QVERIFY(ui.lastError().contains(QStringLiteral("never")));
        QCOMPARE(root_->property("clicks").toInt(), 0);
    }

    // Opens on the first date (the initial one lies before it); days before it cannot be chosen.
    // A tooltip shows while the pointer rests on its control; a press hides it (it would cover the
    // menu or page the press opens) until the pointer leaves; it goes when its control's page does.
    void toolTipsGoOnAPressAndWithTheirControl_data() {
        // Each row names the button by its objectName and the tooltip by its objectName among the
        // button's children.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tip");
        QTest::newRow("icon button") << "tipIconButton"
                                     << "iconButtonToolTip";
        QTest::newRow("primary action") << "primaryActionButton"
                                        << "primaryActionToolTip";
    }
    void toolTipsGoOnAPressAndWithTheirControl() {
        QFETCH(QString, button);
        QFETCH(QString, tip);
        UiDriver ui(window_);
        QQuickItem* control = ui.findItem(button);
        QVERIFY(control);
        QObject* toolTip = control->findChild<QObject*>(tip);
        QVERIFY(toolTip);
        // A point near the window's bottom-left corner, away from the toolbar; moving there first
        // makes the next move onto the button a fresh hover.
        const QPoint away(5, 795);
        // The button's centre in scene coordinates, where QTest::mouseMove on the window expects
        // its point.
        const QPoint over = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        auto shown = [&] { return toolTip->property("visible").toBool(); };

        QTest::mouseMove(window_, away);
        QTest::mouseMove(window_, over);
        QTRY_VERIFY(toolTip->property("opened").toBool());
        QVERIFY2(ui.click(control), qPrintable(ui.lastError()));
        QTRY_VERIFY(!shown());
        // qWaitFor returns false when shown stays false for the whole 800 ms, so the tooltip must
        // not come back while the pointer rests.
        QVERIFY(!QTest::qWaitFor(shown, 800));  // not again while the pointer stays

        // Leaving and coming back lets the tooltip show again after the press hid it.
        QTest::mouseMove(window_, away);
        QTest::mouseMove(window_, over);
        QTRY_VERIFY(toolTip->property("opened").toBool());
        ui.findItem(QStringLiteral("toolbar"))->setVisible(false);  // its page is left by a shortcut
        QTRY_VERIFY(!shown());
    }

    // A sheet takes the keyboard focus as it opens: Escape closes it without a click first.
    void bottomSheetClosesOnEscape() {
        UiDriver ui(window_);
        ui.findItem(QStringLiteral("name"))->forceActiveFocus();  // the focus is on the page
        QMetaObject::invokeMethod(root_, "openSheet");
        QVERIFY2(ui.waitForProperty(QStringLiteral("sheet"), "opened", true), qPrintable(ui.lastError()));
        // No click comes first, so the key goes to whatever holds focus; the sheet closing shows
        // that it took focus from the field when it opened.
        ui.pressKey(Qt::Key_Escape);
        QVERIFY2(ui.waitForProperty(QStringLiteral("sheet"), "visible", false), qPrintable(ui.lastError()));
    }

    // A sheet or a dialog keeps every click on it from the page behind, also the tap of a tile that
    // answers with a tap handler (as the vehicle tiles do): behind it lie tabs, which answer taps
    // the same way.
    void sheetsAndDialogsKeepTheirTapsFromThePageBehind_data() {
        // open names a function on this test's own screen root, and popup the objectName the
        // opened popup is found by.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("popup");
        QTest::newRow("bottom sheet") << "openSheet"
                                      << "sheet";
        QTest::newRow("dialog") << "openDialog"
                                << "dialog";
        QTest::newRow("adaptive dialog") << "openAdaptive"
                                         << "adaptiveDialog";
    }
    void sheetsAndDialogsKeepTheirTapsFromThePageBehind() {
        QFETCH(QString, open);
        QFETCH(QString, popup);
        QmlHarness harness;
        // A tab bar fills the window behind each popup, so a tap that went through would change
        // its currentIndex. The tile is a Component, so the sheet and the dialog each load their
        // own copy. The adaptive function is given it as content.
        QQuickWindow* window = harness.showQml(R"qml(
import QtQuick
import Velmorant
Item {
    id: root
    property int tileTaps: 0
    function openSheet() { sheet.open() }
    function openDialog() { dialog.open() }
    function openAdaptive() { AdaptiveSheets.showAdaptiveSheet(root, tile, 560) }

    AppTabBar {
        id: tabs
        objectName: "tabs"
        anchors.fill: parent
        titles: ["Active", "Delivered", "Cancelled"]
    }
    Component {
        id: tile
        Rectangle {
            objectName: "tile"
            width: 500
            implicitHeight: 200
            TapHandler { onTapped: root.tileTaps++ }
        }
    }
    AppBottomSheet { id: sheet; objectName: "sheet"; Loader { sourceComponent: tile } }
    AppDialog { id: dialog; objectName: "dialog"; Loader { sourceComponent: tile } }
}
)qml",
                                               {800, 800});
        QVERIFY2(window, qPrintable(harness.warningText()));
        QQuickItem* root = window->contentItem()->childItems().value(0);
        UiDriver ui(window);
        // The function is called by name on the root, so the same test body serves all three rows.
        QMetaObject::invokeMethod(root, qPrintable(open));
        QVERIFY2(ui.waitForProperty(popup, "opened", true), qPrintable(ui.lastError()));
        // The click lands on the tile inside the popup. tileTaps at 1 shows its tap handler
        // answered once; currentIndex staying 0 shows no tab behind it answered.
        QVERIFY2(ui.click(QStringLiteral("tile")), qPrintable(ui.lastError()));
        QCOMPARE(root->property("tileTaps").toInt(), 1);
        QCOMPARE(ui.find(QStringLiteral("tabs"))->property("currentIndex").toInt(), 0);
        // This harness is local to the test, so its warnings are checked here; cleanup only looks
        // at harness_.
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    void datePickerOpensInRangeAndReturnsTheChosenDay() {
        UiDriver ui(window_);
        QMetaObject::invokeMethod(root_, "openDate");
        QVERIFY2(ui.waitForProperty(QStringLiteral("datePicker"), "opened", true), qPrintable(ui.lastError()));
        // The picker opens on the month of its first date, since the initial date lies before it;
        // the previous-month button is disabled on that first month.
        QVERIFY2(ui.waitForProperty(QStringLiteral("datePickerMonth"), "text", QStringLiteral("December 2026")),
                 qPrintable(ui.lastError()));
        QVERIFY(!ui.findItem(QStringLiteral("datePickerPrevious"))->isEnabled());
        // A jump to 2027 stops at June, the last month of the range; back to December by year.
        QVERIFY2(ui.click(QStringLiteral("datePickerYearToggle")), qPrintable(ui.lastError()));
        // Each year entry is waited for before it is clicked, as the entries show only once the
        // toggle has switched to the year list.
        QVERIFY2(ui.waitForVisible(QStringLiteral("datePickerYear_2027")), qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("datePickerYear_2027")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("datePickerMonth"), "text", QStringLiteral("June 2027")),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("datePickerYearToggle")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible(QStringLiteral("datePickerYear_2026")), qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("datePickerYear_2026")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty(QStringLiteral("datePickerMonth"), "text", QStringLiteral("December 2026")),
                 qPrintable(ui.lastError()));
        // The driver reports the click as done, but the day lies before the first date and is not
        // chosen; the date checked at the end is the later one clicked next.
        QVERIFY2(ui.click(QStringLiteral("datePickerDay_2")), qPrintable(ui.lastError()));  // outside: ignored
        QVERIFY2(ui.click(QStringLiteral("datePickerDay_24")), qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("datePickerOk")), qPrintable(ui.lastError()));
        // onAccepted writes chosenDate only when OK is taken, so an invalid value means the dialog
        // has not accepted yet.
        QVERIFY2(ui.waitUntil([&] { return root_->property("chosenDate").isValid(); }, QStringLiteral("a date")),
                 qPrintable(ui.lastError()));
        QCOMPARE(root_->property("chosenDate").toDate(), QDate(2026, 12, 24));
    }

    void timePickerChoosesHourThenMinute() {
        UiDriver ui(window_);
        QMetaObject::invokeMethod(root_, "openTime");
        // Points on the dial are taken once the dialog has finished growing in.
        QVERIFY2(ui.waitForProperty(QStringLiteral("timePicker"), "opened", true), qPrintable(ui.lastError()));
        // Points below are taken relative to the dial's centre and then mapped into the scene.
        QQuickItem* dial = ui.findItem(QStringLiteral("timePickerDial"));
        // Three o'clock on the inner ring is 15; then three o'clock on the outer ring is minute 15.
        const QPointF inner = dial->mapToScene(QPointF(dial->width() / 2 + 65, dial->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, inner.toPoint());
        const QPointF outer = dial->mapToScene(QPointF(dial->width() / 2 + 104, dial->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, outer.toPoint());
        // Typing replaces the minute; the dial afterwards still shows in the box.
        QVERIFY2(ui.click(QStringLiteral("timePickerMinute")), qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText(QStringLiteral("timePickerMinuteInput"), QStringLiteral("42")),
                 qPrintable(ui.lastError()));
        // Clicking the outer ring again after typing must put the dial's minute back into the box,
        // replacing the typed one.
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, outer.toPoint());
        QVERIFY2(ui.waitForProperty(QStringLiteral("timePickerMinuteInput"), "text", QStringLiteral("15")),
                 qPrintable(ui.lastError()));
        // The minute is typed once more, so the value accepted is the typed one.
        QVERIFY2(ui.typeText(QStringLiteral("timePickerMinuteInput"), QStringLiteral("42")),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("timePickerOk")), qPrintable(ui.lastError()));
        QVERIFY2(
            ui.waitUntil([&] { return !root_->property("chosenTime").toString().isEmpty(); }, QStringLiteral("a time")),
            qPrintable(ui.lastError()));
        // chosenTime joins hour and minute with a colon and no zero padding, so hour 15 from the
        // inner ring and typed minute 42 give "15:42".
        QCOMPARE(root_->property("chosenTime").toString(), QStringLiteral("15:42"));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
