#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>
#include <velmorant/records/working_hours.h>

namespace velmorant {

// One opening range of a weekday, "HH:mm" to "HH:mm" as the app writes it (read unchanged).
struct TimeRange {
    QString start;
    QString end;

    // None when start or end is missing.
    static std::optional<TimeRange> fromMap(const QVariantMap& map);
    QVariantMap toMap() const { return {{"start", start}, {"end", end}}; }
    QString toString() const;
    bool operator==(const TimeRange&) const = default;
};

size_t qHash(const TimeRange& range, size_t seed = 0);

// Weekday keys of opening hours, Sunday first; no other key is ever read or written.
using records::kWeekdayKeys;

using WorkingHours = QMap<QString, QList<TimeRange>>;

// Opening hours from their stored map: a day whose value is not a list is left out; list entries
// that are not maps, or lack start or end, are dropped; a day with no valid range is present and empty.
WorkingHours workingHoursFromMap(const std::optional<QVariantMap>& map);
// All seven days, each a list (empty: closed).
QVariantMap workingHoursToMap(const WorkingHours& hours);

size_t qHash(const WorkingHours& hours, size_t seed = 0);

}  // namespace velmorant
