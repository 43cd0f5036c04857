#pragma once
// Server functions: C++ handlers registered by name and called with the verified caller.

#include "auth/id_token.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace velmorant::server {

// The verified caller of a function.
struct CallContext {
    std::string uid;
    std::string email;
    nlohmann::json claims;  // custom claims of the ID token
    std::string address;    // the peer's network address, for limits per address
};

// Thrown by a handler to answer with a canonical code ("failed-precondition", ...), a message and
// optional details (such as {"reason": "INVITE_EXPIRED"}).
class FunctionError : public std::runtime_error {
public:
    FunctionError(std::string code, std::string message, nlohmann::json details = nullptr)
        : std::runtime_error(message), code_(std::move(code)), details_(std::move(details)) {}
    const std::string& code() const { return code_; }
    const nlohmann::json& details() const { return details_; }

private:
    std::string code_;
    nlohmann::json details_;
};

// A text member of the caller's data. A missing member or one of another kind is the caller's
// mistake ("invalid-argument"); handlers read `data` with checks like this one, because any other
// failure inside a handler (stored data of an unexpected shape included) answers "internal".
inline std::string requiredDataText(const nlohmann::json& data, const char* key) {
    const auto found = data.is_object() ? data.find(key) : data.end();
    if (found == data.end() || !found->is_string())
        throw FunctionError("invalid-argument", std::string("\"") + key + "\" must be a text.");
    return found->get<std::string>();
}

using FunctionHandler = std::function<nlohmann::json(const CallContext& caller, const nlohmann::json& data)>;

class FunctionRegistry {
public:
    void add(std::string name, FunctionHandler handler) { handlers_[std::move(name)] = std::move(handler); }
    const FunctionHandler* find(const std::string& name) const {
        const auto found = handlers_.find(name);
        return found == handlers_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, FunctionHandler> handlers_;
};

}  // namespace velmorant::server
