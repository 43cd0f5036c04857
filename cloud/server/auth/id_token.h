#pragma once
// ID tokens: compact JWTs signed with Ed25519 ("EdDSA"), valid for one hour.

#include "auth/signing_key.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::server {

inline constexpr std::int64_t kIdTokenLifetimeSeconds = 3600;

// What a verified token says about its caller.
struct VerifiedToken {
    std::string uid;
    std::string email;
    nlohmann::json claims = nlohmann::json::object();  // the custom claims only
    std::int64_t issuedAt = 0;
    std::int64_t expiresAt = 0;
};

class IdTokens {
public:
    IdTokens(SigningKey key, std::string projectId);

    std::string issue(std::string_view uid, std::string_view email, const nlohmann::json& customClaims,
                      std::int64_t now) const;
    // The caller when the signature, the algorithm, the issuer, the audience and the lifetime hold.
    std::optional<VerifiedToken> verify(std::string_view token, std::int64_t now) const;

    const SigningKey& key() const { return key_; }
    const std::string& issuer() const { return issuer_; }

private:
    SigningKey key_;
    std::string projectId_;
    std::string issuer_;
};

// Names a token reserves; custom claims may not use them.
bool isReservedClaim(std::string_view name);

}  // namespace velmorant::server
