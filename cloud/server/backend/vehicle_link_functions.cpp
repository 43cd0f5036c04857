/*
 * Server functions of the owner-to-dealership link flow. resolveDealershipCode tidies the code
 * sent, finds the dealership whose "inviteCodeOwner" matches, and counts each miss against the
 * caller's account and address, refusing once either limiter no longer allows. answerLinkRequest
 * checks that the caller is a front-desk staff member of the request's dealership and that the
 * request is still pending. For an accept it also checks the vehicle, then commits the request's
 * resolution, the vehicle's link and the owner's earlier orders together. Every refusal is a
 * FunctionError thrown by refuseLink, carrying a "reason" detail when one is given.
 */
#include "backend/vehicle_link_functions.h"

#include "backend/document_fields.h"
#include "backend/linked_owner_orders.h"
#include "backend/vehicle_rules.h"
#include "cloud_server.h"
#include "documents/store_service.h"
#include "util/attempt_limiter.h"

#include "backend/staff_access.h"
#include <velmorant/records/vehicle.h>
#include <velmorant/records/vehicle_link_request.h>
#include <velmorant/store/store_error.h>

#include <algorithm>
#include <map>
#include <memory>

namespace velmorant::server {
namespace {

using nlohmann::json;
using records::LinkRequestStatus;
using store::Document;
using store::FieldPath;
using store::Map;
using store::ResourcePath;
using store::Value;
using store::Write;

// The detail is {"reason": reason} when a reason is given and null otherwise.
[[noreturn]] void refuseLink(const char* code, const std::string& message, const char* reason = nullptr) {
    throw FunctionError(code, message, reason ? json{{"reason", reason}} : json(nullptr));
}

bool isBlank(const Value* value) { return !isNonBlankText(value); }

// ---- resolveDealershipCode ---------------------------------------------------------------------

// Unknown codes tried by each account and from each address: a code reveals a dealership's name,
// phone and address, so guessing is slowed for a caller with many accounts as well.
struct CodeLookupLimits {
    // Both limiters share one window length but have their own bound.
    CodeLookupLimits(const ServerConfig& config)
        : byAccount(config.codeLookupFailuresPerAccount, config.codeLookupWindowSeconds),
          byAddress(config.codeLookupFailuresPerAddress, config.codeLookupWindowSeconds) {}
    AttemptLimiter byAccount;
    AttemptLimiter byAddress;
};

// Trims ASCII whitespace at both ends, upper-cases ASCII letters and accepts 4 to 32 letters or
// digits. " ab12cd\n" becomes "AB12CD", while "ab-12" becomes "AB-12" and is refused; anything
// refused or not a string gives an empty code.
std::string normalisedCode(const json& data) {
    if (!data.is_object() || !data.contains("code") || !data["code"].is_string()) return {};
    std::string code = data["code"].get<std::string>();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    code.erase(code.begin(), std::find_if_not(code.begin(), code.end(), blank));
    code.erase(std::find_if_not(code.rbegin(), code.rend(), blank).base(), code.end());
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    const bool wellFormed = code.size() >= 4 && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
                                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                            });
    return wellFormed ? code : std::string();
}

json resolveDealershipCode(CloudServer& server, CodeLookupLimits& limits, const CallContext& caller, const json& data) {
    // Checked before any look-up, so a caller past either bound is refused even for a good code.
    const std::int64_t now = server.auth().now();
    if (!limits.byAccount.allows(caller.uid, now) || !limits.byAddress.allows(caller.address, now))
        refuseLink("resource-exhausted", "Too many unknown codes; wait a few minutes.", "too-many-requests");
    const std::string code = normalisedCode(data);
    std::optional<Document> dealership;
    // A malformed code skips the query but still counts as a miss below.
    if (!code.empty()) {
        store::Query query;
        query.collection = ResourcePath::parse("dealerships");
        query.filters.push_back({FieldPath({"inviteCodeOwner"}), store::FilterOp::equal, Value(code)});
        query.limit = 1;
        auto found = server.documents().store().runQuery(query);
        if (!found.empty()) dealership = std::move(found.front());
    }
    // Only misses are recorded, so found codes never use up an account's or an address's attempts.
    if (!dealership) {
        limits.byAccount.record(caller.uid, now);
        limits.byAddress.record(caller.address, now);
        // "invalid-argument" keeps the reason on its way to the app, where "not-found" would drop it.
        refuseLink("invalid-argument", "No dealership has that code.", "DEALERSHIP_NOT_FOUND");
    }
    // Only "name" is always present; "logoUrl", "phone" and "address" are added only when stored
    // as text.
    json result{{"dealershipId", dealership->path.lastSegment()}, {"name", textOf(*dealership, "name")}};
    for (const char* key : {"logoUrl", "phone", "address"}) {
        if (const Value* value = fieldOf(*dealership, key); value && value->kind() == Value::Kind::string)
            result[key] = value->asString();
    }
    return result;
}

// ---- acceptVehicleLink / rejectVehicleLink -----------------------------------------------------

// The document `id` names in `collection`; invalid-argument when `id` is not a document id.
ResourcePath documentPath(const json& data, const char* key, const char* collection) {
    // Absent, non-string and empty ids are refused before parsing.
    if (!data.is_object() || !data.contains(key) || !data[key].is_string() || data[key].get<std::string>().empty())
        refuseLink("invalid-argument", std::string("\"") + key + "\" must name a document.");
    try {
        // Parsing or the child step may throw on an id that is not one path segment; every such
        // failure becomes the same invalid-argument.
        ResourcePath path = ResourcePath::parse(collection).child(data[key].get<std::string>());
        if (!path.isDocument()) throw std::invalid_argument("not a document");
        return path;
    } catch (const std::exception&) {
        // refuseLink never returns, so no path leaves the function without a value.
        refuseLink("invalid-argument", std::string("\"") + key + "\" must name a document.");
    }
}

// Accepts (`answer` accepted, linking the vehicle "vehicleId" names) or rejects the request.
json answerLinkRequest(CloudServer& server, const CallContext& caller, const json& data, LinkRequestStatus answer) {
    const std::string answerWord(word(answer));
    StoreService& documents = server.documents();
    const ResourcePath requestPath = documentPath(data, "requestId", "vehicleLinkRequests");
    // Only an accept needs "vehicleId", and it is checked before anything is read.
    const std::optional<ResourcePath> vehiclePath = answer == LinkRequestStatus::accepted
                                                        ? std::optional(documentPath(data, "vehicleId", "vehicles"))
                                                        : std::nullopt;

    const auto request = documents.store().get(requestPath);
    if (!request) refuseLink("not-found", "No link request has that id.");
    const std::string dealershipId = textOf(*request, "dealershipId");
    // Permission comes from the caller's verified uid and the stored request's dealership, through
    // the front-desk check of isVehicleEditor, never from ids the caller sends.
    const store::Auth auth = store::AuthContext{caller.uid};
    if (dealershipId.empty() || !isVehicleEditor(documents.reader(), auth, dealershipId))
        refuseLink("permission-denied", "Only the dealership's staff answer its link requests.");

    const std::string status = textOf(*request, "status");
    // A repeat of the same answer is a no-op: an accept of v1 repeated with v1 returns {}, while
    // an accept with v2 or a reject after an accept is refused with REQUEST_NOT_PENDING.
    if (status != word(LinkRequestStatus::pending)) {
        const bool sameAnswer =
            status == answerWord && (!vehiclePath || textOf(*request, "vehicleId") == vehiclePath->lastSegment());
        if (sameAnswer) return json::object();  // a repeated answer: already done
        refuseLink("failed-precondition", "The request has already been answered.", "REQUEST_NOT_PENDING");
    }

    Map requestFields{{"status", answerWord}, {"resolvedBy", caller.uid}};
    std::vector<FieldPath> requestMask{FieldPath({"status"}), FieldPath({"resolvedBy"})};
    std::vector<Write> writes;
    if (vehiclePath) {
        const auto vehicle = documents.store().get(*vehiclePath);
        // A vehicle of another dealership is reported as missing, like one that does not exist.
        if (!vehicle || textOf(*vehicle, "dealershipId") != dealershipId)
            refuseLink("not-found", "The dealership has no such vehicle.");
        const std::string ownerUid = textOf(*request, "ownerUid");
        const Value* linkedOwner = fieldOf(*vehicle, "ownerUid");
        // A vehicle with no owner, or already linked to this request's owner, may be linked; any
        // other owner is refused.
        if (linkedOwner && !linkedOwner->isNull() &&
            !(linkedOwner->kind() == Value::Kind::string && linkedOwner->asString() == ownerUid))
            refuseLink("failed-precondition", "The vehicle is linked to another owner.", "VEHICLE_ALREADY_LINKED");

        Map vehicleFields{{"ownerUid", ownerUid},
                          {"linkStatus", std::string(records::word(records::VehicleLinkStatus::linked))}};
        std::vector<FieldPath> vehicleMask{FieldPath({"ownerUid"}), FieldPath({"linkStatus"})};
        // The owner's name and phone from the request fill only blank vehicle fields and never
        // replace what staff entered.
        for (const char* key : {"ownerName", "ownerPhone"}) {
            const Value* fromRequest = fieldOf(*request, key);
            if (isBlank(fieldOf(*vehicle, key)) && !isBlank(fromRequest)) {
                vehicleFields[key] = *fromRequest;
                vehicleMask.push_back(FieldPath({key}));
            }
        }
        // The name the vehicle carries once linked names the owner in the conversations he joins.
        const auto nameAfter = vehicleFields.find("ownerName");
        const Value* keptName = fieldOf(*vehicle, "ownerName");
        // The name the vehicle ends with: the copied one, else the stored one, else null.
        const Value linkedName = nameAfter != vehicleFields.end() ? nameAfter->second : keptName ? *keptName : Value();
        Write link = Write::update(*vehiclePath, std::move(vehicleFields), std::move(vehicleMask));
        // The vehicle must be unchanged since it was read; a change in between fails its
        // precondition.
        link.precondition.updateTime = vehicle->updateTime;
        link.transforms.push_back({FieldPath({"updatedAt"}), store::TransformKind::serverTimestamp, Value()});
        writes.push_back(std::move(link));
        // Orders opened before the link reach the owner too.
        if (!ownerUid.empty()) {
            // Orders of this vehicle opened before the link get writes that carry the owner and
            // the linked name.
            for (Write& order : linkedOwnerOrderWrites(documents.store(), dealershipId, vehiclePath->lastSegment(),
                                                       ownerUid, linkedName))
                writes.push_back(std::move(order));
        }
        requestFields["vehicleId"] = vehiclePath->lastSegment();
        requestMask.push_back(FieldPath({"vehicleId"}));
    }
    Write resolved = Write::update(requestPath, std::move(requestFields), std::move(requestMask));
    resolved.precondition.updateTime = request->updateTime;
    resolved.transforms.push_back({FieldPath({"resolvedAt"}), store::TransformKind::serverTimestamp, Value()});
    // The request's write goes first, with its own updateTime precondition, so a request answered
    // meanwhile fails its precondition; all writes are sent in one commit.
    writes.insert(writes.begin(), std::move(resolved));
    documents.commitAsServer({std::move(writes), {}});
    return json::object();
}

}  // namespace

void installVehicleLinkFunctions(CloudServer& server) {
    // One set of limiters for the server's lifetime, shared by every call through the captured
    // shared_ptr; the server itself is captured by reference.
    auto limits = std::make_shared<CodeLookupLimits>(server.config());
    auto& functions = server.functions();
    functions.add("resolveDealershipCode", [&server, limits](const CallContext& c, const json& d) {
        return resolveDealershipCode(server, *limits, c, d);
    });
    functions.add("acceptVehicleLink", [&server](const CallContext& c, const json& d) {
        return answerLinkRequest(server, c, d, LinkRequestStatus::accepted);
    });
    functions.add("rejectVehicleLink", [&server](const CallContext& c, const json& d) {
        return answerLinkRequest(server, c, d, LinkRequestStatus::rejected);
    });
}

}  // namespace velmorant::server
