#pragma once
// The server's Ed25519 key for ID tokens, kept in the data folder (mode 0600, never logged).

#include <filesystem>
#include <string>

namespace velmorant::server {

struct SigningKey {
    std::string secretKey;  // 64 bytes (seed and public key), as libsodium keeps it
    std::string publicKey;  // 32 bytes
    std::string keyId;      // short hex name of the public key, sent as "kid"

    // Loads the key file, or makes a new key there when the file does not exist.
    static SigningKey loadOrCreate(const std::filesystem::path& file);
    static SigningKey generate();
};

}  // namespace velmorant::server
