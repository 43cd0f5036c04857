#pragma once
// The bookable slots of one day from a dealership's opening hours and slot rules, and the local
// times they stand for. Every time here is the device's local time.

#include "features/appointments/domain/appointment.h"
#include "features/dealership/domain/dealership.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

// One bookable start of a day.
struct Slot {
    QString key;    // the day's date, "T" and the label: "2027-03-05T09:30" (stored as "slotKey")
    QString label;  // the start as "HH:mm"; 24 and more stand for the next day
    bool available = false;
};

// How many appointments occupy each slot key (every present key counts at least 1).
using TakenCounts = QHash<QString, int>;

// "sun" … "sat" for the date's weekday.
QString weekdayKeyOf(QDate date);
inline QString weekdayKeyOf(const QDateTime& value) { return weekdayKeyOf(value.date()); }
// The date as "yyyy-MM-dd", the year padded to four digits.
QString dateISOOf(QDate date);
inline QString dateISOOf(const QDateTime& value) { return dateISOOf(value.date()); }

// The minute of the day of an "HH:mm" text (two decimal integers joined by one ":"); none for any
// other text. No range check: "25:00" gives 1500.
std::optional<qint64> toMinutes(const QString& text);

// The day's slots in order: each opening range of its weekday, in stored order, cut into slots of
// the configured length that end within the range. A slot is unavailable when its key holds
// `capacityPerSlot` appointments or more, or, on today's date, when it starts before now plus the
// lead time. Ranges that do not parse are skipped; a slot length of 0 or less gives no slots.
// Reads Clock::now() once.
QList<Slot> computeDaySlots(QDate day, const Dealership& dealership, const TakenCounts& taken);

// The slot keys of the appointments that hold a place: every status but cancelada, with a key.
TakenCounts countTakenSlots(const QList<Appointment>& appointments);

// The local start of a slot label on its day: the wall-clock time of the label, where hours of 24
// and more fall on the following days; a time the clocks skip moves forward by the skipped length.
// Invalid for a label that does not parse.
QDateTime slotStart(QDate day, const QString& label);

// A local day, from its first instant to the next day's first instant (23 or 25 hours on days the
// clocks change; a skipped midnight starts the day at the first time that exists).
struct DayWindow {
    QDateTime start;
    QDateTime end;  // excluded
};
DayWindow dayWindow(QDate day);

}  // namespace velmorant
