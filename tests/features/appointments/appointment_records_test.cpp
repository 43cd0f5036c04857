/*
 * Checks the appointment domain rules without any UI: reading a stored document into an
 * Appointment, status words and allowed next statuses, parsing "H:MM" texts into minutes, building
 * a day's slots from working hours, slot config, taken counts and the lead-time cut-off, and
 * turning days and labels into local date-times across clock changes. Two scope helpers fix the
 * process time zone or the app clock for one test and restore them when it ends. init pins the
 * clock to a day weeks before kMonday, so slot tests see no lead-time cut-off unless a row sets
 * its own now. Slot tests feed countTakenSlots' result straight into computeDaySlots.
 */
#include "core/utils/clock.h"
#include "core/utils/field_reader.h"
#include "features/appointments/domain/appointment.h"
#include "features/appointments/domain/day_slots.h"

#include <QTest>

#include <ctime>

using namespace velmorant;

namespace {

// Sets the process time zone for one test and restores the one before.
class ZoneScope {
public:
    // Records both the old TZ value and whether TZ was set at all, so the destructor can tell an
    // unset variable from an empty one. tzset makes the C library reread TZ, so local-time
    // conversions use the new zone.
    explicit ZoneScope(const QByteArray& zone)
        : previous_(qgetenv("TZ")), hadPrevious_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Unsets TZ when it was unset before rather than setting it empty, since an empty TZ is read
    // as a zone of its own. tzset again so later tests convert with the restored zone.
    ~ZoneScope() {
        if (hadPrevious_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray previous_;
    bool hadPrevious_;
};

// Sets the app's clock for one test.
class ClockScope {
public:
    // Every call to the clock returns the same captured instant. Within a test this replaces the
    // fixed clock set by init, and the destructor clears the override again.
    explicit ClockScope(const QDateTime& now) {
        Clock::setForTesting([now] { return now; });
    }
    ~ClockScope() { Clock::setForTesting({}); }
};

// Builds a dealership open only on the given weekday key. The defaults give 30-minute slots, two
// bookings per slot and two hours of lead time, which the lead-time rows rely on.
Dealership dealershipWith(const QString& weekday, QList<TimeRange> ranges, qint64 slotMinutes = 30, qint64 capacity = 2,
                          qint64 leadHours = 2) {
    Dealership d;
    d.id = QStringLiteral("d1");
    d.workingHours.insert(weekday, std::move(ranges));
    d.slotConfig.slotMinutes = slotMinutes;
    d.slotConfig.capacityPerSlot = capacity;
    d.slotConfig.leadTimeHours = leadHours;
    return d;
}

// Keeps the computed order of the slots. With availableOnly set, full and too-soon slots are
// dropped, so the full list and the available list can be compared separately.
QStringList labels(const QList<Slot>& daySlots, bool availableOnly = false) {
    QStringList out;
    for (const Slot& s : daySlots) {
        if (!availableOnly || s.available) out << s.label;
    }
    return out;
}

// Only the slot key and status are set. The default of confirmada makes the booking count as
// taken, as takenCounts shows.
Appointment booked(const QString& key, AppointmentStatus status = AppointmentStatus::confirmada) {
    Appointment a;
    a.slotKey = key;
    a.status = status;
    return a;
}

// Slot tests build their dealership with "mon", which must match this day's weekday key or
// computeDaySlots returns nothing.
const QDate kMonday(2027, 3, 1);  // a Monday

}  // namespace

class AppointmentRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Noon on a day before kMonday, so kMonday is never today and its slots are not cut by the
    // lead time.
    void init() {
        Clock::setForTesting([] { return QDateTime(QDate(2027, 2, 20), QTime(12, 0)); });
    }
    void cleanup() { Clock::setForTesting({}); }

    // A full document: the snake_case status word maps to enTaller, explicit nulls become nullopt,
    // and text is kept exactly as stored.
    void readsADocument() {
        const QDateTime at = QDateTime::fromString("2027-03-05T09:30:00Z", Qt::ISODate);
        const Appointment a = Appointment::fromDoc("a1", QVariantMap{{"dealershipId", "d1"},
                                                                     {"vehicleId", "v1"},
                                                                     {"status", "en_taller"},
                                                                     {"requestedStart", at},
                                                                     {"confirmedStart", QVariant::fromValue(nullptr)},
                                                                     {"slotKey", "2027-03-05T09:30"},
                                                                     {"ownerName", "  Ana "},
                                                                     {"notes", QVariant::fromValue(nullptr)},
                                                                     {"remindersSent", QVariantMap{{"h24", true}}}});
        QCOMPARE(a.status, AppointmentStatus::enTaller);
        QCOMPARE(a.requestedStart, at);
        // The ISO text carried a Z, yet the read start is in local time; the previous comparison
        // shows the instant itself is unchanged.
        QCOMPARE(a.requestedStart.timeSpec(), Qt::LocalTime);
        QCOMPARE(a.confirmedStart, std::nullopt);
        QCOMPARE(a.ownerName, std::optional<QString>("  Ana "));  // never trimmed
        QCOMPARE(a.notes, std::nullopt);
        // With no confirmed start, shownStart falls back to the requested one.
        QCOMPARE(a.shownStart(), at);

        // A missing document gives the defaults: solicitada, a requested start at epoch zero and
        // empty strings. The result equals a default Appointment carrying only the id, and its
        // hash matches.
        const Appointment empty = Appointment::fromDoc("a2", std::nullopt);
        QCOMPARE(empty.status, AppointmentStatus::solicitada);
        QCOMPARE(empty.requestedStart.toMSecsSinceEpoch(), qint64{0});
        QCOMPARE(empty.dealershipId, "");
        Appointment expected;
        expected.id = "a2";
        QCOMPARE(empty, expected);
        QCOMPARE(qHash(empty), qHash(expected));
        // The text form begins with id, dealershipId, vehicleId and status in that order, with
        // empty values left blank.
        QVERIFY(empty.toString().startsWith("Appointment(id: a2, dealershipId: , vehicleId: , status: "));
    }

    // Status words are matched exactly against the stored snake_case forms. A missing field, the
    // enum's camelCase name and a capitalised word all fall back to solicitada instead of failing.
    void statusWords_data() {
        QTest::addColumn<QVariant>("word");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << QVariant() << int(AppointmentStatus::solicitada);
        QTest::newRow("confirmada") << QVariant("confirmada") << int(AppointmentStatus::confirmada);
        QTest::newRow("en_taller") << QVariant("en_taller") << int(AppointmentStatus::enTaller);
        QTest::newRow("enTaller is not a stored word") << QVariant("enTaller") << int(AppointmentStatus::solicitada);
        QTest::newRow("capitalised") << QVariant("Cancelada") << int(AppointmentStatus::solicitada);
        QTest::newRow("entregada") << QVariant("entregada") << int(AppointmentStatus::entregada);
    }
    void statusWords() {
        QFETCH(QVariant, word);
        QFETCH(int, status);
        QVariantMap data;
        // For the missing row the key is left out of the map entirely.
        if (word.isValid()) data.insert("status", word);
        QCOMPARE(int(Appointment::fromDoc("a", data).status), status);
    }

    // Unlike an unknown status word, a value of the wrong kind throws DocumentTypeError. That
    // covers text where a date-time is expected and a number where text is expected.
    void wrongKindsFail_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("text as a start") << QVariantMap{{"requestedStart", "tomorrow"}};
        QTest::newRow("number as a slot key") << QVariantMap{{"slotKey", 930}};
        QTest::newRow("number as the status") << QVariantMap{{"status", 1}};
        QTest::newRow("text as confirmed start") << QVariantMap{{"confirmedStart", "2027-03-05"}};
    }
    void wrongKindsFail() {
        QFETCH(QVariantMap, data);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, Appointment::fromDoc("a", data));
    }

    // Each non-final status listed here offers every other status in enum order, leaving itself
    // out. entregada and cancelada offer nothing.
    void nextOptions_data() {
        using S = AppointmentStatus;
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("options");
        QTest::newRow("solicitada") << int(S::solicitada)
                                    << QList<int>{int(S::confirmada), int(S::enTaller), int(S::lista),
                                                  int(S::entregada), int(S::cancelada)};
        QTest::newRow("confirmada") << int(S::confirmada)
                                    << QList<int>{int(S::solicitada), int(S::enTaller), int(S::lista),
                                                  int(S::entregada), int(S::cancelada)};
        QTest::newRow("lista") << int(S::lista)
                               << QList<int>{int(S::solicitada), int(S::confirmada), int(S::enTaller),
                                             int(S::entregada), int(S::cancelada)};
        QTest::newRow("entregada is final") << int(S::entregada) << QList<int>{};
        QTest::newRow("cancelada is final") << int(S::cancelada) << QList<int>{};
    }
    void nextOptions() {
        QFETCH(int, from);
        QFETCH(QList<int>, options);
        QList<int> got;
        for (AppointmentStatus s : appointmentStatusNextOptions(AppointmentStatus(from))) got << int(s);
        QCOMPARE(got, options);
    }

    // toMinutes needs exactly two colon-separated parts and returns hours*60+minutes, so "9:05"
    // gives 9*60+5 = 545. Hours are not capped, so "25:00" gives 1500. A third part, no colon,
    // letters, an empty part or a leading space give no value.
    void minutesAndDayKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minutes");  // -1: none
        QTest::newRow("9:05") << "9:05" << qint64{545};
        QTest::newRow("09:00") << "09:00" << qint64{540};
        QTest::newRow("25:00 has no range check") << "25:00" << qint64{1500};
        QTest::newRow("three parts") << "09:00:00" << qint64{-1};
        QTest::newRow("one part") << "0900" << qint64{-1};
        QTest::newRow("letters") << "nine:00" << qint64{-1};
        QTest::newRow("empty minutes") << "09:" << qint64{-1};
        QTest::newRow("blank") << " 9:00" << qint64{-1};
    }
    void minutesAndDayKeys() {
        QFETCH(QString, text);
        QFETCH(qint64, minutes);
        // value_or(-1) lets the no-value rows compare against -1.
        QCOMPARE(toMinutes(text).value_or(-1), minutes);
    }

    // Weekday keys are lower-case three-letter English names. Dates are zero-padded ISO text, with
    // four year digits even below year 1000.
    void weekdayAndDateTexts() {
        QCOMPARE(weekdayKeyOf(QDate(2027, 3, 7)), "sun");
        QCOMPARE(weekdayKeyOf(QDate(2027, 3, 6)), "sat");
        QCOMPARE(weekdayKeyOf(kMonday), "mon");
        QCOMPARE(dateISOOf(QDate(2027, 3, 5)), "2027-03-05");
        QCOMPARE(dateISOOf(QDate(812, 1, 9)), "0812-01-09");
    }

    // Slots start at each range's start and step by slotMinutes, and a slot is kept only if it
    // ends by the range's end. For example, 09:00–10:45 in 30-minute steps gives 09:00, 09:30 and
    // 10:00, because 10:30 would end at 11:00. Ranges are used in stored order without sorting,
    // and an unparsable range is skipped. A slot is available while its taken count is below
    // capacity.
    void daySlots_data() {
        QTest::addColumn<QList<TimeRange>>("ranges");
        QTest::addColumn<qint64>("slotMinutes");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QStringList>("taken");  // labels of kMonday, one appointment each
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("available");
        const QStringList morning{"09:00", "09:30", "10:00", "10:30", "11:00", "11:30"};
        QTest::newRow("one range") << QList<TimeRange>{{"09:00", "12:00"}} << qint64{30} << qint64{2} << QStringList{}
                                   << morning << morning;
        QTest::newRow("a slot ending after the range is not offered")
            << QList<TimeRange>{{"09:00", "10:45"}} << qint64{30} << qint64{2} << QStringList{}
            << QStringList{"09:00", "09:30", "10:00"} << QStringList{"09:00", "09:30", "10:00"};
        QTest::newRow("range shorter than a slot") << QList<TimeRange>{{"09:00", "09:20"}} << qint64{30} << qint64{2}
                                                   << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("two ranges in stored order")
            << QList<TimeRange>{{"15:00", "17:00"}, {"09:00", "13:00"}} << qint64{60} << qint64{2} << QStringList{}
            << QStringList{"15:00", "16:00", "09:00", "10:00", "11:00", "12:00"}
            << QStringList{"15:00", "16:00", "09:00", "10:00", "11:00", "12:00"};
        QTest::newRow("unparsable range skipped")
            << QList<TimeRange>{{"9h", "12:00"}, {"14:00", "15:00"}} << qint64{30} << qint64{2} << QStringList{}
            << QStringList{"14:00", "14:30"} << QStringList{"14:00", "14:30"};
        // "25:00" parses to 1500 minutes, so labels run past 24:00 instead of wrapping to 00:00.
        QTest::newRow("25:00 gives 24:xx slots")
            << QList<TimeRange>{{"23:00", "25:00"}} << qint64{30} << qint64{2} << QStringList{}
            << QStringList{"23:00", "23:30", "24:00", "24:30"} << QStringList{"23:00", "23:30", "24:00", "24:30"};
        // 09:00 is taken twice and reaches capacity 2. 09:30 is taken once and stays available.
        QTest::newRow("capacity 2: twice taken is full")
            << QList<TimeRange>{{"09:00", "10:00"}} << qint64{30} << qint64{2} << QStringList{"09:00", "09:00", "09:30"}
            << QStringList{"09:00", "09:30"} << QStringList{"09:30"};
        // Each overlapping range emits its own 09:30. Both share that key's count of one against
        // capacity 1, so both are full.
        QTest::newRow("overlapping ranges measure the same count")
            << QList<TimeRange>{{"09:00", "10:00"}, {"09:30", "10:00"}} << qint64{30} << qint64{1}
            << QStringList{"09:30"} << QStringList{"09:00", "09:30", "09:30"} << QStringList{"09:00"};
        // With capacity 0, a count of 0 is never below capacity, so every slot is listed but none
        // is available.
        QTest::newRow("capacity 0: all full") << QList<TimeRange>{{"09:00", "10:00"}} << qint64{30} << qint64{0}
                                              << QStringList{} << QStringList{"09:00", "09:30"} << QStringList{};
        // A slot length of zero or less yields no slots at all.
        QTest::newRow("slot length 0: none") << QList<TimeRange>{{"09:00", "10:00"}} << qint64{0} << qint64{2}
                                             << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("negative slot length: none") << QList<TimeRange>{{"09:00", "10:00"}} << qint64{-30} << qint64{2}
                                                    << QStringList{} << QStringList{} << QStringList{};
    }
    void daySlots() {
        QFETCH(QList<TimeRange>, ranges);
        QFETCH(qint64, slotMinutes);
        QFETCH(qint64, capacity);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, all);
        QFETCH(QStringList, available);
        QList<Appointment> appointments;
        // Each label becomes a confirmed booking keyed by kMonday's ISO date, "T" and the label.
        // Slots carry the same key form, as the last check confirms.
        for (const QString& label : taken) appointments << booked("2027-03-01T" + label);
        const QList<Slot> got = computeDaySlots(kMonday, dealershipWith("mon", ranges, slotMinutes, capacity),
                                                countTakenSlots(appointments));
        QCOMPARE(labels(got), all);
        QCOMPARE(labels(got, true), available);
        for (const Slot& slot : got) QCOMPARE(slot.key, "2027-03-01T" + slot.label);
    }

    // A weekday missing from workingHours and a weekday with an empty range list both give no
    // slots.
    void closedDaysHaveNoSlots() {
        QVERIFY(computeDaySlots(kMonday, dealershipWith("tue", {{"09:00", "12:00"}}), {}).isEmpty());
        QVERIFY(computeDaySlots(kMonday, dealershipWith("mon", {}), {}).isEmpty());
    }

    // An end far beyond the day is bounded. With 1-minute slots the list stops at 2*24*60 = 2880
    // slots, two days' worth.
    void absurdHoursEnd() {
        const auto got = computeDaySlots(kMonday, dealershipWith("mon", {{"0:00", "999999999:00"}}, 1), {});
        QCOMPARE(got.size(), qsizetype{2 * 24 * 60});
    }

    // Today's slots before now plus the lead time are too soon; other days have no cut-off.
    void leadTimeCutoff_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("slotMinutes");
        QTest::addColumn<QString>("firstAvailable");  // "" when none
        // 10:15 plus 2 h is 12:15. Counting from 00:30 in 30-minute steps, the first start not
        // before 12:15 is 12:30, while 15-minute steps land on 12:15 exactly.
        QTest::newRow("10:15 + 2 h, 30 min slots") << QDateTime(kMonday, QTime(10, 15)) << qint64{30} << "12:30";
        QTest::newRow("10:15 + 2 h, 15 min slots") << QDateTime(kMonday, QTime(10, 15)) << qint64{15} << "12:15";
        // 10:30:59 counts as 10:30, so 12:30 itself stays allowed.
        QTest::newRow("seconds are ignored") << QDateTime(kMonday, QTime(10, 30, 59)) << qint64{30} << "12:30";
        // The cut-off is 01:00 on the next day, past the 14:00 range end. The list is empty, and
        // value(0) gives an empty string.
        QTest::newRow("23:00 + 2 h: nothing today") << QDateTime(kMonday, QTime(23, 0)) << qint64{30} << "";
        // When now is on another day, earlier or later, every slot from 00:30 is offered, so past
        // days get no cut-off either.
        QTest::newRow("the day before: no cut-off")
            << QDateTime(kMonday.addDays(-1), QTime(23, 0)) << qint64{30} << "00:30";
        QTest::newRow("a past day: capacity only")
            << QDateTime(kMonday.addDays(3), QTime(9, 0)) << qint64{30} << "00:30";
    }
    void leadTimeCutoff() {
        QFETCH(QDateTime, now);
        QFETCH(qint64, slotMinutes);
        QFETCH(QString, firstAvailable);
        // Overrides init's clock for this row only.
        ClockScope clock(now);
        const QStringList available =
            labels(computeDaySlots(kMonday, dealershipWith("mon", {{"00:30", "14:00"}}, slotMinutes), {}), true);
        QCOMPARE(available.value(0), firstAvailable);
    }

    // Confirmada, solicitada and entregada bookings count toward a key and cancelada does not. The
    // default appointment, with its empty key, adds no entry, which leaves two keys.
    void takenCounts() {
        const QList<Appointment> appointments{booked("k1"), booked("k1", AppointmentStatus::cancelada),
                                              booked("k1", AppointmentStatus::solicitada),
                                              booked("k2", AppointmentStatus::entregada), Appointment{}};
        const TakenCounts taken = countTakenSlots(appointments);
        QCOMPARE(taken.value("k1"), 2);
        QCOMPARE(taken.value("k2"), 1);
        QCOMPARE(taken.size(), qsizetype{2});
    }

    // A day runs from its first instant to the next day's, also when the clocks change.
    void dayWindows_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("start");  // local wall time
        QTest::addColumn<qint64>("hours");
        // In Madrid the spring change day lasts 23 hours and the autumn one 25. In Santiago the
        // change skips local midnight, so that day starts at 01:00.
        QTest::newRow("Madrid, spring forward")
            << QByteArray("Europe/Madrid") << QDate(2027, 3, 28) << "00:00" << qint64{23};
        QTest::newRow("Madrid, fall back")
            << QByteArray("Europe/Madrid") << QDate(2027, 10, 31) << "00:00" << qint64{25};
        QTest::newRow("Madrid, plain day") << QByteArray("Europe/Madrid") << QDate(2027, 3, 5) << "00:00" << qint64{24};
        QTest::newRow("Santiago, midnight skipped")
            << QByteArray("America/Santiago") << QDate(2026, 9, 6) << "01:00" << qint64{23};
    }
    void dayWindows() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, start);
        QFETCH(qint64, hours);
        // The zone must be set before dayWindow runs, so its local conversions use it.
        ZoneScope scope(zone);
        const DayWindow window = dayWindow(day);
        QCOMPARE(window.start.date(), day);
        QCOMPARE(window.start.time().toString("HH:mm"), start);
        QCOMPARE(window.end.date(), day.addDays(1));
        QCOMPARE(window.end.time().toString("HH:mm"), "00:00");
        // secsTo counts real elapsed seconds, so the result shows the missing or extra hour
        // instead of a flat 24.
        QCOMPARE(window.start.secsTo(window.end), hours * 3600);
    }

    // A start is the wall-clock time of its label on the slot's day.
    void slotStarts_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("local");  // "yyyy-MM-dd HH:mm" read back, "" for invalid
        QTest::newRow("09:00 on the short day") << QByteArray("Europe/Madrid") << QDate(2027, 3, 28) << "09:00"
                                                << "2027-03-28 09:00";
        QTest::newRow("09:00 on the long day") << QByteArray("Europe/Madrid") << QDate(2027, 10, 31) << "09:00"
                                               << "2027-10-31 09:00";
        // A label inside the skipped hour moves forward by the gap, so 02:30 becomes 03:30.
        QTest::newRow("skipped 02:30 moves to 03:30") << QByteArray("Europe/Madrid") << QDate(2027, 3, 28) << "02:30"
                                                      << "2027-03-28 03:30";
        // Labels from 24:00 on carry into the next day.
        QTest::newRow("24:30 is the next day's 00:30") << QByteArray("Europe/Madrid") << QDate(2027, 3, 5) << "24:30"
                                                       << "2027-03-06 00:30";
        QTest::newRow("24:00 is the next day's midnight") << QByteArray("Europe/Madrid") << QDate(2027, 3, 5) << "24:00"
                                                          << "2027-03-06 00:00";
        QTest::newRow("skipped midnight in Santiago") << QByteArray("America/Santiago") << QDate(2026, 9, 6) << "00:30"
                                                      << "2026-09-06 01:30";
        // An unparsable label gives an invalid date-time, which the check reads as an empty
        // string.
        QTest::newRow("not a label") << QByteArray("Europe/Madrid") << QDate(2027, 3, 5) << "9h"
                                     << "";
    }
    void slotStarts() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QFETCH(QString, local);
        ZoneScope scope(zone);
        const QDateTime start = slotStart(day, label);
        QCOMPARE(start.isValid() ? start.toLocalTime().toString("yyyy-MM-dd HH:mm") : QString(), local);
        if (start.isValid()) {
            // Stored as an instant and read back, the wall time is the same.
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(start.toMSecsSinceEpoch()).toString("yyyy-MM-dd HH:mm"), local);
        }
    }
};

// Runs without a GUI application; nothing in these tests needs widgets or windows.
QTEST_GUILESS_MAIN(AppointmentRecordsTest)
#include "appointment_records_test.moc"
