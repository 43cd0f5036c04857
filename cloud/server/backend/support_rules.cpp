/*
 * Builds the access rules of ratings, fault reports, assistance requests and loyalty accounts as
 * get, query and write checks over each request. Write checks are wrapped by withTextBounds, which
 * applies the collection's length limits around an allow function. New documents must have an
 * exact key set, name the caller as owner, refer to stored documents the caller owns, and carry
 * server timestamps. Staff updates to reports and requests may move only the status. Ratings are
 * created once and never changed, and loyalty accounts get only a get check.
 */
#include "backend/support_rules.h"

#include "backend/document_fields.h"
#include "backend/download_address.h"
#include "backend/staff_access.h"

#include <velmorant/records/assistance_request.h>
#include <velmorant/records/fault_report.h>
#include <velmorant/records/service_order.h>
#include <velmorant/store/store_error.h>

#include <cmath>
#include <set>

namespace velmorant::server {
namespace {

using records::AssistanceStatus;
using store::Document;
using store::Value;
using Keys = std::set<std::string, std::less<>>;

// Complete key sets for new documents. hasExactlyKeys demands all of these keys and no others, so
// optional values such as "comment" or "resolution" must still be written, as null.
const Keys kRatingKeys{"dealershipId", "serviceOrderId", "ownerUid", "ownerName", "score", "comment", "createdAt"};
const Keys kFaultKeys{"dealershipId", "vehicleId", "ownerUid", "ownerName",  "vehicleLabel", "description",
                      "severity",     "status",    "photos",   "resolution", "createdAt",    "updatedAt"};
const Keys kAssistanceKeys{"dealershipId", "vehicleId", "ownerUid", "ownerName", "ownerPhone", "vehicleLabel",
                           "status",       "location",  "notes",    "createdAt", "updatedAt"};

// Every word of a stored-word table.
template <typename Table>
Keys wordsOf(const Table& table) {
    Keys words;
    // Collects the stored word of each table entry (its second member), so checks compare against
    // the same words the records use.
    for (const auto& entry : table.entries()) words.emplace(entry.second);
    return words;
}

// Built once from the word tables, so a word added to a table becomes acceptable here without
// further change.
const Keys kSeverities = wordsOf(records::kFaultSeverityWords);
const Keys kFaultStatuses = wordsOf(records::kFaultStatusWords);
const Keys kAssistanceStatuses = wordsOf(records::kAssistanceStatusWords);

bool isTextOrStoredNull(const Value* value) { return isText(value) || isStoredNull(value); }
bool isWordOf(const Value* value, const Keys& words) { return isText(value) && words.contains(value->asString()); }
// Exactly these keys, every one present.
bool hasExactlyKeys(const Document& document, const Keys& keys) {
    // Equal sizes plus every field being a known key means all keys are present, since neither
    // side holds duplicates. For example, seven rating fields, all found in kRatingKeys, are
    // exactly its seven keys.
    if (document.fields.size() != keys.size()) return false;
    for (const auto& [key, unused] : document.fields)
        if (!keys.contains(key)) return false;
    return true;
}

// A new report or request: the caller owns the stored vehicle it names, and it carries that
// vehicle's dealership and the caller as owner.
bool isVehicleOwnersNew(const store::WriteRequest& r) {
    const Document& document = *r.after;
    if (!isCaller(fieldOf(document, "ownerUid"), r.auth)) return false;
    // The vehicle is read from the store rather than taken from the document. The caller must own
    // it, and the document must carry the vehicle's own dealership, so an owner cannot file
    // against another dealership.
    const auto vehicle = documentIn(r.reader, "vehicles", textOf(document, "vehicleId"));
    if (!vehicle || !isCaller(fieldOf(*vehicle, "ownerUid"), r.auth)) return false;
    const std::string dealershipId = textOf(*vehicle, "dealershipId");
    return !dealershipId.empty() && textOf(document, "dealershipId") == dealershipId;
}

// A staff move: the dealership's active staff change "status" (to a known word) and "updatedAt"
// (to the server's time), nothing else.
bool isStaffStateChange(const store::WriteRequest& r, const Keys& statuses) {
    const Document& before = *r.before;
    const Document& after = *r.after;
    const std::string dealershipId = textOf(before, "dealershipId");
    // Staff are checked against the stored dealership, and the loop below forbids changing it.
    if (dealershipId.empty() || !isActiveStaff(r.reader, r.auth, dealershipId)) return false;
    for (const std::string& key : fieldNames(before, after)) {
        if (key == "status" || key == "updatedAt") continue;
        if (!sameValue(fieldOf(before, key), fieldOf(after, key))) return false;
    }
    // The new status need only be a known word; the code imposes no order between states.
    return isWordOf(fieldOf(after, "status"), statuses) && isServerTimeField(after, "updatedAt");
}

// Reads of reports and requests: the dealership's active staff (anyone signed in learns that a
// missing one is missing).
bool staffMayGet(const store::GetRequest& r) {
    if (!isSignedIn(r.auth)) return false;
    // A missing document has no dealership to check, so any signed-in caller is told it is
    // missing.
    if (!r.stored) return true;
    const std::string dealershipId = textOf(*r.stored, "dealershipId");
    return !dealershipId.empty() && isActiveStaff(r.reader, r.auth, dealershipId);
}

bool staffMayQuery(const store::QueryRequest& r) { return isSignedIn(r.auth) && isStaffScopedQuery(r); }

// Another rating of the same order by the same owner, stored or written earlier in this commit.
bool ratedBefore(const store::WriteRequest& r, const std::string& orderId) {
    store::Query same;
    same.collection = store::ResourcePath::parseCollection("ratings");
    same.filters.push_back({store::FieldPath({"serviceOrderId"}), store::FilterOp::equal, Value{orderId}});
    same.filters.push_back({store::FieldPath({"ownerUid"}), store::FilterOp::equal, Value{r.auth->uid}});
    // The document being written may itself match, so a limit of 2 is enough: any match at another
    // path proves an earlier rating.
    same.limit = 2;
    for (const Document& other : r.reader.boundedQuery(same))
        if (!(other.path == r.path)) return true;
    return false;
}

bool allowRatingCreate(const store::WriteRequest& r) {
    // Only creations pass: an existing rating makes r.before set, and a delete leaves r.after
    // empty.
    if (!isSignedIn(r.auth) || r.before || !r.after) return false;  // never changed or deleted
    const Document& rating = *r.after;
    if (!hasExactlyKeys(rating, kRatingKeys)) return false;
    if (!isCaller(fieldOf(rating, "ownerUid"), r.auth) || !isText(fieldOf(rating, "ownerName"))) return false;
    const Value* score = fieldOf(rating, "score");
    // The score must be an integer from 1 to 5; a floating value such as 4.0 fails the kind check.
    if (!score || score->kind() != Value::Kind::integer || score->asInteger() < 1 || score->asInteger() > 5)
        return false;
    if (!isTextOrStoredNull(fieldOf(rating, "comment")) || !isServerTimeField(rating, "createdAt")) return false;
    // The caller's own delivered order, and its dealership.
    const std::string orderId = textOf(rating, "serviceOrderId");
    const auto order = documentIn(r.reader, "serviceOrders", orderId);
    // Only the order's owner may rate it, and only once its stored status is the delivered word.
    if (!order || !isCaller(fieldOf(*order, "ownerUid"), r.auth) ||
        textOf(*order, "status") != word(records::OrderStatus::entregada))
        return false;
    const std::string dealershipId = textOf(*order, "dealershipId");
    if (dealershipId.empty() || textOf(rating, "dealershipId") != dealershipId) return false;
    // The duplicate check runs last because it needs a query.
    return !ratedBefore(r, orderId);
}

// Every photo is a download address of a file stored under the report's own folder.
bool photosInOwnFolder(const DownloadAddresses& addresses, const Value* photos, const std::string& dealershipId,
                       const std::string& reportId) {
    // A missing or non-array "photos" fails, while an empty array passes, so a report may carry no
    // photos.
    if (!photos || photos->kind() != Value::Kind::array) return false;
    // For example, dealership "d1" and report "r9" give "dealerships/d1/faults/r9/", so a photo
    // from another report or dealership fails.
    const std::string folder = "dealerships/" + dealershipId + "/faults/" + reportId + "/";
    for (const Value& photo : photos->asArray())
        if (photo.kind() != Value::Kind::string || !isDownloadAddressUnder(addresses, photo.asString(), folder))
            return false;
    return true;
}

bool allowFaultWrite(const store::WriteRequest& r, const DownloadAddresses& addresses) {
    if (!isSignedIn(r.auth) || !r.after) return false;  // no deletes
    // An existing report changes only through a staff state change; its owner cannot edit it after
    // filing.
    if (r.before) return isStaffStateChange(r, kFaultStatuses);
    const Document& report = *r.after;
    if (!hasExactlyKeys(report, kFaultKeys) || !isVehicleOwnersNew(r)) return false;
    // A new report must start in the new state with a null resolution.
    if (textOf(report, "status") != word(records::FaultStatus::nuevo) || !isStoredNull(fieldOf(report, "resolution")))
        return false;
    if (!isWordOf(fieldOf(report, "severity"), kSeverities) || !isNonBlankText(fieldOf(report, "description")))
        return false;
    if (!isText(fieldOf(report, "ownerName")) || !isText(fieldOf(report, "vehicleLabel"))) return false;
    if (!isServerTimeField(report, "createdAt") || !isServerTimeField(report, "updatedAt")) return false;
    // "reportId" comes from the rule's pattern, so the lookup finds it for every request matched
    // here.
    return photosInOwnFolder(addresses, fieldOf(report, "photos"), textOf(report, "dealershipId"),
                             r.parameters.at("reportId"));
}

// {"lat": -90..90, "lng": -180..180}, nothing else.
bool isPosition(const Value* location) {
    // Exactly two entries, so once both keys are found nothing else is present.
    if (!location || location->kind() != Value::Kind::map || location->asMap().size() != 2) return false;
    const store::Map& map = location->asMap();
    const auto within = [&](const char* key, double limit) {
        const auto found = map.find(key);
        if (found == map.end() || !found->second.isNumber()) return false;
        const double value = found->second.asNumber();
        // The isfinite check rejects NaN and infinities; for example, a lat of 91 or a lng of
        // -180.5 fails.
        return std::isfinite(value) && value >= -limit && value <= limit;
    };
    return within("lat", 90) && within("lng", 180);
}

bool allowAssistanceWrite(const store::WriteRequest& r) {
    if (!isSignedIn(r.auth) || !r.after) return false;  // no deletes
    // Updates, as with reports, may only change the status.
    if (r.before) return isStaffStateChange(r, kAssistanceStatuses);
    const Document& request = *r.after;
    if (!hasExactlyKeys(request, kAssistanceKeys) || !isVehicleOwnersNew(r)) return false;
    // A new request must start as "solicitada" and carry a valid position.
    if (textOf(request, "status") != word(AssistanceStatus::solicitada) || !isPosition(fieldOf(request, "location")))
        return false;
    if (!isText(fieldOf(request, "ownerName")) || !isText(fieldOf(request, "vehicleLabel"))) return false;
    if (!isTextOrStoredNull(fieldOf(request, "ownerPhone")) || !isTextOrStoredNull(fieldOf(request, "notes")))
        return false;
    return isServerTimeField(request, "createdAt") && isServerTimeField(request, "updatedAt");
}

// Length limits per text field, which withTextBounds applies to every write of the collection.
const TextBounds kRatingTexts{{"ownerName", kNameLength}, {"comment", kNoteLength}};
const TextBounds kFaultTexts{{"ownerName", kNameLength}, {"vehicleLabel", kLabelLength}, {"description", kNoteLength}};
const TextBounds kAssistanceTexts{
    {"ownerName", kNameLength}, {"ownerPhone", kNameLength}, {"vehicleLabel", kLabelLength}, {"notes", kNoteLength}};

}  // namespace

store::CollectionRules ratingRules() {
    store::CollectionRules rules;
    rules.pattern = "ratings/{ratingId}";
    rules.get = [](const store::GetRequest& r) {
        // A caller reads only their own ratings; a missing rating is reported as missing to anyone
        // signed in.
        return isSignedIn(r.auth) && (!r.stored || isCaller(fieldOf(*r.stored, "ownerUid"), r.auth));
    };
    rules.query = [](const store::QueryRequest& r) {
        // The query must pin "ownerUid" to the caller by equality, so a query for another owner's
        // ratings is refused even when it would match nothing.
        return isSignedIn(r.auth) && isCaller(store::equalityFilterValue(r.query, "ownerUid"), r.auth);
    };
    rules.write = withTextBounds(kRatingTexts, allowRatingCreate);
    return rules;
}

store::CollectionRules faultReportRules(const DownloadAddresses& addresses) {
    store::CollectionRules rules;
    rules.pattern = "faultReports/{reportId}";
    rules.get = staffMayGet;
    rules.query = staffMayQuery;
    rules.write = withTextBounds(kFaultTexts,
                                 [addresses](const store::WriteRequest& r) { return allowFaultWrite(r, addresses); });
    return rules;
}

store::CollectionRules assistanceRequestRules() {
    store::CollectionRules rules;
    rules.pattern = "assistanceRequests/{requestId}";
    rules.get = staffMayGet;
    rules.query = staffMayQuery;
    rules.write = withTextBounds(kAssistanceTexts, allowAssistanceWrite);
    return rules;
}

store::CollectionRules loyaltyAccountRules() {
    store::CollectionRules rules;
    rules.pattern = "loyaltyAccounts/{accountId}";
    rules.get = [](const store::GetRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        // The owner's uid, "_", the dealership id (which holds no "_").
        const std::string& id = r.parameters.at("accountId");
        // The split is at the last "_", so everything before it must be the caller's uid. For
        // example, "u_1_d7" gives "u_1", and a uid may contain "_" as long as the dealership id
        // does not.
        const std::size_t split = id.rfind('_');
        return split != std::string::npos && id.substr(0, split) == r.auth->uid;
    };
    return rules;
}

}  // namespace velmorant::server
