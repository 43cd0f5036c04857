/*
 * Parses opening ranges and whole-week opening hours from stored maps, writes them back, and
 * hashes them. workingHoursFromMap uses TimeRange::fromMap for each entry of each weekday.
 * workingHoursToMap writes each range with TimeRange::toMap. Both walk only kWeekdayKeys, so the
 * read side may leave days out while the write side always emits every weekday key.
 */
#include "features/dealership/domain/time_range.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "core/utils/stored_words.h"

#include <QHash>

namespace velmorant {

std::optional<TimeRange> TimeRange::fromMap(const QVariantMap& map) {
    const FieldReader read(map, QStringLiteral("TimeRange"));
    const std::optional<QString> start = read.optionalText("start");
    const std::optional<QString> end = read.optionalText("end");
    // A range missing either end is dropped, never kept half-filled.
    if (!start || !end) return std::nullopt;
    return TimeRange{*start, *end};
}

QString TimeRange::toString() const {
    return RecordText("TimeRange").field("start", start).field("end", end).toString();
}

size_t qHash(const TimeRange& range, size_t seed) { return qHashMulti(seed, range.start, range.end); }

WorkingHours workingHoursFromMap(const std::optional<QVariantMap>& map) {
    WorkingHours hours;
    if (!map) return hours;
    for (std::string_view key : kWeekdayKeys) {
        const QVariant day = map->value(storedWordText(key));
        // A day whose value is not a list is not inserted at all, unlike a list with no valid
        // entries.
        if (day.typeId() != QMetaType::QVariantList) continue;
        QList<TimeRange> ranges;
        for (const QVariant& entry : day.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            if (auto range = TimeRange::fromMap(entry.toMap())) ranges << *range;
        }
        // The day is inserted even when ranges is empty, which records it as closed.
        hours.insert(storedWordText(key), ranges);
    }
    return hours;
}

QVariantMap workingHoursToMap(const WorkingHours& hours) {
    QVariantMap map;
    for (std::string_view key : kWeekdayKeys) {
        QVariantList ranges;
        // QMap::value returns an empty list for a missing day, so that day is written as closed.
        for (const TimeRange& range : hours.value(storedWordText(key))) ranges << range.toMap();
        map.insert(storedWordText(key), ranges);
    }
    return map;
}

size_t qHash(const WorkingHours& hours, size_t seed) {
    // QMap iterates in key order, so the hash depends on the contents, not on insertion order.
    for (auto it = hours.cbegin(); it != hours.cend(); ++it) {
        seed = qHashMulti(seed, it.key(), qHashRange(it->cbegin(), it->cend()));
    }
    return seed;
}

}  // namespace velmorant
