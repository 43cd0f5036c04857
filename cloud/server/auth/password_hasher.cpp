/*
 * Wraps libsodium's Argon2id string API. hash encodes the salt and cost into its result, so verify
 * needs only that string and still accepts hashes made at another cost.
 */
#include "auth/password_hasher.h"

#include "util/crypto.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace velmorant::server {

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string PasswordHasher::hash(std::string_view password) const {
    ensureSodium();
    char encoded[crypto_pwhash_STRBYTES];
    // A nonzero result is reported as running out of memory for the configured cost.
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), cost_.operations, cost_.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return encoded;
}

bool PasswordHasher::verify(const std::string& encodedHash, std::string_view password) const {
    ensureSodium();
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

// Built once, on first use, from a random password. The function-local mutex is shared by every
// hasher and keeps concurrent first calls from hashing twice.
const std::string& PasswordHasher::decoyHash() const {
    static std::mutex guard;
    std::lock_guard lock(guard);
    if (decoy_.empty()) decoy_ = hash(randomToken());
    return decoy_;
}

}  // namespace velmorant::server
