#pragma once
// Accounts, sessions, refresh tokens, password resets and the server-internal account API.
// Runs on the server's I/O thread; password hashing is done by the caller elsewhere (see auth_routes).

#include "util/attempt_limiter.h"
#include "auth/auth_failure.h"
#include "auth/id_token.h"
#include "auth/mail_outbox.h"
#include "auth/password_hasher.h"
#include "auth/user_records.h"

#include <functional>
#include <optional>
#include <string>

namespace velmorant::server {

class SqliteDatabase;

struct Account {
    std::string uid;
    std::string email;
    std::string passwordHash;
    std::optional<std::string> displayName;
    bool disabled = false;
    nlohmann::json customClaims = nlohmann::json::object();
};

struct Session {
    Account account;
    std::string idToken;
    std::string refreshToken;
    std::int64_t expiresIn = kIdTokenLifetimeSeconds;
};

struct AuthLimits {
    // Failed sign-ins within the window, after which an account answers "too-many-requests": from
    // one address (so a stranger elsewhere cannot lock its owner out), and from all addresses.
    std::size_t failedSignInsPerAccount = 10;
    std::size_t failedSignInsPerAccountAllAddresses = 100;
    std::int64_t accountWindowSeconds = 15 * 60;
    std::size_t attemptsPerAddress = 60;  // sign-ups, sign-ins and reset requests from one address
    std::int64_t addressWindowSeconds = 60;
    std::int64_t resetCodeLifetimeSeconds = 3600;
};

class AuthService {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since the epoch

    AuthService(SqliteDatabase& db, IdTokens tokens, UserRecords& users, MailOutbox outbox, AuthLimits limits,
                Clock clock);

    // Input checks. The e-mail comes back trimmed; its key is compared case-insensitively.
    static std::string checkedEmail(const std::string& email);
    static std::string emailKey(const std::string& email);
    static void checkPassword(const std::string& password);

    // Attempt limits: throw "too-many-requests".
    void admitFromAddress(const std::string& address);
    void admitForAccount(const std::string& email, const std::string& address);
    void recordFailedSignIn(const std::string& email, const std::string& address);
    // A sign-in that succeeded from `address` lifts that address's lock on the account.
    void clearFailedSignIns(const std::string& email, const std::string& address);

    std::optional<Account> findByEmail(const std::string& email);
    std::optional<Account> findByUid(const std::string& uid);
    Account createAccount(const std::string& email, const std::string& passwordHash,
                          const std::optional<std::string>& displayName);

    Session openSession(const Account& account);
    // A new ID token for a refresh token; "user-token-expired" when it is unknown or revoked.
    Session refresh(const std::string& refreshToken);
    // Best effort: an unknown token is not an error.
    void revokeRefreshToken(const std::string& refreshToken);

    // The caller of a request: a valid token of an existing, enabled account ("unauthenticated" otherwise).
    VerifiedToken verifyIdToken(const std::string& idToken);
    Account updateDisplayName(const std::string& uid, const std::optional<std::string>& displayName);

    // Writes the reset mail for an existing account ("user-not-found" otherwise).
    void sendPasswordReset(const std::string& email);
    // The account a live reset code belongs to ("invalid-action-code" otherwise).
    Account accountForResetCode(const std::string& code);
    // Uses up the code, stores the new hash and ends every session of the account.
    void completePasswordReset(const std::string& code, const std::string& newPasswordHash);

    // Server-internal API.
    void setCustomClaims(const std::string& uid, const nlohmann::json& claims);
    void setDisabled(const std::string& uid, bool disabled);
    void revokeRefreshTokens(const std::string& uid);

    const IdTokens& tokens() const { return tokens_; }
    std::int64_t now() const { return clock_(); }

private:
    Account requireAccount(const std::string& uid);

    SqliteDatabase& db_;
    IdTokens tokens_;
    UserRecords& users_;
    MailOutbox outbox_;
    AuthLimits limits_;
    Clock clock_;
    AttemptLimiter accountFailures_;          // by account and address
    AttemptLimiter accountFailuresAnywhere_;  // by account
    AttemptLimiter addressAttempts_;
};

}  // namespace velmorant::server
