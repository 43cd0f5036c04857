#pragma once
#include <stdexcept>
#include <string>

namespace velmorant::server {

// A refused authentication request. `code` is the client's code ("email-already-in-use", ...);
// on the wire the message is its upper-case form with underscores ("EMAIL_ALREADY_IN_USE").
class AuthFailure : public std::runtime_error {
public:
    explicit AuthFailure(std::string code, int httpStatus = 400)
        : std::runtime_error(code), code_(std::move(code)), httpStatus_(httpStatus) {}
    const std::string& code() const { return code_; }
    int httpStatus() const { return httpStatus_; }

private:
    std::string code_;
    int httpStatus_;
};

}  // namespace velmorant::server
