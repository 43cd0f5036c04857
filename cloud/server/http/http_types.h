#pragma once
// What the HTTP layer hands a route, and what a route answers. Free of the network library.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>

namespace velmorant::server {

class ReceivedFile;

struct HttpRequest {
    std::string method;       // "POST", "GET", ...
    std::string path;         // the target without its query
    std::string query;        // the text after "?", still percent-encoded
    std::string contentType;  // as sent
    std::string authorization;
    std::string origin;  // the Origin header a browser adds; empty when absent
    std::string body;
    // A body the listener streamed to disk (an accepted upload); `body` is then empty.
    std::shared_ptr<const ReceivedFile> bodyFile;
    std::string remoteAddress;
    // The key budgets per address use (addressGroupOf: an IPv6 /64 is one group).
    std::string addressGroup;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    int retryAfterSeconds = 0;  // sent as Retry-After when positive

    static HttpResponse json(int status, const nlohmann::json& value) {
        return {status, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
};

// What a route decides from a request's head (no body yet) under a prefix the listener admits
// that way: a refusal is answered at once and the body never read; an acceptance may have the
// body streamed to a temporary file and names the account it counts against.
struct BodyAdmission {
    std::optional<HttpResponse> refusal;
    bool streamToFile = false;
    std::string accountUid;  // empty: not known from the head
};
using BodyAdmitter = std::function<BodyAdmission(const HttpRequest& head, std::optional<std::uint64_t> declaredLength)>;
// Whether a request, judged from its head, comes from a signed-in user or signs one in: its body may
// then use the part of the in-flight budget anonymous bodies cannot take. Asked only when a body
// needs that part.
using TrustCheck = std::function<bool(const HttpRequest& head)>;

// Answers a request; called once, on the I/O thread.
using Responder = std::function<void(HttpResponse)>;
using RouteHandler = std::function<void(const HttpRequest&, Responder)>;

// Runs work: `post` on the I/O thread (which owns the databases), `offload` on the hashing pool.
struct Executors {
    std::function<void(std::function<void()>)> post;
    std::function<void(std::function<void()>)> offload;
};

// The canonical error codes and their wire forms.
std::string statusNameOf(const std::string& code);  // "invalid-argument" -> "INVALID_ARGUMENT"
int httpStatusOf(const std::string& code);          // "invalid-argument" -> 400

// The error body every route uses: {"error": {"code", "status", "message"[, "details"]}}.
HttpResponse errorResponse(const std::string& code, const std::string& message, const nlohmann::json& details = nullptr,
                           int httpStatus = 0);

// Decodes %XX escapes (and "+" as a space when `plusIsSpace`); none for a malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);
// The decoded value of the first `name=` parameter of a query text, or none.
std::optional<std::string> queryParameter(std::string_view query, std::string_view name);

// True for "application/json" with or without parameters.
bool isJsonContentType(const std::string& contentType);

// The origin of an http(s) address as "scheme://host[:port]": scheme and host in small letters,
// the scheme's default port left out, so two spellings of one origin compare equal. None for
// another scheme, an empty host, user information or a port that is not a number up to 65535.
std::optional<std::string> originOf(std::string_view url);

}  // namespace velmorant::server
