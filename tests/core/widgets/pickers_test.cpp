/*
 * Drives the date picker model and the time picker model directly, with no window. The date tests
 * set a first and last date around an initial date, then check clamping, selection, month steps,
 * year jumps and the six-week grid. The time tests check that a dial point maps back to its value,
 * that a released pick moves from hours to minutes, and that typed or set values outside the day
 * are refused. The US English default locale, set once before any model exists, fixes the weekday
 * order and the month title these asserts compare against.
 */
#include "core/widgets/date_picker_model.h"
#include "core/widgets/time_picker_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmorant;

namespace {

QDate d(int year, int month, int day) { return QDate(year, month, day); }

// The cells of the shown month, by day number.
QVariantMap cellOf(const DatePickerModel& model, int day) {
    for (const QVariant& cell : model.cells()) {
        const QVariantMap map = cell.toMap();
        // Only cells flagged inMonth count. The December 2026 grid opens on 29 November, so
        // without the flag a lookup of day 29 or 30 could return November's cell.
        if (map.value(QStringLiteral("inMonth")).toBool() && map.value(QStringLiteral("day")).toInt() == day)
            return map;
    }
    // With no match the map is empty, so value() reads as false or 0 and the compare fails rather
    // than crashing.
    return {};
}

}  // namespace

class PickersTest : public QObject {
    Q_OBJECT

private slots:
    // The Sunday-first grid, the "S" initial and the "December 2026" title checked below all
    // depend on this default being set before any model is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void initialDateIsClampedIntoTheRange_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("inside") << d(2026, 12, 14) << d(2026, 12, 14);
        // Both ends are inclusive. A date before the first becomes the first date and one after
        // the last becomes the last, while either end itself is kept as given.
        QTest::newRow("before the first date") << d(2026, 1, 1) << d(2026, 12, 3);
        QTest::newRow("the first date") << d(2026, 12, 3) << d(2026, 12, 3);
        QTest::newRow("after the last date") << d(2030, 5, 5) << d(2027, 6, 30);
        QTest::newRow("the last date") << d(2027, 6, 30) << d(2027, 6, 30);
    }
    void initialDateIsClampedIntoTheRange() {
        QFETCH(QDate, initial);
        QFETCH(QDate, expected);
        DatePickerModel model;
        model.setFirstDate(d(2026, 12, 3));
        model.setLastDate(d(2027, 6, 30));
        model.setInitialDate(initial);
        QCOMPARE(model.selectedDate(), expected);
        // The shown year and month follow the clamped selection, not the date that was passed in.
        QCOMPARE(model.year(), expected.year());
        QCOMPARE(model.month(), expected.month());
    }

    // Clamping is applied again when the range changes, so setter order does not matter: 2
    // February 2020 becomes 3 December 2026 once the first date arrives.
    void rangeSetAfterTheInitialDateStillClampsIt() {
        DatePickerModel model;
        model.setInitialDate(d(2020, 2, 2));
        model.setFirstDate(d(2026, 12, 3));
        QCOMPARE(model.selectedDate(), d(2026, 12, 3));
    }

    // When the last date is before the first, the range shrinks to the first date alone. The
    // initial 20 December clamps to 3 December, and 4 December is not selectable.
    void aLastDateBeforeTheFirstLeavesOnlyTheFirst() {
        DatePickerModel model;
        model.setFirstDate(d(2026, 12, 3));
        model.setLastDate(d(2026, 11, 1));
        model.setInitialDate(d(2026, 12, 20));
        QCOMPARE(model.selectedDate(), d(2026, 12, 3));
        QVERIFY(model.isSelectable(d(2026, 12, 3)));
        QVERIFY(!model.isSelectable(d(2026, 12, 4)));
    }

    void onlyDatesInRangeCanBeChosen() {
        DatePickerModel model;
        model.setFirstDate(d(2026, 12, 3));
        model.setLastDate(d(2027, 6, 30));
        model.setInitialDate(d(2026, 12, 14));
        // The spy is created after setup, so only the select() calls below are counted.
        QSignalSpy changed(&model, &DatePickerModel::selectedDateChanged);
        // A day before the first date and an invalid QDate are both refused silently, with no
        // change signal.
        model.select(d(2026, 12, 2));
        model.select(QDate());
        QCOMPARE(changed.count(), 0);
        // Day 2 is out of range and disabled, day 3 is the first date and enabled, and 14 is still
        // selected from setInitialDate.
        QCOMPARE(cellOf(model, 2).value(QStringLiteral("enabled")).toBool(), false);
        QCOMPARE(cellOf(model, 3).value(QStringLiteral("enabled")).toBool(), true);
        QCOMPARE(cellOf(model, 14).value(QStringLiteral("selected")).toBool(), true);
        model.select(d(2026, 12, 20));
        QCOMPARE(model.selectedDate(), d(2026, 12, 20));
        QCOMPARE(cellOf(model, 20).value(QStringLiteral("selected")).toBool(), true);
    }

    void monthsStopAtTheEndsOfTheRange() {
        DatePickerModel model;
        model.setFirstDate(d(2026, 12, 3));
        model.setLastDate(d(2027, 2, 10));
        model.setInitialDate(d(2026, 12, 14));
        QVERIFY(!model.canGoBack());
        // From the range's first month, previousMonth is a no-op and December stays shown.
        model.previousMonth();
        QCOMPARE(model.month(), 12);
        model.nextMonth();
        model.nextMonth();
        QCOMPARE(model.month(), 2);
        QCOMPARE(model.year(), 2027);
        QVERIFY(!model.canGoForward());
        // The range 3 December 2026 to 10 February 2027 covers three months, so a third nextMonth
        // is refused.
        model.nextMonth();
        QCOMPARE(model.month(), 2);
    }

    void jumpingToAYearKeepsTheMonthInsideTheRange() {
        DatePickerModel model;
        model.setFirstDate(d(2019, 3, 10));
        model.setLastDate(d(2027, 6, 30));
        model.setInitialDate(d(2026, 12, 14));
        // The year list holds every year from the first date's to the last date's, inclusive: 2019
        // through 2027 gives nine entries.
        QCOMPARE(model.years().size(), 9);
        QCOMPARE(model.years().first(), 2019);
        // The shown month (December) is kept when it lies inside the range for the new year.
        model.showYear(2021);
        QCOMPARE(model.year(), 2021);
        QCOMPARE(model.month(), 12);
        model.showYear(2027);  // December 2027 is past the last date
        QCOMPARE(model.year(), 2027);
        // The month is pulled back to June, the last date's month.
        QCOMPARE(model.month(), 6);
        model.previousMonth();
        model.previousMonth();
        model.previousMonth();  // March
        model.showYear(2019);
        // March 2019 holds the first date (10 March), so March is kept.
        QCOMPARE(model.month(), 3);
        model.previousMonth();
        model.previousMonth();  // January
        // Both steps back from March 2019 are refused, because nothing before the first date's
        // month can be shown.
        QCOMPARE(model.month(), 3);
        QCOMPARE(model.selectedDate(), d(2026, 12, 14));  // jumping chooses nothing
    }

    // Six weeks from the locale's first weekday (Sunday in the United States).
    void gridStartsOnTheLocalesFirstWeekday() {
        DatePickerModel model;
        model.setInitialDate(d(2026, 12, 14));
        const QVariantList cells = model.cells();
        // 1 December 2026 is a Tuesday, so the grid starts on the Sunday before it, 29 November,
        // and fills 6 × 7 = 42 cells.
        QCOMPARE(cells.size(), 42);
        QCOMPARE(cells.first().toMap().value(QStringLiteral("date")).toDate(), d(2026, 11, 29));
        QCOMPARE(model.weekdayInitials().first(), QStringLiteral("S"));
        QCOMPARE(model.monthTitle(), QStringLiteral("December 2026"));
    }

    void dialPointsAndValuesAgree_data() {
        QTest::addColumn<bool>("hours");
        QTest::addColumn<int>("value");
        // Hours 0–11 lie on the outer ring and 12–23 on the inner one. The minute rows cover both
        // ends of 0–59.
        QTest::newRow("hour 0") << true << 0;
        QTest::newRow("hour 3") << true << 3;
        QTest::newRow("hour 11") << true << 11;
        QTest::newRow("hour 12 (inner)") << true << 12;
        QTest::newRow("hour 18 (inner)") << true << 18;
        QTest::newRow("hour 23 (inner)") << true << 23;
        QTest::newRow("minute 0") << false << 0;
        QTest::newRow("minute 7") << false << 7;
        QTest::newRow("minute 45") << false << 45;
        QTest::newRow("minute 59") << false << 59;
    }
    void dialPointsAndValuesAgree() {
        QFETCH(bool, hours);
        QFETCH(int, value);
        TimePickerModel model;
        model.setChoosingHour(hours);
        // Radius 100 is used both ways: the point dialPoint gives must read back through valueAt
        // as the same value.
        const QPointF at = model.dialPoint(value, 100);
        QCOMPARE(model.valueAt(at.x(), at.y(), 100), value);
    }

    void pickingAnHourMovesOnToTheMinutes() {
        TimePickerModel model;
        model.pick(0, 100, 100, false);  // straight down on the outer ring
        // A pick without release updates the hour but stays on the hour dial.
        QCOMPARE(model.hour(), 6);
        QVERIFY(model.choosingHour());
        model.pick(0, 62, 100, true);  // straight down on the inner ring, released
        // At 62 of radius 100 the point is on the inner ring, so straight down gives 6 + 12 = 18.
        // The release flag moves the model on to minutes.
        QCOMPARE(model.hour(), 18);
        QVERIFY(!model.choosingHour());
        model.pick(-100, 0, 100, true);  // nine o'clock is minute 45
        QCOMPARE(model.minute(), 45);
        QCOMPARE(model.hourText() + QLatin1Char(':') + model.minuteText(), QStringLiteral("18:45"));
    }

    void typedTimesAreTakenOnlyWithinTheDay_data() {
        QTest::addColumn<bool>("hour");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");  // -1: refused, the value stays 7
        QTest::newRow("hour 9") << true << QStringLiteral("9") << 9;
        QTest::newRow("hour 09") << true << QStringLiteral("09") << 9;
        QTest::newRow("hour 23") << true << QStringLiteral("23") << 23;
        QTest::newRow("hour 24") << true << QStringLiteral("24") << -1;
        QTest::newRow("hour empty") << true << QString() << -1;
        QTest::newRow("hour sign") << true << QStringLiteral("-1") << -1;
        QTest::newRow("minute 59") << false << QStringLiteral("59") << 59;
        QTest::newRow("minute 60") << false << QStringLiteral("60") << -1;
        // Three digits are refused even though the number, 5, is in range.
        QTest::newRow("minute three digits") << false << QStringLiteral("005") << -1;
        QTest::newRow("minute letters") << false << QStringLiteral("1a") << -1;
    }
    void typedTimesAreTakenOnlyWithinTheDay() {
        QFETCH(bool, hour);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        TimePickerModel model;
        // Both values start at 7, so a refused entry shows as no change rather than as a default
        // 0.
        model.setHour(7);
        model.setMinute(7);
        // The return value reports whether the text was taken. The asserts check both that flag
        // and the resulting hour or minute.
        const bool accepted = hour ? model.enterHour(typed) : model.enterMinute(typed);
        QCOMPARE(accepted, expected >= 0);
        QCOMPARE(hour ? model.hour() : model.minute(), expected >= 0 ? expected : 7);
    }

    void timeOutsideTheDayIsIgnored() {
        TimePickerModel model;
        model.setHour(9);
        model.setMinute(5);
        // Out-of-range setters are ignored rather than clamped: 24, -1 and 60 leave the 9 and 5
        // that were set.
        model.setHour(24);
        model.setHour(-1);
        model.setMinute(60);
        QCOMPARE(model.hour(), 9);
        QCOMPARE(model.minute(), 5);
        // Both texts are zero-padded to two digits.
        QCOMPARE(model.hourText(), QStringLiteral("09"));
        QCOMPARE(model.minuteText(), QStringLiteral("05"));
    }
};

// The models need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(PickersTest)
#include "pickers_test.moc"
