#pragma once
// libsodium helpers shared by the authentication code.

#include <string>
#include <string_view>
#include <vector>

namespace velmorant::server {

// Initialises libsodium once; throws when it cannot.
void ensureSodium();

std::string base64UrlEncode(std::string_view bytes);
// Empty optional-like result: false when the text is not unpadded URL-safe base64.
bool base64UrlDecode(std::string_view text, std::string& bytes);

// `count` random bytes as URL-safe base64: opaque tokens and codes.
std::string randomToken(size_t count = 32);
// `length` characters drawn uniformly from `alphabet` by the cryptographic generator: codes
// people type.
std::string randomCode(std::string_view alphabet, size_t length);
// Lower-case hex of a keyed-free BLAKE2b digest: how tokens are stored.
std::string tokenDigest(std::string_view token);

// A 16-byte BLAKE2b digest, raw: a short stand-in for a long text in memory (map keys).
std::string compactDigest(std::string_view bytes);

// Compares in time independent of where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace velmorant::server
