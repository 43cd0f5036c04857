/*
 * Maps error codes to HTTP statuses and JSON error bodies, and parses request pieces: content
 * types, percent-encoded query parameters and URL origins. errorResponse builds on statusNameOf
 * and httpStatusOf, and queryParameter on percentDecode. The parsers report malformed input as an
 * empty optional.
 */
#include "http/http_types.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velmorant::server {

// Upper-cases the code and turns hyphens into underscores, so "invalid-argument" becomes
// "INVALID_ARGUMENT".
std::string statusNameOf(const std::string& code) {
    std::string name = code;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c == '-' ? '_' : static_cast<char>(std::toupper(c)); });
    return name;
}

int httpStatusOf(const std::string& code) {
    static const std::map<std::string, int> statuses = {
        {"ok", 200},
        {"cancelled", 499},
        {"unknown", 500},
        {"invalid-argument", 400},
        {"deadline-exceeded", 504},
        {"not-found", 404},
        {"already-exists", 409},
        {"permission-denied", 403},
        {"resource-exhausted", 429},
        {"failed-precondition", 400},
        {"aborted", 409},
        {"out-of-range", 400},
        {"unimplemented", 501},
        {"internal", 500},
        {"unavailable", 503},
        {"data-loss", 500},
        {"unauthenticated", 401},
    };
    const auto found = statuses.find(code);
    // Any code not in the table, including an empty one, gives 500.
    return found == statuses.end() ? 500 : found->second;
}

HttpResponse errorResponse(const std::string& code, const std::string& message, const nlohmann::json& details,
                           int httpStatus) {
    // A zero httpStatus means the status comes from the code; for example, "not-found" with 0
    // gives 404 and the body {"error":{"code":404,"status":"NOT_FOUND","message":...}}.
    const int status = httpStatus ? httpStatus : httpStatusOf(code);
    nlohmann::json error = {{"code", status}, {"status", statusNameOf(code)}, {"message", message}};
    // The details key appears only when details is not null.
    if (!details.is_null()) error["details"] = details;
    return HttpResponse::json(status, {{"error", error}});
}

bool isJsonContentType(const std::string& contentType) {
    // Parameters after the first ';' are dropped, then whitespace is removed and the rest
    // lower-cased, so "Application/JSON ; charset=utf-8" matches.
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type == "application/json";
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // A '%' needs two characters after it, so a trailing "%" or "%2" makes the whole text
            // invalid rather than being copied as is.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> queryParameter(std::string_view query, std::string_view name) {
    std::size_t start = 0;
    // The test is <= so that an empty query, or an empty pair after a trailing '&', is still
    // compared; the loop ends once start passes the end. The first pair whose raw, undecoded name
    // matches wins.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            // A pair with no '=' matches with an empty value, so "a&b=1" gives "" for "a", not
            // none.
            return percentDecode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1), true);
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> originOf(std::string_view url) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const std::string_view rest = url.substr(schemeEnd + 3);
    // The authority runs up to the first '/', '?' or '#', or to the end.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Authorities with userinfo ("user@host") are refused.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    // "[v6]:port", "host:port" or either without a port.
    const std::size_t closing = authority.front() == '[' ? authority.find(']') : 0;
    if (closing == std::string_view::npos) return std::nullopt;
    const std::size_t colon = authority.find(':', closing);
    std::string host = lower(authority.substr(0, colon));
    if (host.empty() || host == "[]") return std::nullopt;
    std::string port;
    if (colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        // Allowing at most five digits keeps std::stoi from overflowing before the 65535 check.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(digits)) > 65535)
            return std::nullopt;
        // The round trip through int drops leading zeros, so "0080" becomes "80".
        port = std::to_string(std::stoi(std::string(digits)));
    }
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

}  // namespace velmorant::server
