#pragma once
// Argon2id password hashes (libsodium's encoded form, salt and parameters included).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant::server {

struct PasswordCost {
    std::uint64_t operations;
    std::size_t memoryBytes;

    static PasswordCost interactive();  // about 66 ms and 64 MiB per hash here
    static PasswordCost minimal();      // for tests only
};

class PasswordHasher {
public:
    explicit PasswordHasher(PasswordCost cost) : cost_(cost) {}

    std::string hash(std::string_view password) const;
    bool verify(const std::string& encodedHash, std::string_view password) const;
    // A hash of nothing anyone knows: checked against for unknown e-mails, so both cases cost the same.
    const std::string& decoyHash() const;

private:
    PasswordCost cost_;
    mutable std::string decoy_;
};

}  // namespace velmorant::server
