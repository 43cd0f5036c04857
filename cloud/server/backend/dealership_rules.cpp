#include "backend/dealerships.h"

#include "backend/document_fields.h"
#include "backend/staff_access.h"

#include <velmorant/records/slot_rules.h>
#include <velmorant/records/vehicle.h>
#include <velmorant/records/working_hours.h>
#include <velmorant/store/document_store.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>

namespace velmorant::server {
namespace {

using store::Document;
using store::GetRequest;
using store::Map;
using store::QueryRequest;
using store::Value;
using store::WriteRequest;
using Kind = Value::Kind;

// Staff of the dealership named by the path, decided by their active member document.
bool staffOfPath(store::DocumentReader& reader, const store::Auth& auth, const store::PathParameters& parameters) {
    return isActiveStaff(reader, auth, parameters.at("dealershipId"));
}

// The admins alone.
constexpr std::array kAdminOnly{records::StaffRole::admin};

bool adminOfPath(const WriteRequest& request) {
    return isActiveStaff(request.reader, request.auth, request.parameters.at("dealershipId"), kAdminOnly);
}

bool holdsText(const Value& v) { return v.kind() == Kind::string; }
bool holdsTextOrNull(const Value& v) { return v.kind() == Kind::string || v.isNull(); }
bool isBool(const Value& v) { return v.kind() == Kind::boolean; }
bool isWhole(const Value& v) { return v.kind() == Kind::integer; }
bool isWholeOrNull(const Value& v) { return isWhole(v) || v.isNull(); }

bool holdsNonBlankText(const Value& v) { return isNonBlankText(&v); }

using FieldCheck = std::function<bool(const Value&)>;

// A map whose keys are all known and whose values pass their key's check; with `complete`, every
// known key must be there.
bool mapOf(const Value& v, const std::map<std::string, FieldCheck, std::less<>>& checks, bool complete = false) {
    if (v.kind() != Kind::map) return false;
    for (const auto& [key, value] : v.asMap()) {
        const auto check = checks.find(key);
        if (check == checks.end() || !check->second(value)) return false;
    }
    if (complete) {
        for (const auto& [key, unused] : checks) {
            if (!v.asMap().contains(key)) return false;
        }
    }
    return true;
}

bool isTimeRange(const Value& v) { return mapOf(v, {{"start", holdsText}, {"end", holdsText}}, true); }

bool isWorkingHours(const Value& v) {
    if (v.kind() != Kind::map) return false;
    for (const auto& [day, ranges] : v.asMap()) {
        if (std::find(records::kWeekdayKeys.begin(), records::kWeekdayKeys.end(), day) == records::kWeekdayKeys.end())
            return false;
        if (ranges.kind() != Kind::array) return false;
        for (const Value& range : ranges.asArray()) {
            if (!isTimeRange(range)) return false;
        }
    }
    return true;
}

// Known rules holding whole numbers. A whole number outside its rule's bounds (records/slot_rules.h)
// refuses the write with "invalid-argument", which the app words as a request to check the
// information: the workshop form writes any number above 0.
bool isSlotConfig(const Value& v) {
    if (v.kind() != Kind::map) return false;
    for (const auto& entry : v.asMap()) {
        const auto& [key, value] = entry;
        const std::string& name = key;  // a named reference: clang 14 cannot capture a structured binding
        const auto rule = std::find_if(records::kSlotRules.begin(), records::kSlotRules.end(),
                                       [&](const records::SlotRule& candidate) { return candidate.field == name; });
        if (rule == records::kSlotRules.end() || !isWhole(value)) return false;
        if (!rule->accepts(value.asInteger()))
            store::refuseWrite(store::ErrorCode::invalidArgument,
                               "The slot rule " + store::quoted(key) + " takes a whole number from " +
                                   std::to_string(rule->least) + " to " + std::to_string(rule->most) + ".");
    }
    return true;
}

bool isFeatures(const Value& v) {
    return mapOf(v, {{"towing", isBool},
                     {"loyalty", isBool},
                     {"ratings", isBool},
                     {"inspections", isBool},
                     {"faultReports", isBool}});
}

bool isTowingConfig(const Value& v) {
    return mapOf(v, {{"available", isBool}, {"phone", holdsTextOrNull}, {"radiusKm", isWhole}});
}

bool isLoyaltyConfig(const Value& v) {
    return mapOf(v, {{"pointsPerCurrencyUnit", [](const Value& n) { return n.isNumber() && !n.isNaN(); }},
                     {"pointsPerService", isWhole},
                     {"expirationDays", isWholeOrNull}});
}

// Every changed top-level key passes its check; "updatedAt", when changed, is the write's time.
bool changesAllowed(const Document& before, const Document& after,
                    const std::map<std::string, FieldCheck, std::less<>>& editable) {
    for (const auto& key : fieldNames(before, after)) {
        const Value* was = fieldOf(before, key);
        const Value* now = fieldOf(after, key);
        if (sameValue(was, now)) continue;
        if (key == "updatedAt") {
            if (!isServerTime(now, after)) return false;
            continue;
        }
        const auto check = editable.find(key);
        if (check == editable.end() || !now || !check->second(*now)) return false;
    }
    return true;
}

bool allowDealershipUpdate(const WriteRequest& r) {
    static const std::map<std::string, FieldCheck, std::less<>> editable{
        {"name", holdsNonBlankText},       {"phone", holdsTextOrNull},
        {"email", holdsTextOrNull},        {"address", holdsTextOrNull},
        {"workingHours", isWorkingHours},  {std::string(records::kSlotConfigField), isSlotConfig},
        {"features", isFeatures},          {"towingConfig", isTowingConfig},
        {"loyaltyConfig", isLoyaltyConfig}};
    return r.before && r.after && adminOfPath(r) && changesAllowed(*r.before, *r.after, editable);
}

bool isLabel(const Value& v) {
    if (v.isNull()) return true;
    if (v.kind() != Kind::map) return false;
    for (const auto& [key, text] : v.asMap()) {
        if (!holdsText(text)) return false;
    }
    return true;
}

bool isInterval(const Value& v) {
    const auto notNegative = [](const Value& n) { return isWhole(n) && n.asInteger() >= 0; };
    return mapOf(v, {{"km", notNegative}, {"months", notNegative}, {"label", isLabel}});
}

bool isIntervals(const Value& v) {
    if (v.kind() != Kind::array) return false;
    return std::all_of(v.asArray().begin(), v.asArray().end(), isInterval);
}

bool holdsVehicleType(const Value& v) {
    return holdsText(v) && records::kVehicleTypeWords.member(v.asString()).has_value();
}

// Plans: created, changed and deleted by active administrators; only the plan's own keys, with the
// service's times.
bool allowPlanWrite(const WriteRequest& r) {
    if (!adminOfPath(r)) return false;
    if (!r.after) return true;  // a delete
    const Document& plan = *r.after;
    static const std::set<std::string, std::less<>> keys{"name", "vehicleType", "intervals", "updatedAt", "createdAt"};
    for (const auto& [key, unused] : plan.fields) {
        if (!keys.contains(key)) return false;
    }
    const Value* name = fieldOf(plan, "name");
    const Value* type = fieldOf(plan, "vehicleType");
    const Value* intervals = fieldOf(plan, "intervals");
    if (!name || !holdsNonBlankText(*name) || !type || !holdsVehicleType(*type) || !intervals ||
        !isIntervals(*intervals))
        return false;
    const Value* updatedAt = fieldOf(plan, "updatedAt");
    const Value* createdAt = fieldOf(plan, "createdAt");
    if (!isServerTime(updatedAt, plan)) return false;
    if (!r.before) return isServerTime(createdAt, plan);
    return sameValue(fieldOf(*r.before, "createdAt"), createdAt);
}

bool isActiveValue(const Value* active) {
    return !active || active->isNull() || (active->kind() == Kind::boolean && active->asBool());
}

// Members: an active administrator revokes another member ("active" false), and nothing else.
bool allowMemberUpdate(const WriteRequest& r) {
    if (!r.before || !r.after || !isSignedIn(r.auth) || r.auth->uid == r.parameters.at("uid") || !adminOfPath(r))
        return false;
    for (const auto& key : fieldNames(*r.before, *r.after)) {
        const Value* was = fieldOf(*r.before, key);
        const Value* now = fieldOf(*r.after, key);
        if (sameValue(was, now)) continue;
        if (key != "active" || !now || now->kind() != Kind::boolean || now->asBool()) return false;
    }
    return true;
}

const TextBounds kDealershipTexts{{"name", kNameLength},         {"phone", kNameLength},
                                  {"email", kNameLength},        {"address", kLabelLength},
                                  {"workingHours", kNameLength}, {"towingConfig", kNameLength}};
const TextBounds kPlanTexts{{"name", kNameLength}, {"intervals", kNameLength}};

}  // namespace

bool memberIsActive(const store::Document& member) { return isActiveValue(fieldOf(member, "active")); }

void addDealershipRules(store::AccessRules& rules) {
    // Any signed-in user may read one dealership by its id (owners see their workshop), but nobody
    // lists the collection, so customer codes cannot be collected. Only the server creates or
    // deletes one; its administrators change what the administration pages edit, of the right kind.
    rules.add({"dealerships/{dealershipId}", [](const GetRequest& r) { return isSignedIn(r.auth); }, nullptr,
               withTextBounds(kDealershipTexts, allowDealershipUpdate)});
    // Members: read by the dealership's active staff, and by each member their own document.
    rules.add({"dealerships/{dealershipId}/members/{uid}",
               [](const GetRequest& r) {
                   return (isSignedIn(r.auth) && r.auth->uid == r.parameters.at("uid")) ||
                          staffOfPath(r.reader, r.auth, r.parameters);
               },
               [](const QueryRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); }, allowMemberUpdate});
    rules.add({"dealerships/{dealershipId}/maintenancePlans/{planId}",
               [](const GetRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); },
               [](const QueryRequest& r) { return staffOfPath(r.reader, r.auth, r.parameters); },
               withTextBounds(kPlanTexts, allowPlanWrite)});
    // "staffInvites" has no rule: only the server functions read and write it.
}

}  // namespace velmorant::server
