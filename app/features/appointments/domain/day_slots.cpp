/*
 * Turns a dealership's stored opening ranges into the bookable slots of one day, and turns a
 * chosen slot label back into a local instant. computeDaySlots parses each range with toMinutes
 * and steps through it by the slot length. It marks each slot against a cutoff taken from
 * Clock::now() and against the counts built by countTakenSlots. slotStart later maps a chosen
 * label to a QDateTime through localAt, which moves wall times the clocks skip.
 */
#include "features/appointments/domain/day_slots.h"

#include "core/utils/clock.h"
#include "core/utils/stored_words.h"

#include <QTimeZone>

namespace velmorant {
namespace {

constexpr qint64 kMinutesPerDay = 24 * 60;
// Slots stop two days after the day's midnight: a range stored with absurd hours cannot make the
// computation run away.
constexpr qint64 kLastSlotMinute = 2 * kMinutesPerDay;

// Parses an optional sign and one to nine ASCII digits; nine digits keep the value under 10^9, so
// value * 10 cannot overflow. Any other character, a bare sign or an empty text gives none; "-05"
// gives -5.
std::optional<qint64> decimal(QStringView text) {
    QStringView digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

// Zero-pads to width 2, while longer values keep all their digits: 5 gives "05" and 26 stays "26".
QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The local date-time of a wall-clock time; a time inside a gap moves forward by the gap's length.
QDateTime localAt(QDate date, QTime time) {
    const QDateTime direct(date, time);
    // If the result is invalid or reads back a different date or time, the wall time does not
    // exist locally.
    if (direct.isValid() && direct.date() == date && direct.time() == time) return direct;
    // The offset in force before the gap: the same wall time a day earlier (never in the same gap).
    const QDateTime dayBefore(date.addDays(-1), time);
    const int offsetBefore = dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0;
    const QDateTime asUtc(date, time, Qt::UTC);
    // Reading the wall time as UTC and subtracting the earlier offset puts the instant past the
    // gap. Example: 02:30 on a day that jumps from 02:00 to 03:00 with offset +1h before gives
    // 01:30 UTC, which shows as 03:30 local.
    return QDateTime::fromSecsSinceEpoch(asUtc.toSecsSinceEpoch() - offsetBefore);
}

}  // namespace

// % 7 maps Qt's Monday 1 … Sunday 7 onto 1 … 6 and 0, so Sunday takes index 0.
QString weekdayKeyOf(QDate date) { return storedWordText(kWeekdayKeys[std::size_t(date.dayOfWeek() % 7)]); }

QString dateISOOf(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The text is split on every ':', so "9:30:00" has three parts and gives none. Minutes are not
// range-checked ("9:75" gives 615), and a sign passes through ("-1:30" gives -60 + 30 = -30).
std::optional<qint64> toMinutes(const QString& text) {
    const QList<QStringView> parts = QStringView(text).split(u':');
    if (parts.size() != 2) return std::nullopt;
    const auto hours = decimal(parts[0]);
    const auto minutes = decimal(parts[1]);
    if (!hours || !minutes) return std::nullopt;
    return *hours * 60 + *minutes;
}

QList<Slot> computeDaySlots(QDate day, const Dealership& dealership, const TakenCounts& taken) {
    const QList<TimeRange> ranges = dealership.rangesFor(weekdayKeyOf(day));
    if (ranges.isEmpty()) return {};
    const SlotConfig& config = dealership.slotConfig;
    // A step of zero or less would never leave the slot loop below.
    if (config.slotMinutes <= 0) return {};
    const QString dayText = dateISOOf(day);

    const QDateTime now = Clock::now();
    std::optional<qint64> cutoff;
    if (dateISOOf(now.date()) == dayText) {
        // The cutoff applies only when day is today. With now at 10:20 and a lead of 2 hours, it
        // is 740: 12:00 is too soon and 12:30 is not.
        cutoff = qint64(now.time().hour()) * 60 + now.time().minute() + config.leadTimeHours * 60;
    }

    QList<Slot> daySlots;
    for (const TimeRange& range : ranges) {
        const auto start = toMinutes(range.start);
        const auto end = toMinutes(range.end);
        if (!start || !end) continue;
        // A range that starts after kLastSlotMinute gives no slots.
        const qint64 last = std::min(*end, kLastSlotMinute);
        // A slot is listed only if it ends by last. A 09:00–10:00 range with 25-minute slots gives
        // 09:00 and 09:25; 09:50 would end at 10:15.
        for (qint64 m = *start; m + config.slotMinutes <= last; m += config.slotMinutes) {
            const qint64 minutes = ((m % 60) + 60) % 60;
            // Hours keep counting past midnight: m = 1530 gives "25:30", which slotStart reads
            // back as 01:30 on the next day.
            const QString label = twoDigits(m / 60) + u':' + twoDigits(minutes);
            const QString key = dayText + u'T' + label;
            const bool tooSoon = cutoff && m < *cutoff;
            // Counts are looked up by full key, so the same time on another day does not count. A
            // missing key counts 0, and a capacity of 0 or less makes every slot full.
            const bool full = taken.value(key, 0) >= config.capacityPerSlot;
            daySlots.append({key, label, !tooSoon && !full});
        }
    }
    return daySlots;
}

TakenCounts countTakenSlots(const QList<Appointment>& appointments) {
    TakenCounts taken;
    for (const Appointment& appointment : appointments) {
        // Appointments without a slot key, or cancelled, hold no place; repeated keys add up.
        if (!appointment.slotKey || appointment.status == AppointmentStatus::cancelada) continue;
        taken[*appointment.slotKey] += 1;
    }
    return taken;
}

QDateTime slotStart(QDate day, const QString& label) {
    const auto minutes = toMinutes(label);
    if (!minutes || *minutes < 0 || !day.isValid()) return {};
    // 1530 minutes gives day + 1 and ofDay 90, which is 01:30.
    const QDate date = day.addDays(*minutes / kMinutesPerDay);
    const qint64 ofDay = *minutes % kMinutesPerDay;
    return localAt(date, QTime(int(ofDay / 60), int(ofDay % 60)));
}

DayWindow dayWindow(QDate day) { return {day.startOfDay(), day.addDays(1).startOfDay()}; }

}  // namespace velmorant
