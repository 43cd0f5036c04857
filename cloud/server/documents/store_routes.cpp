/*
 * Builds the store's HTTP POST routes: each wraps a step (get, query or commit) with the caller
 * lookup, the JSON body check and the mapping of failures to responses. The caller is found from
 * the bearer token before the body is read, so a bad token is answered without parsing it. Each
 * step asks the access rules before it returns data. Store errors, auth failures and any other
 * exception each get their own response, and only the last is also logged.
 */
#include "documents/store_routes.h"

#include "auth/auth_failure.h"
#include "auth/auth_service.h"
#include "documents/store_refusal.h"
#include "documents/store_service.h"
#include "util/json_input.h"
#include "util/throttled_log.h"

#include <velmorant/store/store_error.h>
#include <velmorant/store/store_json.h>
#include <velmorant/store/value_json.h>

namespace velmorant::server {
namespace {

using nlohmann::json;

// A body not declared as JSON is refused with invalid-argument before any parsing; a parse failure
// or a non-object such as an array or a number is refused too.
json storeRequestBody(const HttpRequest& request) {
    if (!isJsonContentType(request.contentType))
        store::fail(store::ErrorCode::invalidArgument, "The body must be JSON (application/json).");
    json body = parseUntrustedJson(request.body);
    if (body.is_discarded() || !body.is_object())
        store::fail(store::ErrorCode::invalidArgument, "The body is not a JSON object.");
    return body;
}

// Declared noreturn, so callers use it as the end of a refused branch.
[[noreturn]] void denied(const std::string& what) {
    store::fail(store::ErrorCode::permissionDenied, "Missing or insufficient permissions to " + what + ".");
}

json readTimeOf(StoreService& service) { return store::formatTimestamp(service.store().engine().lastCommitTime()); }

json getDocumentRoute(StoreService& service, const store::Auth& caller, const json& body) {
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string())
        store::fail(store::ErrorCode::invalidArgument, "A get names its document in \"name\".");
    const auto path = store::ResourcePath::parseDocument(name->get<std::string>());
    const auto stored = service.store().get(path);
    // The stored document, or nullopt when it is absent, goes to the rules, so a get of a missing
    // document is still decided and, if allowed, answered with null.
    if (!service.rules().allowGet(caller, path, stored, service.reader()))
        denied("read " + store::quoted(path.toString()));
    return {{"document", stored ? store::documentToJson(*stored) : json(nullptr)}, {"readTime", readTimeOf(service)}};
}

json runQuery(StoreService& service, const store::Auth& caller, const json& body) {
    const store::Query query = store::queryFromJson(body);
    // The query is checked before the rules are asked, and run only after they allow it.
    store::checkQuery(query);
    if (!service.rules().allowQuery(caller, query, service.reader()))
        denied("query " + store::quoted(query.collection.toString()));
    json documents = json::array();
    for (const auto& document : service.store().runQuery(query)) documents.push_back(store::documentToJson(document));
    return {{"documents", std::move(documents)}, {"readTime", readTimeOf(service)}};
}

json commit(StoreService& service, const store::Auth& caller, const json& body) {
    // Nobody may write: an anonymous commit costs no store work and leaves no mark.
    if (!caller) store::fail(store::ErrorCode::unauthenticated, "A commit needs a signed-in caller's ID token.");
    return store::commitResultToJson(service.commitAs(caller, store::commitRequestFromJson(body)));
}

using StoreStep = json (*)(StoreService&, const store::Auth&, const json&);

RouteHandler storeRoute(StoreService& service, AuthService& auth, const char* name, StoreStep step) {
    // Captures service and auth by reference, so both must outlive the route table.
    return [&service, &auth, name, step](const HttpRequest& request, Responder respond) {
        try {
            const store::Auth caller = storeCallerOf(request, auth);
            respond(HttpResponse::json(200, step(service, caller, storeRequestBody(request))));
        } catch (const store::StoreError& error) {
            respond(storeRefusal(error));
        } catch (const AuthFailure& failure) {
            respond(errorResponse(failure.code(), "The ID token is missing, altered or expired.", nullptr,
                                  failure.httpStatus()));
        } catch (const std::exception& error) {
            // The route's name and the exception text go to the log under the request's address
            // group, while the client sees only a generic internal error.
            const std::string reason = std::string(name) + " failed";
            refusalLog().write(request.addressGroup, reason, "error: " + reason + ": " + error.what());
            respond(errorResponse("internal", "The request failed."));
        }
    };
}

}  // namespace

store::Auth storeCallerOf(const HttpRequest& request, AuthService& auth) {
    // No header means an anonymous caller (an empty Auth), not a failure; a header without the
    // exact "Bearer " prefix throws a 401 unauthenticated.
    if (request.authorization.empty()) return std::nullopt;
    const std::string bearer = "Bearer ";
    if (request.authorization.compare(0, bearer.size(), bearer) != 0) throw AuthFailure("unauthenticated", 401);
    const VerifiedToken token = auth.verifyIdToken(request.authorization.substr(bearer.size()));
    return store::AuthContext{token.uid, token.claims};
}

void addStoreRoutes(std::map<std::string, RouteHandler>& routes, StoreService& store, AuthService& auth) {
    routes["POST /v1/store:get"] = storeRoute(store, auth, "store get", &getDocumentRoute);
    routes["POST /v1/store:runQuery"] = storeRoute(store, auth, "store query", &runQuery);
    routes["POST /v1/store:commit"] = storeRoute(store, auth, "store commit", &commit);
}

}  // namespace velmorant::server
