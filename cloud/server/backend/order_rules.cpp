/*
 * Holds the access rules of service orders and their "items" and "payments" subcollections.
 * allowOrderWrite picks one of three paths and refuses deletes. The paths are: a create by
 * front-desk staff, an update by the order's dealership staff, or the owner's answer to a pending
 * quote. Staff creates and updates must also pass orderFieldsValid. The history and photo checks
 * compare the stored order with the written one. History may only grow by one entry from the
 * caller, and each new photo address must lie in the order's own storage folder. Items and
 * payments are readable by the order's staff and owner; staff write items, and payments can only
 * be created.
 */
#include "backend/order_rules.h"

#include "backend/document_fields.h"
#include "backend/download_address.h"

#include "backend/staff_access.h"
#include <velmorant/records/service_order.h>
#include <velmorant/store/store_error.h>

#include <cmath>
#include <set>

namespace velmorant::server {
namespace {

using records::ApprovalStatus;
using records::OrderStatus;
using store::Document;
using store::Value;

// Every key an order may hold. onlyKeys refuses an order document with any key outside this set.
const std::set<std::string, std::less<>> kOrderKeys{
    "dealershipId", "vehicleId",   "ownerUid",      "ownerName",  "vehicleLabel", "status",    "advisorUid",
    "mechanicUid",  "kmIn",        "kmOut",         "complaint",  "diagnosis",    "estimate",  "approval",
    "photosBefore", "photosAfter", "statusHistory", "promisedAt", "createdBy",    "createdAt", "updatedAt",
    "number",       "paidTotal",   "deliveredAt",   "chatId"};
// Written once by their creator and never again by a client.
const std::vector<std::string> kFixedOrderKeys{"dealershipId", "vehicleId",   "ownerUid", "advisorUid",
                                               "createdBy",    "createdAt",   "approval", "number",
                                               "paidTotal",    "deliveredAt", "chatId"};
// Keys only the service writes: a client create carrying any of them, present even as null, is
// refused.
const std::vector<std::string> kServerOrderKeys{"number", "paidTotal", "deliveredAt", "chatId"};
// Items and payments are held to their key sets the same way, by onlyKeys.
const std::set<std::string, std::less<>> kItemKeys{"description", "quantity", "unitPrice", "kind",
                                                   "total",       "approved", "createdAt", "updatedAt"};
const std::set<std::string, std::less<>> kPaymentKeys{"amount",     "currency", "method",
                                                      "receivedBy", "note",     "createdAt"};

bool isTime(const Value* value) { return value && value->kind() == Value::Kind::timestamp; }
bool isTimeOrNull(const Value* value) { return isAbsentOrNull(value) || isTime(value); }

// Null, or a whole number of kilometres, never negative.
bool isMileageOrNull(const Value* value) {
    // Accepts absent or null, a non-negative integer, or a finite real with no fraction. For
    // example, 12.0 passes, while 12.5 and -1 fail; any other kind fails.
    if (isAbsentOrNull(value)) return true;
    if (value->kind() == Value::Kind::integer) return value->asInteger() >= 0;
    if (value->kind() != Value::Kind::real) return false;
    const double real = value->asReal();
    return std::isfinite(real) && real >= 0 && std::floor(real) == real;
}

bool onlyKeys(const Document& document, const std::set<std::string, std::less<>>& allowed) {
    for (const auto& [key, unused] : document.fields)
        if (!allowed.contains(key)) return false;
    return true;
}

std::optional<Document> orderDocument(store::DocumentReader& reader, const std::string& orderId) {
    return documentIn(reader, "serviceOrders", orderId);
}

// Staff of the order's own dealership, as isActiveStaff judges with `roles`. An order without a
// "dealershipId" has no staff.
bool isOrderStaff(store::DocumentReader& reader, const store::Auth& auth, const Document& order,
                  std::span<const records::StaffRole> roles = {}) {
    const std::string dealershipId = textOf(order, "dealershipId");
    return isSignedIn(auth) && !dealershipId.empty() && isActiveStaff(reader, auth, dealershipId, roles);
}

bool isOrderOwner(const store::Auth& auth, const Document& order) {
    return isSignedIn(auth) && isCaller(fieldOf(order, "ownerUid"), auth);
}

// The two end states: once an order is in either, staff may change neither its status nor its
// history.
bool isFinal(const std::string& status) {
    return status == word(OrderStatus::entregada) || status == word(OrderStatus::cancelada);
}

// One history entry {status: `status`, at: a time, byUid: the caller}, nothing else.
bool isOrderHistoryEntry(const Value& entry, const std::string& status, const store::Auth& auth) {
    // Exactly three keys, so an entry with any extra key fails.
    if (entry.kind() != Value::Kind::map || entry.asMap().size() != 3) return false;
    const store::Map& map = entry.asMap();
    const auto word = map.find("status");
    const auto at = map.find("at");
    const auto by = map.find("byUid");
    // "at" only has to be a timestamp, while "byUid" must equal the caller's uid. Every caller
    // checks sign-in before reaching here, since `auth` is dereferenced.
    return word != map.end() && word->second.kind() == Value::Kind::string && word->second.asString() == status &&
           at != map.end() && at->second.kind() == Value::Kind::timestamp && by != map.end() &&
           by->second.kind() == Value::Kind::string && by->second.asString() == auth->uid;
}

// The history after the write is the history before it plus exactly one entry for `status` by the
// caller; or, when `mayStay`, unchanged.
bool historyGainsOneEntry(const Document& before, const Document& after, const std::string& status,
                          const store::Auth& auth, bool mayStay) {
    const Value* was = fieldOf(before, "statusHistory");
    const Value* is = fieldOf(after, "statusHistory");
    if (mayStay && sameValue(was, is)) return true;
    if (!is || is->kind() != Value::Kind::array) return false;
    static const store::Array none;
    // A missing or non-array old history counts as empty, so an order's first entry can be added
    // to it.
    const store::Array& old = was && was->kind() == Value::Kind::array ? was->asArray() : none;
    const store::Array& now = is->asArray();
    // Example: an old history of 2 entries needs exactly 3 afterwards, with the first 2 equal and
    // in order. Removing, reordering or editing old entries fails.
    if (now.size() != old.size() + 1) return false;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!sameValue(&old[i], &now[i])) return false;
    return isOrderHistoryEntry(now.back(), status, auth);
}

// The photo list holds texts only, and every address not there before is a stored file of this
// order's `phase` folder.
bool photosGainOnlyOwnAddresses(const DownloadAddresses& addresses, const Value* before, const Value* after,
                                const std::string& prefix) {
    // Null or absent photos pass only if they were so before, so a list once set cannot be cleared
    // to null.
    if (isAbsentOrNull(after)) return isAbsentOrNull(before);
    if (after->kind() != Value::Kind::array) return false;
    std::set<std::string> known;
    if (before && before->kind() == Value::Kind::array)
        for (const Value& entry : before->asArray())
            if (entry.kind() == Value::Kind::string) known.insert(entry.asString());
    for (const Value& entry : after->asArray()) {
        if (entry.kind() != Value::Kind::string) return false;
        // Addresses already in the old list pass unchecked, so dropping photos never fails. Each
        // new address must pass isDownloadAddressUnder for `prefix`.
        if (!known.contains(entry.asString()) && !isDownloadAddressUnder(addresses, entry.asString(), prefix))
            return false;
    }
    return true;
}

bool photosValid(const DownloadAddresses& addresses, const std::optional<Document>& before, const Document& after,
                 const std::string& dealershipId, const std::string& orderId) {
    // Example: dealership "d1" and order "o9" give the prefixes "dealerships/d1/orders/o9/before/"
    // and "dealerships/d1/orders/o9/after/".
    const std::string folder = "dealerships/" + dealershipId + "/orders/" + orderId + "/";
    // On a create there is no old list, so every photo address is checked.
    const auto old = [&](const char* key) { return before ? fieldOf(*before, key) : nullptr; };
    return photosGainOnlyOwnAddresses(addresses, old("photosBefore"), fieldOf(after, "photosBefore"),
                                      folder + "before/") &&
           photosGainOnlyOwnAddresses(addresses, old("photosAfter"), fieldOf(after, "photosAfter"), folder + "after/");
}

// An order's estimate as the app writes it whole: its subtotal, tax and total, each a finite
// number, and its currency code as text; nothing else.
bool isOrderEstimate(const Value& estimate) {
    // Four keys exactly: with the three amounts and "currency" required, no other key fits.
    if (estimate.kind() != Value::Kind::map || estimate.asMap().size() != 4) return false;
    const store::Map& fields = estimate.asMap();
    for (const char* amount : {"subtotal", "tax", "total"}) {
        const auto found = fields.find(amount);
        if (found == fields.end() || !found->second.isNumber() || !std::isfinite(found->second.asNumber()))
            return false;
    }
    const auto currency = fields.find("currency");
    return currency != fields.end() && currency->second.kind() == Value::Kind::string;
}

// The kinds every written order holds, whoever writes it.
bool orderFieldsValid(const Document& order) {
    if (!onlyKeys(order, kOrderKeys)) return false;
    const Value* status = fieldOf(order, "status");
    // The status must be one of kOrderStatusWords; a missing or non-text status fails.
    if (!isText(status) || !records::kOrderStatusWords.member(status->asString())) return false;
    const Value* estimate = fieldOf(order, "estimate");
    if (!isAbsentOrNull(estimate) && !isOrderEstimate(*estimate)) return false;
    for (const char* key : {"ownerName", "vehicleLabel", "mechanicUid", "complaint", "diagnosis"})
        if (!isTextOrNull(fieldOf(order, key))) return false;
    for (const char* key : {"promisedAt", "createdAt", "updatedAt"})
        if (!isTimeOrNull(fieldOf(order, key))) return false;
    // Fields left unchecked here, such as "statusHistory" and the photo lists, are checked by the
    // create and update paths.
    return isMileageOrNull(fieldOf(order, "kmIn")) && isMileageOrNull(fieldOf(order, "kmOut"));
}

bool allowOrderCreate(const store::WriteRequest& request, const DownloadAddresses& addresses) {
    const Document& order = *request.after;
    if (!orderFieldsValid(order)) return false;
    const std::string dealershipId = textOf(order, "dealershipId");
    // Only front-desk roles may open an order, and they must name themselves as both advisor and
    // creator.
    if (dealershipId.empty() || !isOrderStaff(request.reader, request.auth, order, records::kFrontDeskRoles))
        return false;
    if (!isCaller(fieldOf(order, "advisorUid"), request.auth) || !isCaller(fieldOf(order, "createdBy"), request.auth))
        return false;
    for (const std::string& key : kServerOrderKeys)
        if (fieldOf(order, key)) return false;
    // A new order is always "abierta" with a pending approval.
    if (textOf(order, "status") != word(OrderStatus::abierta) || approvalWord(order) != word(ApprovalStatus::pending))
        return false;
    // The vehicle is one of that dealership's, and the order's owner is the vehicle's.
    const std::string vehicleId = textOf(order, "vehicleId");
    if (vehicleId.empty()) return false;
    const auto vehicle = documentIn(request.reader, "vehicles", vehicleId);
    if (!vehicle || textOf(*vehicle, "dealershipId") != dealershipId) return false;
    const Value* vehicleOwner = fieldOf(*vehicle, "ownerUid");
    const Value* orderOwner = fieldOf(order, "ownerUid");
    // Example: a vehicle owned by "u1" needs an order with "ownerUid" "u1". A vehicle without an
    // owner needs an order whose owner is absent or null.
    if (isText(vehicleOwner) && !vehicleOwner->asString().empty()) {
        if (!isText(orderOwner) || orderOwner->asString() != vehicleOwner->asString()) return false;
    } else if (!isAbsentOrNull(orderOwner)) {
        return false;
    }
    const Value* history = fieldOf(order, "statusHistory");
    // The history holds exactly one entry: "abierta", by the caller.
    if (!history || history->kind() != Value::Kind::array || history->asArray().size() != 1 ||
        !isOrderHistoryEntry(history->asArray().front(), std::string(word(OrderStatus::abierta)), request.auth))
        return false;
    // The folder uses the path's {orderId}, so photos must sit under the id the order is created
    // at.
    return photosValid(addresses, std::nullopt, order, dealershipId, request.parameters.at("orderId"));
}

bool allowStaffUpdate(const store::WriteRequest& request, const DownloadAddresses& addresses) {
    const Document& before = *request.before;
    const Document& after = *request.after;
    if (!orderFieldsValid(after)) return false;
    // Staff can never change fixed keys. This also keeps them from touching the owner's approval
    // and the server's number, total, delivery time and chat.
    for (const std::string& key : kFixedOrderKeys)
        if (!sameValue(fieldOf(before, key), fieldOf(after, key))) return false;
    const std::string status = textOf(after, "status");
    const bool statusChanged = status != textOf(before, "status");
    // A delivered or cancelled order keeps its state (its photos and notes may still change).
    if (isFinal(textOf(before, "status")) &&
        (statusChanged || !sameValue(fieldOf(before, "statusHistory"), fieldOf(after, "statusHistory"))))
        return false;
    // With the status unchanged, the history may stay as it is or gain one entry for that same
    // status. With a new status, it must gain exactly one entry for it by the caller. Example:
    // "diagnostico" to "cotizada" needs one appended {status: "cotizada", at, byUid}.
    if (!historyGainsOneEntry(before, after, status, request.auth, !statusChanged)) return false;
    return photosValid(addresses, before, after, textOf(after, "dealershipId"), request.parameters.at("orderId"));
}

// The owner's one write: the answer to a pending quote, with the status it implies and its entry.
bool allowOwnerAnswer(const store::WriteRequest& request) {
    const Document& before = *request.before;
    const Document& after = *request.after;
    // Only a quoted order with a pending approval can be answered, so after answering the owner
    // has no further write.
    if (textOf(before, "status") != word(OrderStatus::cotizada) ||
        approvalWord(before) != word(ApprovalStatus::pending))
        return false;
    for (const auto& key : fieldNames(before, after)) {
        if (sameValue(fieldOf(before, key), fieldOf(after, key))) continue;
        // Any changed field outside these four refuses the write; a removed field counts as
        // changed.
        if (key != "approval" && key != "status" && key != "statusHistory" && key != "updatedAt") return false;
    }
    const Value* approval = fieldOf(after, "approval");
    // The approval map holds exactly three keys: the answer that approvalWord reads, "at" as a
    // timestamp, and "byUid" as the caller.
    if (!approval || approval->kind() != Value::Kind::map || approval->asMap().size() != 3) return false;
    const std::string answer = approvalWord(after);
    const auto at = approval->asMap().find("at");
    const auto by = approval->asMap().find("byUid");
    if (answer != word(ApprovalStatus::approved) && answer != word(ApprovalStatus::rejected)) return false;
    if (at == approval->asMap().end() || at->second.kind() != Value::Kind::timestamp) return false;
    if (by == approval->asMap().end() || !isCaller(&by->second, request.auth)) return false;
    const std::string status(
        word(answer == word(ApprovalStatus::approved) ? OrderStatus::aprobada : OrderStatus::cotizada));
    if (textOf(after, "status") != status) return false;
    // "updatedAt" must be the request's server time, as isServerTimeField checks.
    if (!isServerTimeField(after, "updatedAt")) return false;
    return historyGainsOneEntry(before, after, status, request.auth, false);
}

bool allowOrderWrite(const store::WriteRequest& request, const DownloadAddresses& addresses) {
    if (!isSignedIn(request.auth) || !request.after) return false;  // no deletes
    if (!request.before) return allowOrderCreate(request, addresses);
    // Staff are checked before ownership, so a caller who is both is judged by the staff rules
    // only.
    if (isOrderStaff(request.reader, request.auth, *request.before)) return allowStaffUpdate(request, addresses);
    if (isOrderOwner(request.auth, *request.before)) return allowOwnerAnswer(request);
    return false;
}

// Reads of an order's subcollections: its staff and its owner.
bool mayReadOrderPart(store::DocumentReader& reader, const store::Auth& auth, const std::string& orderId) {
    if (!isSignedIn(auth)) return false;
    const auto order = orderDocument(reader, orderId);
    // The order is read through the path's {orderId}; a missing order allows nothing.
    return order && (isOrderStaff(reader, auth, *order) || isOrderOwner(auth, *order));
}

bool allowItemWrite(const store::WriteRequest& request) {
    const auto order = orderDocument(request.reader, request.parameters.at("orderId"));
    if (!order || !isOrderStaff(request.reader, request.auth, *order)) return false;
    // Staff may delete items; the checks below apply only to written items.
    if (!request.after) return true;
    const Document& item = *request.after;
    if (!onlyKeys(item, kItemKeys)) return false;
    const Value* description = fieldOf(item, "description");
    const Value* quantity = fieldOf(item, "quantity");
    const Value* unitPrice = fieldOf(item, "unitPrice");
    const Value* kind = fieldOf(item, "kind");
    const Value* total = fieldOf(item, "total");
    const Value* approved = fieldOf(item, "approved");
    // Description and kind must be text, and quantity and unit price numbers. "total" is optional
    // but numeric when present, and "approved" must be a boolean or null.
    if (!isText(description) || !quantity || !quantity->isNumber() || !unitPrice || !unitPrice->isNumber())
        return false;
    if (!isText(kind) || !records::kOrderItemKindWords.member(kind->asString())) return false;
    if (total && !total->isNumber()) return false;
    if (!isAbsentOrNull(approved) && approved->kind() != Value::Kind::boolean) return false;
    return isTimeOrNull(fieldOf(item, "createdAt")) && isTimeOrNull(fieldOf(item, "updatedAt"));
}

bool allowPaymentCreate(const store::WriteRequest& request) {
    if (request.before || !request.after) return false;  // never changed or deleted
    const auto order = orderDocument(request.reader, request.parameters.at("orderId"));
    if (!order || !isOrderStaff(request.reader, request.auth, *order)) return false;
    const Document& payment = *request.after;
    if (!onlyKeys(payment, kPaymentKeys)) return false;
    const Value* amount = fieldOf(payment, "amount");
    const Value* method = fieldOf(payment, "method");
    const Value* createdAt = fieldOf(payment, "createdAt");
    // The amount must be a finite number other than 0; its sign is not checked.
    if (!amount || !amount->isNumber() || amount->asNumber() == 0 || !std::isfinite(amount->asNumber())) return false;
    if (!isText(fieldOf(payment, "currency")) || !isText(method) ||
        !records::kPaymentMethodWords.member(method->asString()))
        return false;
    if (!isCaller(fieldOf(payment, "receivedBy"), request.auth) || !isTextOrNull(fieldOf(payment, "note")))
        return false;
    // "createdAt" must be the request's server time.
    return isServerTime(createdAt, payment);
}

// The write rules below are wrapped by withTextBounds with these per-field limits.
const TextBounds kOrderTexts{{"ownerName", kNameLength}, {"vehicleLabel", kLabelLength}, {"mechanicUid", kNameLength},
                             {"complaint", kNoteLength}, {"diagnosis", kNoteLength},     {"estimate", kNoteLength}};
const TextBounds kItemTexts{{"description", kNoteLength}, {"kind", kNameLength}};
const TextBounds kPaymentTexts{{"currency", kNameLength}, {"note", kNoteLength}};

}  // namespace

store::CollectionRules serviceOrderRules(const DownloadAddresses& addresses) {
    store::CollectionRules rules;
    rules.pattern = "serviceOrders/{orderId}";
    rules.get = [](const store::GetRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        return !r.stored || isOrderStaff(r.reader, r.auth, *r.stored) || isOrderOwner(r.auth, *r.stored);
    };
    rules.query = [](const store::QueryRequest& r) {
        if (!isSignedIn(r.auth)) return false;
        const Value* owner = store::equalityFilterValue(r.query, "ownerUid");
        // An owner's query must filter "ownerUid" by equality to their own uid. Any other query
        // passes only if isStaffScopedQuery accepts it.
        if (isText(owner) && owner->asString() == r.auth->uid) return true;
        return isStaffScopedQuery(r);
    };
    rules.write = withTextBounds(kOrderTexts,
                                 [addresses](const store::WriteRequest& r) { return allowOrderWrite(r, addresses); });
    return rules;
}

store::CollectionRules orderItemRules() {
    store::CollectionRules rules;
    rules.pattern = "serviceOrders/{orderId}/items/{itemId}";
    rules.get = [](const store::GetRequest& r) {
        // Items and payments share one read rule: mayReadOrderPart on the parent order.
        return mayReadOrderPart(r.reader, r.auth, r.parameters.at("orderId"));
    };
    rules.query = [](const store::QueryRequest& r) {
        return mayReadOrderPart(r.reader, r.auth, r.parameters.at("orderId"));
    };
    rules.write = withTextBounds(kItemTexts, allowItemWrite);
    return rules;
}

store::CollectionRules orderPaymentRules() {
    store::CollectionRules rules;
    rules.pattern = "serviceOrders/{orderId}/payments/{paymentId}";
    rules.get = [](const store::GetRequest& r) {
        return mayReadOrderPart(r.reader, r.auth, r.parameters.at("orderId"));
    };
    rules.query = [](const store::QueryRequest& r) {
        return mayReadOrderPart(r.reader, r.auth, r.parameters.at("orderId"));
    };
    // Payment writes go through allowPaymentCreate, which refuses every update and delete.
    rules.write = withTextBounds(kPaymentTexts, allowPaymentCreate);
    return rules;
}

}  // namespace velmorant::server
