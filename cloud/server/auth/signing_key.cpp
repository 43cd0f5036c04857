/*
 * Loads, creates and derives the server's Ed25519 signing key. Both paths end in fromSecret, which
 * rebuilds the public key from the 64-byte secret and names it by a short hash. A key read from
 * disk and a freshly made one therefore come out alike.
 */
#include "auth/signing_key.h"

#include "util/crypto.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velmorant::server {
namespace {

// The key id is an 8-byte BLAKE2b hash of the public key written as 16 hex characters, so it
// changes only when the key does.
SigningKey fromSecret(std::string secret) {
    SigningKey key;
    key.secretKey = std::move(secret);
    key.publicKey.assign(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(key.secretKey.data()));
    unsigned char digest[8];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(key.publicKey.data()),
                       key.publicKey.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    key.keyId = hex;
    return key;
}

[[noreturn]] void failWith(const std::string& what, const std::filesystem::path& file) {
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

SigningKey SigningKey::generate() {
    ensureSodium();
    std::string publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    std::string secret(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secret.data()));
    return fromSecret(std::move(secret));
}

SigningKey SigningKey::loadOrCreate(const std::filesystem::path& file) {
    ensureSodium();
    // O_NOFOLLOW refuses a symbolic link in place of the key file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            failWith("cannot read", file);
        }
        if ((info.st_mode & 077) != 0) ::fchmod(fd, 0600);  // a key others may read is tightened
        std::string secret(crypto_sign_SECRETKEYBYTES, '\0');
        const ssize_t got = ::read(fd, secret.data(), secret.size());
        char extra;
        // A second read must hit end of file, so a file longer or shorter than the 64 secret bytes
        // is refused as damaged.
        const ssize_t more = ::read(fd, &extra, 1);
        ::close(fd);
        if (got != static_cast<ssize_t>(secret.size()) || more != 0)
            throw std::runtime_error("the signing key " + file.string() + " is damaged");
        return fromSecret(std::move(secret));
    }
    // Only a missing file leads to a new key; any other open error is thrown, so an existing key
    // is never replaced.
    if (errno != ENOENT) failWith("cannot open", file);

    SigningKey key = generate();
    // Written to a private temporary file, then moved in place, so a crash never leaves half a key.
    const std::filesystem::path partial = file.string() + ".new";
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) failWith("cannot create", partial);
    ::fchmod(fd, 0600);
    // fsync before rename makes the bytes durable before the final name points at them.
    const bool written =
        ::write(fd, key.secretKey.data(), key.secretKey.size()) == static_cast<ssize_t>(key.secretKey.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(partial.c_str(), file.c_str()) != 0) {
        ::unlink(partial.c_str());
        failWith("cannot write", file);
    }
    return key;
}

}  // namespace velmorant::server
