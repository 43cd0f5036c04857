#pragma once
// What the HTTP layer hands a route, and what a route answers. Free of the network library.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <string>

namespace velmorant::server {

struct HttpRequest {
    std::string method;       // "POST", "GET", ...
    std::string path;         // the target without its query
    std::string query;        // the text after "?", still percent-encoded
    std::string contentType;  // as sent
    std::string authorization;
    std::string origin;       // the Origin header a browser adds; empty when absent
    std::string body;
    std::string remoteAddress;
    // The key budgets per address use (addressGroupOf: an IPv6 /64 is one group).
    std::string addressGroup;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";

    static HttpResponse json(int status, const nlohmann::json& value) {
        return {status, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
};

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
HttpResponse errorResponse(const std::string& code, const std::string& message,
                           const nlohmann::json& details = nullptr, int httpStatus = 0);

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
