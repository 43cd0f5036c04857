/*
 * Access rules for vehicles, their odometer logs and owners' link requests, each judged from the
 * verified caller and stored documents. Vehicles are created and edited only by front-desk staff
 * of their dealership; creates are held to a fixed key set with server-kept fields empty, and
 * updates may change only the form's keys and the plan. Odometer logs are only created, by staff
 * or by the linked owner according to their "source". Link requests are created by the signed-in
 * owner with all ten keys, and pass a per-account limiter only after every other check. Reads go
 * to the owner or to active staff of the dealership.
 */
#include "backend/vehicle_rules.h"

#include "backend/document_fields.h"

#include "backend/staff_access.h"
#include "cloud_server.h"
#include "util/attempt_limiter.h"

#include <velmorant/records/vehicle.h>
#include <velmorant/records/vehicle_link_request.h>
#include <velmorant/store/store_error.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace velmorant::server {
namespace {

using store::Document;
using store::Value;
using Kind = Value::Kind;

// An absent value counts as null.
bool isIntegerOrNull(const Value* v) { return !v || v->isNull() || v->kind() == Kind::integer; }
bool isTimestampOrNull(const Value* v) { return !v || v->isNull() || v->kind() == Kind::timestamp; }

// An absent type fails, since isText needs a value, so a create must carry a known type word.
bool isVehicleType(const Value* v) { return isText(v) && records::kVehicleTypeWords.member(v->asString()).has_value(); }

// Null, or exactly {startDate, endDate, kmLimit, notes} with timestamps, an integer and a text
// (each may be null).
bool isWarranty(const Value* v) {
    // Exactly four keys, so {startDate: t, endDate: null, kmLimit: 60000, notes: null} passes,
    // while leaving out "notes" or adding a fifth key fails.
    if (isAbsentOrNull(v)) return true;
    if (v->kind() != Kind::map || v->asMap().size() != 4) return false;
    const auto& map = v->asMap();
    const auto at = [&](const char* key) -> const Value* {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    };
    return at("startDate") && at("endDate") && at("kmLimit") && at("notes") && isTimestampOrNull(at("startDate")) &&
           isTimestampOrNull(at("endDate")) && isIntegerOrNull(at("kmLimit")) && isTextOrNull(at("notes"));
}

// The keys of the edit form, each with the kind it must have.
bool editKeyHasItsKind(const std::string& key, const Value* v) {
    // Text fields of the form may hold text or be null.
    if (key == "plate" || key == "brand" || key == "model" || key == "color" || key == "ownerName" ||
        key == "ownerPhone")
        return isTextOrNull(v);
    if (key == "year") return isIntegerOrNull(v);
    if (key == "type") return isVehicleType(v);
    if (key == "purchaseDate") return isTimestampOrNull(v);
    if (key == "warranty") return isWarranty(v);
    // Keys outside the form are never accepted through this check.
    return false;
}

// The same ten keys editKeyHasItsKind knows, so a key in this set always has a kind to check.
const std::set<std::string, std::less<>> kEditKeys{"plate", "brand",     "model",      "year",         "color",
                                                   "type",  "ownerName", "ownerPhone", "purchaseDate", "warranty"};
// A create carrying any key outside this set is refused outright.
const std::set<std::string, std::less<>> kCreateKeys{"dealershipId",
                                                     "ownerUid",
                                                     "ownerName",
                                                     "ownerPhone",
                                                     "linkStatus",
                                                     "vin",
                                                     "plate",
                                                     "brand",
                                                     "model",
                                                     "year",
                                                     "color",
                                                     "type",
                                                     "currentKm",
                                                     "currentKmAt",
                                                     "purchaseDate",
                                                     "warranty",
                                                     "maintenancePlanId",
                                                     "nextService",
                                                     "photos",
                                                     "lastServiceAt",
                                                     "lastServiceKm",
                                                     "createdBy",
                                                     "createdAt",
                                                     "updatedAt"};

// Only a plan stored under the given dealership counts; ids that do not form a valid path give
// false instead of an error.
bool isPlanOf(store::DocumentReader& reader, const std::string& dealershipId, const std::string& planId) {
    try {
        return reader
            .get(store::ResourcePath::parse("dealerships").child(dealershipId).child("maintenancePlans").child(planId))
            .has_value();
    } catch (const store::StoreError&) {
        return false;
    }
}

// Any active staff of the vehicle's dealership; editing, through isEditorOf, needs a front-desk
// role.
bool isStaffOf(store::DocumentReader& reader, const store::Auth& auth, const Document& vehicle) {
    const std::string dealershipId = textOf(vehicle, "dealershipId");
    return !dealershipId.empty() && isActiveStaff(reader, auth, dealershipId);
}

bool isEditorOf(store::DocumentReader& reader, const store::Auth& auth, const Document& vehicle) {
    const std::string dealershipId = textOf(vehicle, "dealershipId");
    return !dealershipId.empty() && isVehicleEditor(reader, auth, dealershipId);
}

// Only a text "ownerUid" equal to the signed-in caller's uid makes them the owner.
bool isOwnerOf(const store::Auth& auth, const Document& document) {
    const Value* owner = fieldOf(document, "ownerUid");
    return isSignedIn(auth) && isText(owner) && owner->asString() == auth->uid;
}

// Reached only through allowVehicleWrite, which has already checked the sign-in, so r.auth holds a
// value.
bool allowVehicleCreate(const store::WriteRequest& r) {
    const Document& v = *r.after;
    for (const auto& [key, unused] : v.fields) {
        if (!kCreateKeys.contains(key)) return false;
    }
    const Value* dealership = fieldOf(v, "dealershipId");
    const Value* createdBy = fieldOf(v, "createdBy");
    const Value* km = fieldOf(v, "currentKm");
    const Value* photos = fieldOf(v, "photos");
    // The caller must be front-desk staff of the dealership the new vehicle names.
    if (!isText(dealership) || !isVehicleEditor(r.reader, r.auth, dealership->asString())) return false;
    if (!isText(createdBy) || createdBy->asString() != r.auth->uid) return false;
    // Owner, plan and service fields start empty; owners are set through acceptVehicleLink, and
    // the next service is worked out by a duty.
    for (const char* key : {"ownerUid", "maintenancePlanId", "nextService", "lastServiceAt", "lastServiceKm"}) {
        if (!isAbsentOrNull(fieldOf(v, key))) return false;
    }
    if (!isText(fieldOf(v, "linkStatus")) ||
        fieldOf(v, "linkStatus")->asString() != records::word(records::VehicleLinkStatus::unlinked))
        return false;
    // Photos, when sent, must be an empty array.
    if (photos && !(photos->kind() == Kind::array && photos->asArray().empty())) return false;
    // Mileage is required, as a whole number of at least 0.
    if (!km || km->kind() != Kind::integer || km->asInteger() < 0) return false;
    // Each of the three times must pass isServerTime against the new document.
    for (const char* key : {"currentKmAt", "createdAt", "updatedAt"}) {
        if (!isServerTime(fieldOf(v, key), v)) return false;
    }
    if (!isTextOrNull(fieldOf(v, "vin"))) return false;
    // Every form key is checked, absent ones included; absent passes for the null-accepting kinds,
    // while an absent "type" fails.
    for (const auto& key : kEditKeys) {
        if (!editKeyHasItsKind(key, fieldOf(v, key))) return false;
    }
    return true;
}

bool allowVehicleUpdate(const store::WriteRequest& r) {
    const Document& before = *r.before;
    const Document& after = *r.after;
    // Staff rights come from the stored version's dealership, and "dealershipId" is not a form
    // key, so a vehicle cannot be moved to another dealership.
    if (!isEditorOf(r.reader, r.auth, before)) return false;
    // Every update must carry "updatedAt" as isServerTime accepts it.
    if (!isServerTime(fieldOf(after, "updatedAt"), after)) return false;
    for (const auto& key : fieldNames(before, after)) {
        const Value* was = fieldOf(before, key);
        const Value* now = fieldOf(after, key);
        // Unchanged keys pass, including ones outside the form such as "ownerUid" or "currentKm".
        if (key == "updatedAt" || sameValue(was, now)) continue;
        // The plan may be cleared, or set to a plan stored under the vehicle's own dealership.
        if (key == "maintenancePlanId") {
            if (!isAbsentOrNull(now) &&
                !(isText(now) && isPlanOf(r.reader, textOf(before, "dealershipId"), now->asString())))
                return false;
            continue;
        }
        // Any other changed key must be a form key of its kind; changing "ownerUid", "linkStatus",
        // "currentKm" or "nextService" is refused.
        if (!kEditKeys.contains(key) || !editKeyHasItsKind(key, now)) return false;
    }
    return true;
}

bool allowVehicleWrite(const store::WriteRequest& r) {
    if (!isSignedIn(r.auth) || !r.after) return false;  // no deletes
    return r.before ? allowVehicleUpdate(r) : allowVehicleCreate(r);
}

std::optional<Document> vehicleOfPath(store::DocumentReader& reader, const store::PathParameters& parameters) {
    return documentIn(reader, "vehicles", parameters.at("vehicleId"));
}

// The vehicle's owner or any active staff of its dealership; logs of a vehicle that does not exist
// are readable by nobody.
bool readsVehicleLogs(store::DocumentReader& reader, const store::Auth& auth, const store::PathParameters& parameters) {
    if (!isSignedIn(auth)) return false;
    const auto vehicle = vehicleOfPath(reader, parameters);
    return vehicle && (isOwnerOf(auth, *vehicle) || isStaffOf(reader, auth, *vehicle));
}

bool allowOdometerLogCreate(const store::WriteRequest& r) {
    // Creates only: logs are never changed or deleted.
    if (!isSignedIn(r.auth) || r.before || !r.after) return false;
    const Document& log = *r.after;
    static const std::set<std::string, std::less<>> keys{"km", "recordedBy", "source", "createdAt"};
    for (const auto& [key, unused] : log.fields) {
        if (!keys.contains(key)) return false;
    }
    const Value* km = fieldOf(log, "km");
    const Value* recordedBy = fieldOf(log, "recordedBy");
    const Value* source = fieldOf(log, "source");
    if (!km || km->kind() != Kind::integer || km->asInteger() < 0) return false;
    // The log must name its creator as the recorder.
    if (!isText(recordedBy) || recordedBy->asString() != r.auth->uid) return false;
    if (!isServerTime(fieldOf(log, "createdAt"), log) || !isText(source)) return false;
    const auto vehicle = vehicleOfPath(r.reader, r.parameters);
    if (!vehicle) return false;
    // The source decides who may log: "staff" needs a front-desk member of the vehicle's
    // dealership, "owner" the linked owner; any other word is refused.
    const std::optional<records::OdometerSource> loggedBy = records::kOdometerSourceWords.member(source->asString());
    if (loggedBy == records::OdometerSource::staff) return isEditorOf(r.reader, r.auth, *vehicle);
    if (loggedBy == records::OdometerSource::owner) return isOwnerOf(r.auth, *vehicle);
    return false;
}

// 4 to 10 capital letters or digits: a plate as the app normalises it.
bool isValidPlate(const Value* v) {
    if (!isText(v)) return false;
    const std::string& plate = v->asString();
    return plate.size() >= 4 && plate.size() <= 10 && std::all_of(plate.begin(), plate.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

bool allowLinkRequestCreate(const store::WriteRequest& r) {
    if (!isSignedIn(r.auth) || r.before || !r.after) return false;
    const Document& request = *r.after;
    static const std::set<std::string, std::less<>> keys{"dealershipId", "dealershipName", "ownerUid", "ownerName",
                                                         "ownerPhone",   "plate",          "vin",      "vehicleId",
                                                         "status",       "createdAt"};
    for (const auto& [key, unused] : request.fields) {
        if (!keys.contains(key)) return false;
    }
    // Every key must be present, even those that must be null.
    for (const auto& key : keys) {
        if (!fieldOf(request, key)) return false;  // all ten keys, as the app writes them
    }
    const Value* owner = fieldOf(request, "ownerUid");
    const Value* status = fieldOf(request, "status");
    const Value* dealership = fieldOf(request, "dealershipId");
    if (!isText(owner) || owner->asString() != r.auth->uid) return false;
    if (!isText(status) || status->asString() != word(records::LinkRequestStatus::pending)) return false;
    // "vin" and "vehicleId" start null; staff set the vehicle when they accept.
    if (!isAbsentOrNull(fieldOf(request, "vin")) || !isAbsentOrNull(fieldOf(request, "vehicleId"))) return false;
    if (!isValidPlate(fieldOf(request, "plate")) || !isServerTime(fieldOf(request, "createdAt"), request)) return false;
    if (!isTextOrNull(fieldOf(request, "dealershipName")) || !isTextOrNull(fieldOf(request, "ownerName")) ||
        !isTextOrNull(fieldOf(request, "ownerPhone")))
        return false;
    // The named dealership must exist.
    return isText(dealership) && documentIn(r.reader, "dealerships", dealership->asString()).has_value();
}

const TextBounds kVehicleTexts{{"plate", kNameLength}, {"brand", kNameLength},     {"model", kNameLength},
                               {"color", kNameLength}, {"ownerName", kNameLength}, {"ownerPhone", kNameLength},
                               {"vin", kNameLength},   {"warranty", kNoteLength}};
const TextBounds kLinkRequestTexts{
    {"dealershipName", kNameLength}, {"ownerName", kNameLength}, {"ownerPhone", kNameLength}};

}  // namespace

// Front-desk roles only, which is stricter than isActiveStaff's default.
bool isVehicleEditor(store::DocumentReader& reader, const store::Auth& auth, const std::string& dealershipId) {
    return isActiveStaff(reader, auth, dealershipId, records::kFrontDeskRoles);
}

store::CollectionRules vehicleRules() {
    store::CollectionRules rules;
    rules.pattern = "vehicles/{vehicleId}";
    // A get of a document that does not exist passes for any signed-in caller; a stored one needs
    // its owner or active staff of its dealership.
    rules.get = [](const store::GetRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        return !r.stored || isOwnerOf(r.auth, *r.stored) || isStaffOf(r.reader, r.auth, *r.stored);
    };
    // A query pinned by equality to the caller's own "ownerUid" passes; any other must be one
    // isStaffScopedQuery accepts.
    rules.query = [](const store::QueryRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        const Value* owner = store::equalityFilterValue(r.query, "ownerUid");
        if (isText(owner) && owner->asString() == r.auth->uid) return true;
        return isStaffScopedQuery(r);
    };
    rules.write = withTextBounds(kVehicleTexts, allowVehicleWrite);
    return rules;
}

store::CollectionRules odometerLogRules() {
    store::CollectionRules rules;
    rules.pattern = "vehicles/{vehicleId}/odometerLogs/{logId}";
    rules.get = [](const store::GetRequest& r) { return readsVehicleLogs(r.reader, r.auth, r.parameters); };
    rules.query = [](const store::QueryRequest& r) { return readsVehicleLogs(r.reader, r.auth, r.parameters); };
    rules.write = allowOdometerLogCreate;
    return rules;
}

store::CollectionRules vehicleLinkRequestRules(CloudServer& server) {
    const ServerConfig& config = server.config();
    // One limiter per rule set, shared by every write through the captured shared_ptr.
    auto filed = std::make_shared<AttemptLimiter>(config.linkRequestsPerAccount, config.linkRequestWindowSeconds);
    const WriteRule checked = withTextBounds(kLinkRequestTexts, allowLinkRequestCreate);
    store::CollectionRules rules;
    rules.pattern = "vehicleLinkRequests/{requestId}";
    rules.get = [](const store::GetRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        if (!r.stored) return true;
        const std::string dealershipId = textOf(*r.stored, "dealershipId");
        return isOwnerOf(r.auth, *r.stored) || (!dealershipId.empty() && isActiveStaff(r.reader, r.auth, dealershipId));
    };
    rules.query = [](const store::QueryRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        const Value* owner = store::equalityFilterValue(r.query, "ownerUid");
        if (isText(owner) && owner->asString() == r.auth->uid) return true;
        return isStaffScopedQuery(r);
    };
    // Counted once a request passes every other check, so a refused one costs nothing.
    const std::string refusal = "An account files at most " + std::to_string(config.linkRequestsPerAccount) +
                                " link requests in " + std::to_string(config.linkRequestWindowSeconds / 3600) +
                                " hours.";
    // The server is captured by reference, and its clock times each admission.
    rules.write = [&server, filed, checked, refusal](const store::WriteRequest& r) {
        if (!checked(r)) return false;
        // A request past the bound is refused with resourceExhausted and the message above rather
        // than a plain false.
        if (!filed->admit(r.auth->uid, server.auth().now()))
            store::refuseWrite(store::ErrorCode::resourceExhausted, refusal);
        return true;
    };
    return rules;
}

}  // namespace velmorant::server
