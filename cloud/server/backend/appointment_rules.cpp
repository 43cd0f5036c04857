#include "backend/appointment_rules.h"

#include "backend/document_fields.h"

#include <velmorant/store/document_store.h>
#include "backend/staff_access.h"
#include <velmorant/store/store_error.h>
#include <velmorant/records/appointment.h>
#include <velmorant/records/slot_rules.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

namespace velmorant::server {
namespace {

using records::AppointmentStatus;
using store::Document;
using store::Value;
using Kind = store::Value::Kind;

const std::set<std::string, std::less<>> kCreateKeys{"dealershipId", "vehicleId", "ownerUid",       "ownerName",
                                                     "vehicleLabel", "status",    "requestedStart", "confirmedStart",
                                                     "slotKey",      "notes",     "remindersSent",  "statusHistory",
                                                     "createdBy",    "createdAt", "updatedAt"};
// What the front desk may change on an existing appointment.
const std::set<std::string, std::less<>> kStaffUpdateKeys{"status",        "confirmedStart", "slotKey",
                                                          "remindersSent", "statusHistory",  "updatedAt"};
const std::set<std::string, std::less<>> kOwnerCancelKeys{"status", "statusHistory", "updatedAt"};

// Staff who book and move appointments: the dealership's active admin, asesor and recepcion.
bool isFrontDesk(store::DocumentReader& reader, const store::Auth& auth, const std::string& dealershipId) {
    return isActiveStaff(reader, auth, dealershipId, records::kFrontDeskRoles);
}

bool isTimestamp(const Value* v) { return v && v->kind() == Kind::timestamp; }
bool textIs(const Value* v, std::string_view text) { return isText(v) && v->asString() == text; }

std::optional<Document> documentAt(store::DocumentReader& reader, const char* collection, const Value* id) {
    return isText(id) ? documentIn(reader, collection, id->asString()) : std::nullopt;
}

// {"h24": false, "h2": false} exactly.
bool remindersCleared(const Value* v) {
    if (!v || v->kind() != Kind::map || v->asMap().size() != 2) return false;
    for (const char* key : {"h24", "h2"}) {
        const auto it = v->asMap().find(key);
        if (it == v->asMap().end() || it->second.kind() != Kind::boolean || it->second.asBool()) return false;
    }
    return true;
}

// {"status": a stored word equal to `status`, "at": a timestamp, "byUid": the caller} and nothing else.
bool isAppointmentHistoryEntry(const Value& entry, const std::string& status, const std::string& uid) {
    if (entry.kind() != Kind::map || entry.asMap().size() != 3) return false;
    const store::Map& m = entry.asMap();
    const auto s = m.find("status");
    const auto at = m.find("at");
    const auto by = m.find("byUid");
    return s != m.end() && at != m.end() && by != m.end() && textIs(&s->second, status) && isTimestamp(&at->second) &&
           textIs(&by->second, uid);
}

// The history after a write holds the one before plus exactly one entry for the new status.
bool appendsOneEntry(const Value* before, const Value* after, const std::string& status, const std::string& uid) {
    static const store::Array none;
    const store::Array& old = before && before->kind() == Kind::array ? before->asArray() : none;
    if (before && !before->isNull() && before->kind() != Kind::array) return false;
    if (!after || after->kind() != Kind::array || after->asArray().size() != old.size() + 1) return false;
    const store::Array& now = after->asArray();
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!store::identical(old[i], now[i])) return false;
    }
    return isAppointmentHistoryEntry(now.back(), status, uid);
}

std::set<std::string> changedKeys(const Document& before, const Document& after) {
    std::set<std::string> changed;
    for (const auto& key : fieldNames(before, after)) {
        if (!sameValue(fieldOf(before, key), fieldOf(after, key))) changed.insert(key);
    }
    return changed;
}

bool within(const std::set<std::string>& keys, const std::set<std::string, std::less<>>& allowed) {
    return std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return allowed.contains(k); });
}

bool allowCreate(const store::WriteRequest& r) {
    const Document& a = *r.after;
    const std::string& uid = r.auth->uid;
    for (const auto& [key, unused] : a.fields) {
        if (!kCreateKeys.contains(key)) return false;
    }
    const Value* status = fieldOf(a, "status");
    if (!textIs(fieldOf(a, "createdBy"), uid) || !isServerTime(fieldOf(a, "createdAt"), a) ||
        !isServerTime(fieldOf(a, "updatedAt"), a) || !remindersCleared(fieldOf(a, "remindersSent")) ||
        !isText(status) || !appendsOneEntry(nullptr, fieldOf(a, "statusHistory"), status->asString(), uid) ||
        !isTimestamp(fieldOf(a, "requestedStart")) || !isTextOrNull(fieldOf(a, "slotKey")) ||
        !isTextOrNull(fieldOf(a, "notes")) || !isTextOrNull(fieldOf(a, "ownerName")) ||
        !isTextOrNull(fieldOf(a, "vehicleLabel")) || !isTextOrNull(fieldOf(a, "ownerUid"))) {
        return false;
    }
    const auto vehicle = documentAt(r.reader, "vehicles", fieldOf(a, "vehicleId"));
    if (!vehicle) return false;
    const Value* dealership = fieldOf(a, "dealershipId");
    if (!isText(dealership) || !sameValue(dealership, fieldOf(*vehicle, "dealershipId"))) return false;
    const Value* vehicleOwner = fieldOf(*vehicle, "ownerUid");
    const Value* owner = fieldOf(a, "ownerUid");

    if (isFrontDesk(r.reader, r.auth, dealership->asString())) {
        // A booking: confirmed at once, for the vehicle's stored owner (or nobody).
        const bool ownerMatches = isText(vehicleOwner) && !vehicleOwner->asString().empty()
                                      ? textIs(owner, vehicleOwner->asString())
                                      : isStoredNull(owner);
        const Value* confirmed = fieldOf(a, "confirmedStart");
        return status->asString() == word(AppointmentStatus::confirmada) && ownerMatches && isTimestamp(confirmed) &&
               store::identical(*confirmed, *fieldOf(a, "requestedStart"));
    }
    // A request of the vehicle's owner, to be confirmed by the workshop.
    return status->asString() == word(AppointmentStatus::solicitada) && isStoredNull(fieldOf(a, "confirmedStart")) &&
           textIs(vehicleOwner, uid) && textIs(owner, uid);
}

bool allowUpdate(const store::WriteRequest& r) {
    const Document& before = *r.before;
    const Document& after = *r.after;
    const std::string& uid = r.auth->uid;
    const std::set<std::string> changed = changedKeys(before, after);
    const std::string wasStatus = textOf(before, "status");
    const Value* status = fieldOf(after, "status");
    if (!isText(status) || !records::kAppointmentStatusWords.member(status->asString())) return false;
    if (!isServerTime(fieldOf(after, "updatedAt"), after)) return false;
    if (!appendsOneEntry(fieldOf(before, "statusHistory"), fieldOf(after, "statusHistory"), status->asString(), uid)) {
        return false;
    }

    if (isFrontDesk(r.reader, r.auth, textOf(before, "dealershipId"))) {
        if (wasStatus == word(AppointmentStatus::entregada) || wasStatus == word(AppointmentStatus::cancelada))
            return false;
        if (!within(changed, kStaffUpdateKeys)) return false;
        if (changed.contains("remindersSent") && !remindersCleared(fieldOf(after, "remindersSent"))) return false;
        const Value* confirmed = fieldOf(after, "confirmedStart");
        if (changed.contains("confirmedStart") && !isTimestamp(confirmed) && !isStoredNull(confirmed)) return false;
        return isTextOrNull(fieldOf(after, "slotKey"));
    }
    // The owner's own cancellation of a request or a confirmed appointment.
    return textIs(fieldOf(before, "ownerUid"), uid) &&
           (wasStatus == word(AppointmentStatus::solicitada) || wasStatus == word(AppointmentStatus::confirmada)) &&
           status->asString() == word(AppointmentStatus::cancelada) && within(changed, kOwnerCancelKeys);
}

// The slot key of dealership `dealershipId` an appointment holds a place in, or "" when none.
std::pair<std::string, std::string> placeOf(const std::optional<Document>& appointment) {
    if (!appointment || !takesPlace(*appointment)) return {};
    return {textOf(*appointment, "dealershipId"), textOf(*appointment, "slotKey")};
}

// A slot's places are counted with one bounded check query: the largest capacity the dealership
// may store must be one that query can fill.
static_assert(records::kCapacityPerSlot.most <= store::maxCheckQueryLimit);

std::int64_t capacityOf(store::DocumentReader& reader, const std::string& dealershipId) {
    const Value id{dealershipId};
    const auto dealership = documentAt(reader, "dealerships", &id);
    if (!dealership) return records::kCapacityPerSlot.unset;
    const Value* config = fieldOf(*dealership, std::string(records::kSlotConfigField));
    if (!config || config->kind() != Kind::map) return records::kCapacityPerSlot.unset;
    const auto capacity = config->asMap().find(std::string(records::kCapacityPerSlot.field));
    if (capacity == config->asMap().end() || !capacity->second.isNumber()) return records::kCapacityPerSlot.unset;
    const double value = std::trunc(capacity->second.asNumber());
    return std::isfinite(value) ? std::int64_t(std::clamp(value, -1.0, double(store::maxCheckQueryLimit))) : 0;
}

// Whether the slot's places are all taken by appointments other than the one written, counted
// inside the commit, so two writers never both take the last one.
bool slotIsFull(const store::WriteRequest& r, const std::string& dealershipId, const std::string& slotKey) {
    const std::int64_t capacity = capacityOf(r.reader, dealershipId);
    if (capacity <= 0) return true;
    store::Query sameSlot;
    sameSlot.collection = store::ResourcePath::parseCollection("appointments");
    sameSlot.filters.push_back({store::FieldPath({"dealershipId"}), store::FilterOp::equal, Value{dealershipId}});
    sameSlot.filters.push_back({store::FieldPath({"slotKey"}), store::FilterOp::equal, Value{slotKey}});
    sameSlot.limit = store::maxCheckQueryLimit;
    const auto inSlot = r.reader.boundedQuery(sameSlot);
    const auto taken = std::count_if(inSlot.begin(), inSlot.end(), [&](const Document& other) {
        return !(other.path == r.path) && takesPlace(other);
    });
    // A slot crowded with cancellations beyond the bound counts as full: never overbook.
    return taken >= capacity || std::int64_t(inSlot.size()) >= store::maxCheckQueryLimit;
}

// The slot a write asks for, or none: a write that newly places an appointment in a slot, and a
// new request, which takes no place yet but can never be confirmed into a slot already full.
std::optional<std::pair<std::string, std::string>> slotAskedFor(const store::WriteRequest& r) {
    const auto place = placeOf(r.after);
    if (!place.second.empty()) {
        if (placeOf(r.before) == place) return std::nullopt;
        return place;
    }
    if (r.before || textOf(*r.after, "status") != word(AppointmentStatus::solicitada)) return std::nullopt;
    std::pair<std::string, std::string> requested{textOf(*r.after, "dealershipId"), textOf(*r.after, "slotKey")};
    if (requested.second.empty()) return std::nullopt;
    return requested;
}

// Fails with "failed-precondition" and the reason the app words as "pick another slot".
void checkCapacity(const store::WriteRequest& r) {
    const auto slot = slotAskedFor(r);
    if (!slot || !slotIsFull(r, slot->first, slot->second)) return;
    store::refuseWrite(store::ErrorCode::failedPrecondition, "The slot " + store::quoted(slot->second) + " is full.",
                       kSlotFullReason);
}

bool allowWrite(const store::WriteRequest& r) {
    if (!isSignedIn(r.auth) || !r.after) return false;  // nobody deletes
    const bool allowed = r.before ? allowUpdate(r) : allowCreate(r);
    if (!allowed) return false;
    checkCapacity(r);
    return true;
}

bool allowGet(const store::GetRequest& r) {
    if (!isSignedIn(r.auth)) return false;
    if (!r.stored) return true;  // so a page can tell that an appointment is gone
    if (textIs(fieldOf(*r.stored, "ownerUid"), r.auth->uid)) return true;
    return isActiveStaff(r.reader, r.auth, textOf(*r.stored, "dealershipId"));
}

bool allowQuery(const store::QueryRequest& r) {
    if (!isSignedIn(r.auth)) return false;
    const Value* owner = store::equalityFilterValue(r.query, "ownerUid");
    if (owner && textIs(owner, r.auth->uid)) return true;
    return isStaffScopedQuery(r);
}

const TextBounds kAppointmentTexts{
    {"ownerName", kNameLength}, {"vehicleLabel", kLabelLength}, {"notes", kNoteLength}, {"slotKey", kNameLength}};

}  // namespace

bool takesPlace(const Document& appointment) {
    return isTimestamp(fieldOf(appointment, "confirmedStart")) && !textOf(appointment, "slotKey").empty() &&
           textOf(appointment, "status") != word(AppointmentStatus::cancelada);
}

store::CollectionRules appointmentRules() {
    return {"appointments/{appointmentId}", allowGet, allowQuery, withTextBounds(kAppointmentTexts, allowWrite)};
}

std::vector<store::IndexDefinition> appointmentIndexes() {
    using store::IndexOrder;
    const auto index = [](std::vector<store::IndexField> fields) {
        return store::IndexDefinition{"appointments", std::move(fields)};
    };
    return {
        // The agenda's day.
        index({{"dealershipId", IndexOrder::ascending}, {"confirmedStart", IndexOrder::ascending}}),
        // An owner's list, newest first.
        index({{"ownerUid", IndexOrder::ascending}, {"requestedStart", IndexOrder::descending}}),
        // The requests waiting for the front desk, oldest first.
        index({{"dealershipId", IndexOrder::ascending},
               {"status", IndexOrder::ascending},
               {"requestedStart", IndexOrder::ascending}}),
        // The places taken in one slot (capacity).
        index({{"dealershipId", IndexOrder::ascending}, {"slotKey", IndexOrder::ascending}}),
        // The reminders due, one query per flag.
        index({{"status", IndexOrder::ascending},
               {"remindersSent.h2", IndexOrder::ascending},
               {"confirmedStart", IndexOrder::ascending}}),
        index({{"status", IndexOrder::ascending},
               {"remindersSent.h24", IndexOrder::ascending},
               {"confirmedStart", IndexOrder::ascending}}),
    };
}

}  // namespace velmorant::server
