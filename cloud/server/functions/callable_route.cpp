/*
 * Answers one callable request by checking, in order, the method, that the named function exists,
 * the bearer ID token, and a JSON object body with "data", then calls the handler. Each failed
 * check returns an error response at once. A handler's result is wrapped in {"result": ...}. A
 * FunctionError keeps its own code and details, and any other exception becomes "internal".
 */
#include "functions/callable_route.h"

#include "auth/auth_service.h"
#include "util/json_input.h"
#include "util/throttled_log.h"

namespace velmorant::server {

HttpResponse handleCallable(const HttpRequest& request, const FunctionRegistry& functions, AuthService& auth) {
    // Everything after the prefix, slashes included, is the name that is looked up.
    const std::string name = request.path.substr(std::string_view(kFunctionsPathPrefix).size());
    if (request.method != "POST")
        return errorResponse("invalid-argument", "Server functions are called with POST.", nullptr, 405);
    const FunctionHandler* handler = functions.find(name);
    // The name is looked up before the token is checked, so an unknown name is answered not-found
    // even without a token.
    if (!handler) return errorResponse("not-found", "No server function is named \"" + name + "\".");

    const std::string bearer = "Bearer ";
    // The comparison is case-sensitive: a header that starts "bearer " is refused.
    if (request.authorization.compare(0, bearer.size(), bearer) != 0)
        return errorResponse("unauthenticated", "The call carries no ID token.");
    CallContext caller;
    try {
        const VerifiedToken token = auth.verifyIdToken(request.authorization.substr(bearer.size()));
        caller = {token.uid, token.email, token.claims, request.addressGroup};
    } catch (const AuthFailure&) {
        return errorResponse("unauthenticated", "The ID token is not valid.");
    }

    if (!isJsonContentType(request.contentType))
        return errorResponse("invalid-argument", "The body must be application/json.");
    // A parse failure yields a discarded value instead of throwing, which the next check tests
    // for.
    const nlohmann::json body = parseUntrustedJson(request.body);
    if (body.is_discarded() || !body.is_object() || !body.contains("data"))
        return errorResponse("invalid-argument", "The body must be a JSON object with a \"data\" member.");

    try {
        nlohmann::json result = (*handler)(caller, body["data"]);
        return HttpResponse::json(200, {{"result", std::move(result)}});
    } catch (const FunctionError& error) {
        return errorResponse(error.code(), error.what(), error.details());
    } catch (const std::exception& error) {
        // Handlers check the caller's data and refuse it with FunctionError; whatever else throws
        // (stored data of an unexpected shape, a failed commit) is the service's fault. The caller
        // learns only that; the log keeps the cause.
        refusalLog().write(request.addressGroup, "server function " + name + " failed",
                           "error: server function " + name + " failed: " + error.what());
        // The caller gets a fixed message. The cause goes to the refusal log, keyed by the
        // caller's address group.
        return errorResponse("internal", "The server function failed.");
    } catch (...) {
        // This catches exceptions not derived from std::exception, which have no message to log.
        refusalLog().write(request.addressGroup, "server function " + name + " failed",
                           "error: server function " + name + " failed");
        return errorResponse("internal", "The server function failed.");
    }
}

}  // namespace velmorant::server
