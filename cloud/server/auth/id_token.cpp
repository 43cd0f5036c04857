/*
 * Issues and checks compact JWTs signed with the server's Ed25519 key. issue puts the custom
 * claims and then the standard ones into the payload, base64url-encodes header and payload, and
 * signs the joined text. verify takes these steps in reverse and checks the signature before
 * parsing any JSON. isReservedClaim keeps custom claims off the names issue sets or verify reads.
 */
#include "auth/id_token.h"

#include "util/crypto.h"
#include "util/json_input.h"

#include <sodium.h>

#include <array>

namespace velmorant::server {
namespace {

constexpr std::array<std::string_view, 11> kReserved = {"iss",       "aud",     "sub", "iat",   "exp", "nbf",
                                                        "auth_time", "user_id", "uid", "email", "jti"};

}  // namespace

// An exact, case-sensitive match against the eleven names by a linear scan.
bool isReservedClaim(std::string_view name) {
    for (std::string_view reserved : kReserved)
        if (reserved == name) return true;
    return false;
}

IdTokens::IdTokens(SigningKey key, std::string projectId)
    : key_(std::move(key)), projectId_(std::move(projectId)), issuer_("velmorant-cloud/" + projectId_) {}

std::string IdTokens::issue(std::string_view uid, std::string_view email, const nlohmann::json& customClaims,
                            std::int64_t now) const {
    const nlohmann::json header = {{"alg", "EdDSA"}, {"typ", "JWT"}, {"kid", key_.keyId}};
    nlohmann::json payload = nlohmann::json::object();
    // Custom claims go in first and reserved names are skipped, so the standard fields set below
    // always win.
    if (customClaims.is_object())
        for (const auto& [name, value] : customClaims.items())
            if (!isReservedClaim(name)) payload[name] = value;
    payload["iss"] = issuer_;
    payload["aud"] = projectId_;
    payload["sub"] = uid;
    payload["user_id"] = uid;
    payload["email"] = email;
    payload["iat"] = now;
    // auth_time is set to the issue time on every call, refreshes included.
    payload["auth_time"] = now;
    payload["exp"] = now + kIdTokenLifetimeSeconds;

    // The signature covers the encoded text "header.payload", exactly as verify cuts it back out
    // of the token.
    const std::string signingInput = base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signingInput.data()),
                         signingInput.size(), reinterpret_cast<const unsigned char*>(key_.secretKey.data()));
    return signingInput + "." +
           base64UrlEncode(std::string_view(reinterpret_cast<const char*>(signature), sizeof signature));
}

std::optional<VerifiedToken> IdTokens::verify(std::string_view token, std::int64_t now) const {
    // Needs exactly three dot-separated parts; a missing dot or a third one fails.
    const size_t firstDot = token.find('.');
    if (firstDot == std::string_view::npos) return std::nullopt;
    const size_t secondDot = token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos)
        return std::nullopt;

    std::string headerText, payloadText, signature;
    if (!base64UrlDecode(token.substr(0, firstDot), headerText) ||
        !base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1), payloadText) ||
        !base64UrlDecode(token.substr(secondDot + 1), signature) || signature.size() != crypto_sign_BYTES)
        return std::nullopt;

    // Verifies the signature over the still-encoded first two parts before any JSON is parsed, so
    // unsigned content never reaches the parser.
    const std::string_view signingInput = token.substr(0, secondDot);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(),
                                    reinterpret_cast<const unsigned char*>(key_.publicKey.data())) != 0)
        return std::nullopt;

    const nlohmann::json header = parseUntrustedJson(headerText);
    const nlohmann::json payload = parseUntrustedJson(payloadText);
    if (!header.is_object() || !payload.is_object() || header.value("alg", "") != "EdDSA") return std::nullopt;
    const auto text = [&](const char* name) {
        const auto found = payload.find(name);
        return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    const auto number = [&](const char* name) -> std::optional<std::int64_t> {
        const auto found = payload.find(name);
        if (found == payload.end() || !found->is_number_integer()) return std::nullopt;
        return found->get<std::int64_t>();
    };
    const auto issuedAt = number("iat");
    const auto expiresAt = number("exp");
    // A token is accepted while exp is later than now: with exp 4600 it fails at now 4600. Both
    // iat and exp must be integers, and sub must be a non-empty string.
    if (text("iss") != issuer_ || text("aud") != projectId_ || text("sub").empty() || !issuedAt || !expiresAt ||
        *expiresAt <= now)
        return std::nullopt;

    VerifiedToken verified;
    verified.uid = text("sub");
    verified.email = text("email");
    verified.issuedAt = *issuedAt;
    verified.expiresAt = *expiresAt;
    // Only non-reserved names reach claims, mirroring what issue let in.
    for (const auto& [name, value] : payload.items())
        if (!isReservedClaim(name)) verified.claims[name] = value;
    return verified;
}

}  // namespace velmorant::server
