/*
 * Works out a vehicle's next service from its maintenance plan. computeNextService uses the
 * smallest km and month intervals of the plan and starts from the last service, else the purchase
 * date, else the creation time. It returns the due km, due date, km remaining and a label in three
 * languages, or a null value. nextServiceOf loads the plan named by the vehicle's "dealershipId"
 * and "maintenancePlanId" and hands it to computeNextService.
 */
#include "backend/next_service.h"

#include "backend/document_fields.h"

#include <velmorant/store/resource_path.h>
#include <velmorant/store/store_error.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace velmorant::server {
namespace {

using store::Map;
using store::Timestamp;
using store::Value;

const Value* field(const Map& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

std::optional<Timestamp> timestamp(const Value* value) {
    if (!value || value->kind() != Value::Kind::timestamp) return std::nullopt;
    return value->asTimestamp();
}

std::optional<std::int64_t> checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // Uses the GCC/Clang overflow builtin: a sum past the int64 range gives none instead of
    // wrapping.
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}
std::optional<std::int64_t> checkedSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return std::nullopt;
    return difference;
}

// The smallest value above 0 of `key` among the plan's intervals.
std::optional<std::int64_t> smallestInterval(const Map& plan, const char* key) {
    const Value* intervals = field(plan, "intervals");
    if (!intervals || intervals->kind() != Value::Kind::array) return std::nullopt;
    std::optional<std::int64_t> smallest;
    for (const Value& interval : intervals->asArray()) {
        // Entries that are not maps, and amounts that are missing, zero or negative, are ignored;
        // none when nothing usable remains.
        if (interval.kind() != Value::Kind::map) continue;
        const auto amount = wholeNumber(field(interval.asMap(), key));
        if (amount && *amount > 0 && (!smallest || *amount < *smallest)) smallest = amount;
    }
    return smallest;
}

// `start` plus whole calendar months in UTC, the day clamped to the target month's length and the
// time of day kept; none past the store's last instant.
std::optional<Timestamp> addMonths(Timestamp start, std::int64_t months) {
    using namespace std::chrono;
    constexpr std::int64_t microsPerDay = 86'400'000'000;
    // Callers only pass positive months, and more than 120000 (ten thousand years) is refused
    // before the int cast.
    if (months > 12 * 10'000) return std::nullopt;
    std::int64_t days = start.micros / microsPerDay;
    std::int64_t timeOfDay = start.micros % microsPerDay;
    // The split floors toward the earlier day: -1 µs becomes day -1 at 86399999999 µs, not day 0
    // at a negative time.
    if (timeOfDay < 0) {
        timeOfDay += microsPerDay;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    year_month_day due = date + std::chrono::months{static_cast<int>(months)};
    // An invalid day clamps to the month's last day: the 31st plus one month lands on the 28th or
    // 29th of February.
    if (!due.ok()) due = year_month_day{year_month_day_last{due.year(), month_day_last{due.month()}}};
    // Years past 9999 are refused, then anything past the store's last instant.
    if (int(due.year()) > 9999) return std::nullopt;
    const std::int64_t micros = std::int64_t(sys_days{due}.time_since_epoch().count()) * microsPerDay + timeOfDay;
    if (micros > store::maxTimestampMicros) return std::nullopt;
    return Timestamp{micros};
}

std::string isoDate(Timestamp at) {
    using namespace std::chrono;
    std::int64_t days = at.micros / 86'400'000'000;
    // Floors for times before the epoch, as addMonths does.
    if (at.micros % 86'400'000'000 < 0) --days;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

Value label(const std::optional<std::int64_t>& dueKm, const std::optional<Timestamp>& dueDate) {
    if (!dueKm && !dueDate) return Value();
    const std::string km = dueKm ? std::to_string(*dueKm) + " km" : std::string();
    const std::string date = dueDate ? isoDate(*dueDate) : std::string();
    const auto text = [&](const char* lead, const char* atKm, const char* orWord, const char* onDate) {
        std::string out = lead;
        if (dueKm) out += std::string(" ") + atKm + " " + km;
        // With both parts, the English label reads "Next service at 15000 km or on YYYY-MM-DD";
        // with one part it keeps only that part.
        if (dueKm && dueDate) out += std::string(" ") + orWord;
        if (dueDate) out += std::string(" ") + onDate + " " + date;
        return out;
    };
    return Map{{"es", text("Próximo servicio", "a los", "o", "el")},
               {"en", text("Next service", "at", "or", "on")},
               {"pt", text("Próxima revisão", "aos", "ou", "em")}};
}

Value orNull(const std::optional<std::int64_t>& value) { return value ? Value(*value) : Value(); }

}  // namespace

Value computeNextService(const Map& vehicle, const Map* plan) {
    // No plan, or a plan with no usable interval, gives a null value, not a map of nulls.
    if (!plan) return Value();
    const auto everyKm = smallestInterval(*plan, "km");
    const auto everyMonths = smallestInterval(*plan, "months");
    if (!everyKm && !everyMonths) return Value();

    std::int64_t startKm = 0;
    std::optional<Timestamp> startDate = timestamp(field(vehicle, "lastServiceAt"));
    // The last service's km counts only alongside its date. The purchase and creation dates start
    // from 0 km, and a missing "lastServiceKm" also counts as 0.
    if (startDate) {
        startKm = wholeNumber(field(vehicle, "lastServiceKm")).value_or(0);
    } else {
        startDate = timestamp(field(vehicle, "purchaseDate"));
        if (!startDate) startDate = timestamp(field(vehicle, "createdAt"));
    }

    const std::optional<std::int64_t> dueKm = everyKm ? checkedAdd(startKm, *everyKm) : std::nullopt;
    const std::optional<Timestamp> dueDate =
        everyMonths && startDate ? addMonths(*startDate, *everyMonths) : std::nullopt;
    const std::int64_t currentKm = wholeNumber(field(vehicle, "currentKm")).value_or(0);
    // Example: last service at 30000 km, every 10000 km, current 35500 gives dueKm 40000 and
    // kmRemaining 4500. An overdue vehicle gets a negative remainder.
    const std::optional<std::int64_t> kmRemaining = dueKm ? checkedSubtract(*dueKm, currentKm) : std::nullopt;
    return Map{{"dueKm", orNull(dueKm)},
               {"dueDate", dueDate ? Value(*dueDate) : Value()},
               {"kmRemaining", orNull(kmRemaining)},
               {"label", label(dueKm, dueDate)}};
}

Value nextServiceOf(store::DocumentReader& reader, const Map& vehicle) {
    const Value* dealershipId = field(vehicle, "dealershipId");
    const Value* planId = field(vehicle, "maintenancePlanId");
    // Ids that are missing or not text skip the read and give the no-plan result.
    if (!dealershipId || dealershipId->kind() != Value::Kind::string || !planId ||
        planId->kind() != Value::Kind::string)
        return computeNextService(vehicle, nullptr);
    std::optional<store::Document> plan;
    try {
        plan = reader.get(store::ResourcePath::parse("dealerships")
                              .child(dealershipId->asString())
                              .child("maintenancePlans")
                              .child(planId->asString()));
    } catch (const store::StoreError&) {
        plan.reset();  // an id that cannot name a document names no plan
    }
    // A plan that does not exist is passed as null, like an unreadable id.
    return computeNextService(vehicle, plan ? &plan->fields : nullptr);
}

}  // namespace velmorant::server
