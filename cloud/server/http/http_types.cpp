#include "http/http_types.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velmorant::server {

std::string statusNameOf(const std::string& code) {
    std::string name = code;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return c == '-' ? '_' : static_cast<char>(std::toupper(c));
    });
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
    return found == statuses.end() ? 500 : found->second;
}

HttpResponse errorResponse(const std::string& code, const std::string& message, const nlohmann::json& details,
                           int httpStatus) {
    const int status = httpStatus ? httpStatus : httpStatusOf(code);
    nlohmann::json error = {{"code", status}, {"status", statusNameOf(code)}, {"message", message}};
    if (!details.is_null()) error["details"] = details;
    return HttpResponse::json(status, {{"error", error}});
}

namespace {
struct TooDeep {};
}  // namespace

nlohmann::json parseRequestJson(const std::string& body, int maxDepth) {
    try {
        return nlohmann::json::parse(
            body,
            [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (depth > maxDepth) throw TooDeep{};
                return true;
            },
            false);
    } catch (const TooDeep&) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

bool isJsonContentType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type == "application/json";
}

}  // namespace velmorant::server
