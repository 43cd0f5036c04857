/*
 * Wraps libsodium for the authentication code. It converts unpadded URL-safe base64 both ways,
 * draws tokens and typed codes from libsodium's generator, takes BLAKE2b digests as hex or raw
 * bytes, and compares texts without stopping early. Both random helpers call ensureSodium first.
 */
#include "util/crypto.h"

#include <sodium.h>
#include <stdexcept>

namespace velmorant::server {

void ensureSodium() {
    // The static initialiser runs sodium_init once, even when first calls race; a failure is
    // remembered, so every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

std::string base64UrlEncode(std::string_view bytes) {
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes; the resize below drops
    // it so the string holds only the characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool base64UrlDecode(std::string_view text, std::string& bytes) {
    // Decoded bytes never outnumber the text's characters, so a buffer of that size is enough;
    // length then gives the real count.
    bytes.assign(text.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
        bytes.clear();
        return false;
    }
    bytes.resize(length);
    return true;
}

std::string randomCode(std::string_view alphabet, size_t length) {
    ensureSodium();
    if (alphabet.empty()) throw std::invalid_argument("randomCode needs an alphabet");
    std::string code(length, '\0');
    // randombytes_uniform gives an unbiased index below the alphabet size; a 32-character alphabet
    // gives 5 bits per character.
    for (char& c : code) c = alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    return code;
}

std::string randomToken(size_t count) {
    ensureSodium();
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    // The default 32 bytes encode to 43 characters: 4 per 3 bytes, without padding.
    return base64UrlEncode(bytes);
}

std::string tokenDigest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    // The 64 hex digits plus a NUL fill hex exactly, and the string is built up to that NUL.
    return hex;
}

std::string compactDigest(std::string_view bytes) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Lengths are compared openly first, so only texts of equal length reach sodium_memcmp.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmorant::server
