/*
 * Keeps accounts, hashed refresh tokens and hashed reset codes in SQLite, and gates sign-in
 * traffic with three in-memory attempt limiters. Accounts are created after the e-mail and display
 * name are checked, then found by a lowercased e-mail key or by uid. openSession stores the digest
 * of a new refresh token and issues an ID token, which refresh reissues for as long as that digest
 * row exists. A password reset inserts a code digest with an expiry and mails the raw code through
 * the outbox. Completing it swaps the hash, deletes the account's codes and refresh tokens, and
 * lifts the account's limiter entries. Steps that read and then write run inside a
 * SqliteTransaction.
 */
#include "auth/auth_service.h"

#include "util/crypto.h"
#include "util/log.h"
#include "util/sqlite.h"

#include <algorithm>
#include <cctype>

namespace velmorant::server {
namespace {

// Upper bounds on trimmed input: the e-mail and display name are measured in bytes, and the claims
// in bytes of their compact JSON dump. The password minimum counts UTF-8 characters, not bytes.
constexpr std::size_t kMaxEmailLength = 254;
constexpr std::size_t kMaxDisplayNameLength = 256;
constexpr std::size_t kMaxClaimsBytes = 1000;
constexpr std::size_t kMinPasswordCharacters = 6;

// Strips spaces, tabs, CR and LF from both ends. Input made only of these yields an empty string,
// which callers then reject or treat as absent.
std::string trimmedInput(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each encoded character
// counts once: "ééé" is six bytes but counts as 3.
std::size_t utf8Characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Reads columns in the order of kAccountColumns, so the two must change together.
Account readAccount(SqliteStatement& row) {
    Account account;
    account.uid = row.text(0);
    account.email = row.text(1);
    account.passwordHash = row.text(2);
    account.displayName = row.optionalText(3);
    account.disabled = row.integer(4) != 0;
    // Claims text that does not parse, or parses to something other than an object, becomes an
    // empty object instead of throwing.
    account.customClaims = nlohmann::json::parse(row.text(5), nullptr, false);
    if (!account.customClaims.is_object()) account.customClaims = nlohmann::json::object();
    return account;
}

constexpr const char* kAccountColumns = "uid, email, password_hash, display_name, disabled, custom_claims";

}  // namespace

AuthService::AuthService(SqliteDatabase& db, IdTokens tokens, UserRecords& users, MailOutbox outbox, AuthLimits limits,
                         Clock clock)
    : db_(db),
      tokens_(std::move(tokens)),
      users_(users),
      outbox_(std::move(outbox)),
      limits_(limits),
      clock_(std::move(clock)),
      accountFailures_(limits.failedSignInsPerAccount, limits.accountWindowSeconds),
      accountFailuresAnywhere_(limits.failedSignInsPerAccountAllAddresses, limits.accountWindowSeconds),
      addressAttempts_(limits.attemptsPerAddress, limits.addressWindowSeconds) {
    // Creates the schema on each start, and IF NOT EXISTS makes that a no-op on an existing
    // database. The UNIQUE email_key allows one account per case-folded address. ON DELETE CASCADE
    // removes an account's refresh tokens and reset codes with it.
    db_.exec(R"sql(
        CREATE TABLE IF NOT EXISTS accounts (
            uid TEXT PRIMARY KEY,
            email TEXT NOT NULL,
            email_key TEXT NOT NULL UNIQUE,
            password_hash TEXT NOT NULL,
            display_name TEXT,
            disabled INTEGER NOT NULL DEFAULT 0,
            custom_claims TEXT NOT NULL DEFAULT '{}',
            created_at INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS refresh_tokens (
            digest TEXT PRIMARY KEY,
            uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
            created_at INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS refresh_tokens_by_uid ON refresh_tokens(uid);
        CREATE TABLE IF NOT EXISTS reset_codes (
            digest TEXT PRIMARY KEY,
            uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
            expires_at INTEGER NOT NULL);
    )sql");
}

std::string AuthService::checkedEmail(const std::string& email) {
    const std::string text = trimmedInput(email);
    const auto at = text.find('@');
    const bool wellFormed =
        !text.empty() && text.size() <= kMaxEmailLength && at != std::string::npos && at > 0 &&
        text.find('@', at + 1) == std::string::npos && text.find('.', at + 2) != std::string::npos &&
        text.back() != '.' && std::none_of(text.begin(), text.end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c));
        });
    if (!wellFormed) throw AuthFailure("invalid-email");
    return text;
}

std::string AuthService::emailKey(const std::string& email) {
    std::string key = trimmedInput(email);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

void AuthService::checkPassword(const std::string& password) {
    if (utf8Characters(password) < kMinPasswordCharacters) throw AuthFailure("weak-password");
}

// The account limiters are asked with allows and fed separately through recordFailedSignIn. The
// address limiter, by contrast, is used only through admit.
void AuthService::admitFromAddress(const std::string& address) {
    if (!addressAttempts_.admit(address, now())) throw AuthFailure("too-many-requests", 429);
}

namespace {
std::string accountAtAddress(const std::string& emailKey, const std::string& address) {
    return emailKey + '\n' + address;
}
}  // namespace

// Rejects when either the per-address or the all-addresses count for this account refuses. It
// calls allows, not record, so counting failures is left to recordFailedSignIn.
void AuthService::admitForAccount(const std::string& email, const std::string& address) {
    const std::string key = emailKey(email);
    if (!accountFailures_.allows(accountAtAddress(key, address), now()) || !accountFailuresAnywhere_.allows(key, now()))
        throw AuthFailure("too-many-requests", 429);
}

void AuthService::recordFailedSignIn(const std::string& email, const std::string& address) {
    const std::string key = emailKey(email);
    accountFailures_.record(accountAtAddress(key, address), now());
    accountFailuresAnywhere_.record(key, now());
}

void AuthService::clearFailedSignIns(const std::string& email, const std::string& address) {
    // The count across addresses stays: a success here says nothing about attempts elsewhere.
    accountFailures_.clear(accountAtAddress(emailKey(email), address));
}

// Matches on the case-folded key, so the same address typed in a different case finds the same
// account.
std::optional<Account> AuthService::findByEmail(const std::string& email) {
    SqliteStatement select =
        db_.prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email_key = ?1");
    select.bind(1, emailKey(email));
    if (!select.step()) return std::nullopt;
    return readAccount(select);
}

std::optional<Account> AuthService::findByUid(const std::string& uid) {
    SqliteStatement select = db_.prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE uid = ?1");
    select.bind(1, uid);
    if (!select.step()) return std::nullopt;
    return readAccount(select);
}

// Turns a missing uid into "user-not-found". The setters call it first, inside their transaction,
// so they never update a row that does not exist.
Account AuthService::requireAccount(const std::string& uid) {
    auto account = findByUid(uid);
    if (!account) throw AuthFailure("user-not-found");
    return *account;
}

// Validates before the transaction opens, so bad input never takes a write lock. The returned
// Account relies on the struct defaults (enabled, empty claims), which match the column defaults
// the INSERT leaves in place.
Account AuthService::createAccount(const std::string& email, const std::string& passwordHash,
                                   const std::optional<std::string>& displayName) {
    Account account;
    account.uid = randomToken(21).substr(0, 28);
    account.email = checkedEmail(email);
    account.passwordHash = passwordHash;
    if (displayName) {
        const std::string name = trimmedInput(*displayName);
        if (name.size() > kMaxDisplayNameLength) throw AuthFailure("invalid-argument");
        // A name that is empty after trimming is stored as NULL, not as an empty string.
        if (!name.empty()) account.displayName = name;
    }
    SqliteTransaction transaction(db_);
    // Checked inside the transaction, so no other sign-up can come between this lookup and the
    // insert. The UNIQUE email_key would still refuse a duplicate row.
    if (findByEmail(account.email)) throw AuthFailure("email-already-in-use");
    SqliteStatement insert = db_.prepare(
        "INSERT INTO accounts (uid, email, email_key, password_hash, display_name, created_at) VALUES (?1, ?2, ?3, ?4, "
        "?5, ?6)");
    insert.bind(1, account.uid).bind(2, account.email).bind(3, emailKey(account.email)).bind(4, passwordHash);
    if (account.displayName)
        insert.bind(5, *account.displayName);
    else
        insert.bindNull(5);
    insert.bind(6, now()).run();
    transaction.commit();
    return account;
}

// Does not look at disabled; callers decide whether an account may sign in. Only the token's
// digest goes to the database, and the raw token exists only in the returned Session.
Session AuthService::openSession(const Account& account) {
    Session session;
    session.account = account;
    session.refreshToken = randomToken();
    db_.prepare("INSERT INTO refresh_tokens (digest, uid, created_at) VALUES (?1, ?2, ?3)")
        .bind(1, tokenDigest(session.refreshToken))
        .bind(2, account.uid)
        .bind(3, now())
        .run();
    session.idToken = tokens_.issue(account.uid, account.email, account.customClaims, now());
    return session;
}

// Keeps the same refresh token and issues only a new ID token. A refresh token therefore lives
// until it is revoked, the account is disabled, or a password reset deletes it. An empty token is
// rejected whatever its digest lookup found.
Session AuthService::refresh(const std::string& refreshToken) {
    SqliteStatement select = db_.prepare("SELECT uid FROM refresh_tokens WHERE digest = ?1");
    select.bind(1, tokenDigest(refreshToken));
    if (refreshToken.empty() || !select.step()) throw AuthFailure("user-token-expired");
    const auto account = findByUid(select.text(0));
    if (!account) throw AuthFailure("user-not-found");
    if (account->disabled) throw AuthFailure("user-disabled");
    Session session;
    session.account = *account;
    session.refreshToken = refreshToken;
    session.idToken = tokens_.issue(account->uid, account->email, account->customClaims, now());
    return session;
}

void AuthService::revokeRefreshToken(const std::string& refreshToken) {
    db_.prepare("DELETE FROM refresh_tokens WHERE digest = ?1").bind(1, tokenDigest(refreshToken)).run();
}

// A valid signature is not enough: the account is looked up on every call. An ID token of a
// deleted or disabled account therefore stops working before it expires, and every cause gives the
// same 401.
VerifiedToken AuthService::verifyIdToken(const std::string& idToken) {
    auto verified = tokens_.verify(idToken, now());
    if (!verified) throw AuthFailure("unauthenticated", 401);
    const auto account = findByUid(verified->uid);
    if (!account || account->disabled) throw AuthFailure("unauthenticated", 401);
    return *verified;
}

// Updates without checking the uid first. For an unknown uid the UPDATE changes no row, and the
// requireAccount afterward throws "user-not-found".
Account AuthService::updateDisplayName(const std::string& uid, const std::optional<std::string>& displayName) {
    std::optional<std::string> name;
    if (displayName) {
        name = trimmedInput(*displayName);
        if (name->size() > kMaxDisplayNameLength) throw AuthFailure("invalid-argument");
        if (name->empty()) name.reset();
    }
    SqliteStatement update = db_.prepare("UPDATE accounts SET display_name = ?1 WHERE uid = ?2");
    if (name)
        update.bind(1, *name);
    else
        update.bindNull(1);
    update.bind(2, uid).run();
    return requireAccount(uid);
}

// Each call adds a new code without removing earlier ones. Several codes for one account may be
// live at once, until one is used or they expire.
void AuthService::sendPasswordReset(const std::string& email) {
    const auto account = findByEmail(checkedEmail(email));
    if (!account) throw AuthFailure("user-not-found");
    const std::string code = randomToken();
    // The code expires resetCodeLifetimeSeconds after now: with now 1000 and the default 3600,
    // expires_at is 4600.
    db_.prepare("INSERT INTO reset_codes (digest, uid, expires_at) VALUES (?1, ?2, ?3)")
        .bind(1, tokenDigest(code))
        .bind(2, account->uid)
        .bind(3, now() + limits_.resetCodeLifetimeSeconds)
        .run();
    const auto file = outbox_.deliver({account->email, "Velmorant password reset",
                                       "To choose a new password, use this reset code within one hour:\r\n\r\n" + code +
                                           "\r\n\r\nIf you did not ask for it, ignore this message.\r\n"});
    // The code stays out of the log: only the fact and the file are recorded.
    logInfo("password reset mail for account " + account->uid + " written to " + file.filename().string());
}

// A code is live only while expires_at is strictly greater than now, so with expires_at 4600 it is
// refused at 4600 itself. Only the digest is looked up.
Account AuthService::accountForResetCode(const std::string& code) {
    SqliteStatement select = db_.prepare("SELECT uid FROM reset_codes WHERE digest = ?1 AND expires_at > ?2");
    select.bind(1, tokenDigest(code)).bind(2, now());
    if (code.empty() || !select.step()) throw AuthFailure("invalid-action-code");
    return requireAccount(select.text(0));
}

// Runs the lookup and all three writes in one transaction: the code is used up, the hash replaced
// and every refresh token removed together, or nothing changes. Deleting every reset code of the
// account, not only this one, leaves no other mailed code usable. The limiters are cleared only
// after the commit, so a failed reset keeps the locks.
void AuthService::completePasswordReset(const std::string& code, const std::string& newPasswordHash) {
    SqliteTransaction transaction(db_);
    const Account account = accountForResetCode(code);
    db_.prepare("DELETE FROM reset_codes WHERE uid = ?1").bind(1, account.uid).run();
    db_.prepare("UPDATE accounts SET password_hash = ?1 WHERE uid = ?2")
        .bind(1, newPasswordHash)
        .bind(2, account.uid)
        .run();
    db_.prepare("DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, account.uid).run();
    transaction.commit();
    // The owner proved they read the account's mail: every lock on it ends.
    const std::string key = emailKey(account.email);
    accountFailures_.clearWhere([&](const std::string& k) { return k.starts_with(key + '\n'); });
    accountFailuresAnywhere_.clear(key);
}

// Checks shape, size and names before any write. The claims must be an object whose compact dump
// is at most 1000 bytes, and any reserved name rejects the whole set rather than being dropped.
void AuthService::setCustomClaims(const std::string& uid, const nlohmann::json& claims) {
    if (!claims.is_object() || claims.dump().size() > kMaxClaimsBytes) throw AuthFailure("invalid-argument");
    for (const auto& [name, value] : claims.items())
        if (isReservedClaim(name)) throw AuthFailure("invalid-argument");
    SqliteTransaction transaction(db_);
    requireAccount(uid);
    db_.prepare("UPDATE accounts SET custom_claims = ?1 WHERE uid = ?2").bind(1, claims.dump()).bind(2, uid).run();
    // The user document announces the new claims in the same step; a failure there undoes both.
    users_.raiseClaimsVersion(uid, claims);
    transaction.commit();
}

// Disabling deletes the account's refresh tokens so refresh fails, and verifyIdToken already
// refuses its ID tokens. Enabling again restores no session.
void AuthService::setDisabled(const std::string& uid, bool disabled) {
    SqliteTransaction transaction(db_);
    requireAccount(uid);
    db_.prepare("UPDATE accounts SET disabled = ?1 WHERE uid = ?2")
        .bind(1, std::int64_t(disabled ? 1 : 0))
        .bind(2, uid)
        .run();
    if (disabled) db_.prepare("DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, uid).run();
    transaction.commit();
}

// Not in a transaction. requireAccount only turns an unknown uid into "user-not-found", and the
// DELETE succeeds even when it matches no rows.
void AuthService::revokeRefreshTokens(const std::string& uid) {
    requireAccount(uid);
    db_.prepare("DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, uid).run();
}

}  // namespace velmorant::server
