/*
 * Server-side callable functions that create a dealership, let its administrator issue
 * time-limited staff invite codes, and let a signed-in user redeem one. Each function checks the
 * JSON request, finds the caller's active membership from their user document and token, and
 * commits its dealership, member, invite and user-document writes in one server commit. Only after
 * that commit does it set the account's staff claims, so a retry after a failed claim update finds
 * the committed membership and answers as the first call did. Refusals made through refuse carry a
 * "reason" next to the message, and installDealershipFunctions registers the three functions by
 * name.
 */
#include "backend/dealerships.h"

#include "auth/auth_service.h"
#include "backend/staff_access.h"
#include "cloud_server.h"
#include "documents/store_service.h"
#include "util/crypto.h"

#include <velmorant/records/dealership_invite.h>
#include <velmorant/records/staff_role.h>
#include <velmorant/records/user.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace velmorant::server {
namespace {

using nlohmann::json;
using store::FieldPath;
using store::Map;
using store::ResourcePath;
using store::Value;
using store::Write;

// Capitals and digits without the look-alikes 0/O and 1/I, so codes survive being read aloud.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCustomerCodeLength = 6;
constexpr std::int64_t kMaxInviteDays = 30;
constexpr int kCodeAttempts = 20;

// The error details carry a machine-readable reason such as "INVITE_EXPIRED" beside the human
// message and its code.
[[noreturn]] void refuse(const char* code, const std::string& message, const char* reason) {
    throw FunctionError(code, message, json{{"reason", reason}});
}

// Documents live at "dealerships/<id>", "dealerships/<id>/members/<uid>", "staffInvites/<code>"
// and "users/<uid>".
ResourcePath dealershipPath(const std::string& id) { return ResourcePath::parse("dealerships").child(id); }
ResourcePath memberPath(const std::string& dealershipId, const std::string& uid) {
    return dealershipPath(dealershipId).child("members").child(uid);
}
ResourcePath invitePath(const std::string& code) { return ResourcePath::parse("staffInvites").child(code); }
ResourcePath userPath(const std::string& uid) { return ResourcePath::parse("users").child(uid); }

// Strips ASCII whitespace from both ends only, so "  Acme Motors \n" gives "Acme Motors" and inner
// spaces stay.
std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Empty text passes because all_of holds on an empty range, so callers rely on requiredText or a
// length check to refuse blanks.
bool onlyOf(std::string_view text, std::string_view allowed) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

// Absent fields and fields of any other kind both give none, which redeemStaffInvite treats as a
// broken invite.
std::optional<std::string> textField(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    if (found == document.fields.end() || found->second.kind() != Value::Kind::string) return std::nullopt;
    return found->second.asString();
}

// The store fills the field with its own time when the write commits, rather than with a time
// taken here.
void addServerTime(Write& write, const char* field) {
    write.transforms.push_back({FieldPath({field}), store::TransformKind::serverTimestamp, Value()});
}

// ---- The request of "createDealership" ----------------------------------------------------------

struct DealershipData {
    std::string name;
    std::string currency;
    std::string timezone;
    std::string locale;
    std::optional<std::string> phone;
    std::optional<std::string> email;
};

[[noreturn]] void badDealershipData(const std::string& message) {
    refuse("invalid-argument", message, "INVALID_DEALERSHIP_DATA");
}

// A text member, trimmed; none when absent, null or blank. Another kind or a longer text is refused.
std::optional<std::string> optionalBoundedText(const json& data, const char* key, std::size_t maxBytes) {
    const auto found = data.find(key);
    if (found == data.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) badDealershipData(std::string("\"") + key + "\" must be a text.");
    std::string text = trimmed(found->get<std::string>());
    if (text.size() > maxBytes) badDealershipData(std::string("\"") + key + "\" is too long.");
    if (text.empty()) return std::nullopt;
    return text;
}

std::string requiredText(const json& data, const char* key, std::size_t maxBytes) {
    // Absent, null and all-blank members all come back as none and are refused here as required.
    auto text = optionalBoundedText(data, key, maxBytes);
    if (!text) badDealershipData(std::string("\"") + key + "\" is required.");
    return *text;
}

DealershipData readDealershipData(const json& data) {
    if (!data.is_object()) badDealershipData("The dealership data must be an object.");
    DealershipData d;
    // Bounds are byte counts of the trimmed text, so a 201-byte name is refused as too long while
    // "   " is refused as required.
    d.name = requiredText(data, "name", 200);
    d.currency = requiredText(data, "currency", 3);
    // Lowercase "eur" or "US" is refused; only three capitals such as "USD" pass.
    if (d.currency.size() != 3 || !onlyOf(d.currency, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        badDealershipData("\"currency\" must be a three-letter code.");
    d.timezone = requiredText(data, "timezone", 64);
    // Only the characters are checked, so names like "Europe/Berlin" or "Etc/GMT+3" pass on their
    // letters, digits and "_/+-".
    if (!onlyOf(d.timezone, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/+-"))
        badDealershipData("\"timezone\" is not a time-zone name.");
    d.locale = requiredText(data, "locale", 16);
    if (!onlyOf(d.locale, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_"))
        badDealershipData("\"locale\" is not a language code.");
    d.phone = optionalBoundedText(data, "phone", 40);
    d.email = optionalBoundedText(data, "email", 254);
    if (d.email && (d.email->find('@') == std::string::npos || d.email->find(' ') != std::string::npos))
        badDealershipData("\"email\" is not an e-mail address.");
    return d;
}

// ---- Who the caller is in the store ------------------------------------------------------------

struct CallerMembership {
    std::string dealershipId;
    std::string role;
};

// The dealership the caller is an active member of: the one their user document names (written by
// these functions), else the one their token names.
std::optional<CallerMembership> currentMembership(StoreService& documents, const CallContext& caller, const Map& user) {
    std::vector<std::string> candidates;
    if (const auto found = user.find("dealershipId");
        found != user.end() && found->second.kind() == Value::Kind::string)
        candidates.push_back(found->second.asString());
    if (caller.claims.contains("dealershipId") && caller.claims["dealershipId"].is_string())
        candidates.push_back(caller.claims["dealershipId"].get<std::string>());
    const store::Auth auth = store::AuthContext{caller.uid};
    // The user document's id is tried before the token's, and the first id with an active member
    // document for the caller wins. A token claim that no longer matches therefore does not hide
    // the membership the user document names.
    for (const auto& id : candidates) {
        if (const auto membership = activeMembership(documents.reader(), auth, id))
            return CallerMembership{id, membership->role};
    }
    return std::nullopt;
}

Map userFields(StoreService& documents, const std::string& uid) {
    // A caller without a user document gets an empty map, so every later lookup in it finds
    // nothing.
    const auto user = documents.store().get(userPath(uid));
    return user ? user->fields : Map{};
}

// The member document's name and e-mail, from the account (the user document's name when the
// account has none).
Map memberProfile(AuthService& auth, const std::string& uid, const Map& user) {
    Map profile;
    const auto account = auth.findByUid(uid);
    // An account name that is blank after trimming falls back to the user document's name; the
    // e-mail is left out when the account has none.
    if (account && account->displayName && !trimmed(*account->displayName).empty()) {
        profile["displayName"] = *account->displayName;
    } else if (const auto name = user.find("displayName");
               name != user.end() && name->second.kind() == Value::Kind::string) {
        profile["displayName"] = name->second;
    }
    if (account && !account->email.empty()) profile["email"] = account->email;
    return profile;
}

// The user document's copy of the staff claims, which the app reads while its token still lacks them.
Write staffUserFields(const std::string& uid, const std::string& dealershipId, const std::string& role,
                      std::optional<std::string> createdDealershipId = std::nullopt) {
    Map fields{{"role", std::string(records::word(records::UserRole::staff))},
               {"dealershipId", dealershipId},
               {"staffRole", role}};
    if (createdDealershipId) fields["createdDealershipId"] = *createdDealershipId;
    // A merge keeps the user document's other fields. createdDealershipId is passed only on
    // creation, and createDealership's retry path compares it.
    Write write = Write::merge(userPath(uid), std::move(fields));
    addServerTime(write, "updatedAt");
    return write;
}

// Sets the staff claims unless the account already has exactly them; other claims are kept. Setting
// them raises "claimsVersion" in the user document, which makes the app refresh its token.
void ensureStaffClaims(AuthService& auth, const std::string& uid, const std::string& dealershipId,
                       const std::string& role) {
    const auto account = auth.findByUid(uid);
    if (!account) throw std::runtime_error("the caller has no account");
    // Claims that are not an object start over as an empty object. The three staff keys are
    // overwritten, other keys stay, and the account is written only when the whole object changed.
    json claims = account->customClaims.is_object() ? account->customClaims : json::object();
    const json before = claims;
    claims["role"] = std::string(records::word(records::UserRole::staff));
    claims["dealershipId"] = dealershipId;
    claims["staffRole"] = role;
    if (claims != before) auth.setCustomClaims(uid, claims);
}

// ---- Codes -------------------------------------------------------------------------------------

std::string newCustomerCode(StoreService& documents) {
    // The alphabet has 32 characters, so six characters give about 1.07 billion codes. A code
    // counts as free when no dealership's "inviteCodeOwner" holds it, and 20 misses in a row
    // throw.
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        std::string code = randomCode(kCodeAlphabet, kCustomerCodeLength);
        store::Query query;
        query.collection = ResourcePath::parse("dealerships");
        store::Filter byCode{FieldPath({"inviteCodeOwner"}), store::FilterOp::equal, Value(code)};
        query.filters.push_back(std::move(byCode));
        query.limit = 1;
        if (documents.store().runQuery(query).empty()) return code;
    }
    throw std::runtime_error("no free customer code was found");
}

std::string newInviteCode(StoreService& documents) {
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        std::string code = randomCode(kCodeAlphabet, records::kStaffInviteCodeLength);
        // A code is free when no invite document has it. The create in createStaffInvite also
        // requires that the document be absent, so a code taken between this check and the commit
        // fails the commit instead of overwriting an invite.
        if (!documents.store().get(invitePath(code))) return code;
    }
    throw std::runtime_error("no free invite code was found");
}

// ---- The functions -----------------------------------------------------------------------------

json createDealership(CloudServer& server, const CallContext& caller, const json& data) {
    StoreService& documents = server.documents();
    AuthService& auth = server.auth();
    // The request is checked before any store read, so bad data is refused without touching
    // documents.
    const DealershipData d = readDealershipData(data);
    const Map user = userFields(documents, caller.uid);

    // A caller with an active membership succeeds only when it is the dealership their user
    // document records as created by them. Any other membership is refused.
    if (const auto membership = currentMembership(documents, caller, user)) {
        // A retry (say, after the token refresh failed) answers the dealership this caller made.
        const auto created = user.find("createdDealershipId");
        if (created != user.end() && created->second.kind() == Value::Kind::string &&
            created->second.asString() == membership->dealershipId) {
            ensureStaffClaims(auth, caller.uid, membership->dealershipId, membership->role);
            return {{"dealershipId", membership->dealershipId}};
        }
        refuse("failed-precondition", "The caller already belongs to a dealership.", "ALREADY_IN_DEALERSHIP");
    }

    // The new id is also stored as the user's createdDealershipId, which lets a retry be
    // recognised.
    const std::string id = store::newDocumentId();
    Map fields{{"name", d.name},
               {"currency", d.currency},
               {"timezone", d.timezone},
               {"locale", d.locale},
               {"inviteCodeOwner", newCustomerCode(documents)},
               {"memberCount", 1},
               {"vehicleCount", 0},
               {"ratingStats", Map{{"count", 0}, {"sum", 0}}}};
    if (d.phone) fields["phone"] = *d.phone;
    if (d.email) fields["email"] = *d.email;
    Write dealership = Write::set(dealershipPath(id), std::move(fields));
    // Creating over an existing document fails the commit instead of replacing a dealership.
    dealership.precondition.exists = false;
    addServerTime(dealership, "createdAt");
    addServerTime(dealership, "updatedAt");

    // The founder runs the new dealership.
    const std::string adminRole(word(records::StaffRole::admin));
    Map memberFields = memberProfile(auth, caller.uid, user);
    memberFields["role"] = adminRole;
    memberFields["active"] = true;
    Write member = Write::set(memberPath(id, caller.uid), std::move(memberFields));
    addServerTime(member, "createdAt");
    addServerTime(member, "updatedAt");

    // The dealership, the member and the user document commit together; the claims follow at once.
    // Should the claims fail, the user document already makes the app's session staff and a retry
    // sets them.
    documents.commitAsServer({{dealership, member, staffUserFields(caller.uid, id, adminRole, id)}, {}});
    ensureStaffClaims(auth, caller.uid, id, adminRole);
    return {{"dealershipId", id}};
}

json createStaffInvite(CloudServer& server, const CallContext& caller, const json& data) {
    StoreService& documents = server.documents();
    AuthService& auth = server.auth();
    if (!data.is_object()) throw FunctionError("invalid-argument", "The invite data must be an object.");
    const std::string role = requiredDataText(data, "role");
    if (!records::kStaffRoleWords.member(role))
        throw FunctionError("invalid-argument", "\"role\" is not a staff role.");
    // Without "expiresInDays" (or with null) an invite lasts 7 days. Any whole number from 1 to 30
    // is accepted, while 0, 31 or 2.5 are refused.
    std::int64_t days = 7;
    if (const auto found = data.find("expiresInDays"); found != data.end() && !found->is_null()) {
        if (!found->is_number_integer())
            throw FunctionError("invalid-argument", "\"expiresInDays\" must be a whole number.");
        days = found->get<std::int64_t>();
        if (days < 1 || days > kMaxInviteDays)
            throw FunctionError("invalid-argument",
                                "\"expiresInDays\" must be from 1 to " + std::to_string(kMaxInviteDays) + ".");
    }

    const auto membership = currentMembership(documents, caller, userFields(documents, caller.uid));
    // Only an active admin membership may invite, and the invite goes to that membership's
    // dealership whatever the request says.
    if (!membership || membership->role != word(records::StaffRole::admin))
        refuse("permission-denied", "Only an administrator of the dealership invites staff.", "NOT_ADMIN");

    const std::string code = newInviteCode(documents);
    // now() is in seconds, as the factor to microseconds shows: with days 7 the expiry is now +
    // 604,800 s, stored as microseconds.
    const std::int64_t expiresAt = (auth.now() + days * 86'400) * 1'000'000;
    Write invite = Write::set(invitePath(code), Map{{"dealershipId", membership->dealershipId},
                                                    {"role", role},
                                                    {"createdBy", caller.uid},
                                                    {"expiresAt", store::Timestamp{expiresAt}}});
    invite.precondition.exists = false;
    addServerTime(invite, "createdAt");
    documents.commitAsServer({{invite}, {}});
    return {{"code", code}};
}

json redeemStaffInvite(CloudServer& server, const CallContext& caller, const json& data) {
    StoreService& documents = server.documents();
    AuthService& auth = server.auth();
    if (!data.is_object() || !data.contains("code") || !data["code"].is_string())
        refuse("invalid-argument", "\"code\" must be a text.", "INVITE_INVALID");
    // Trimming and ASCII upper-casing let "  ab3k7q " match a stored code of capitals and digits,
    // if its length is kStaffInviteCodeLength.
    std::string code = trimmed(data["code"].get<std::string>());
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    if (code.size() != records::kStaffInviteCodeLength || !onlyOf(code, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        refuse("invalid-argument", "That is not an invite code.", "INVITE_INVALID");

    const auto invite = documents.store().get(invitePath(code));
    // An invite without text "dealershipId" and "role" is answered like a missing one.
    const auto dealershipId = invite ? textField(*invite, "dealershipId") : std::nullopt;
    const auto role = invite ? textField(*invite, "role") : std::nullopt;
    if (!dealershipId || !role) refuse("invalid-argument", "No invite has that code.", "INVITE_INVALID");

    const Map user = userFields(documents, caller.uid);
    const auto membership = currentMembership(documents, caller, user);
    // The used check comes before the expiry check, so the redeemer's own retry still succeeds
    // after the invite expires. Anyone else gets INVITE_ALREADY_USED.
    if (const auto usedBy = textField(*invite, "usedBy")) {
        // The caller's own retry, after the token refresh failed, answers as the first time did.
        if (*usedBy == caller.uid && membership && membership->dealershipId == *dealershipId) {
            ensureStaffClaims(auth, caller.uid, *dealershipId, membership->role);
            return {{"staffRole", membership->role}, {"dealershipId", *dealershipId}};
        }
        refuse("failed-precondition", "That invite code has been used.", "INVITE_ALREADY_USED");
    }
    const auto expiresAt = invite->fields.find("expiresAt");
    // A missing or non-timestamp "expiresAt" counts as expired, and so does the exact microsecond
    // of expiry, because of the >= comparison.
    if (expiresAt == invite->fields.end() || expiresAt->second.kind() != Value::Kind::timestamp ||
        auth.now() * 1'000'000 >= expiresAt->second.asTimestamp().micros)
        refuse("failed-precondition", "That invite code has expired.", "INVITE_EXPIRED");
    if (membership)
        refuse("failed-precondition", "The caller already belongs to a dealership.", "ALREADY_IN_DEALERSHIP");
    if (!documents.store().get(dealershipPath(*dealershipId)))
        refuse("invalid-argument", "The invite's dealership no longer exists.", "INVITE_INVALID");

    // The update carries the invite's read updateTime as a precondition. If another redemption
    // changed the invite after it was read, this commit fails, so one code gives one membership.
    Write used = Write::update(invitePath(code), Map{{"usedBy", caller.uid}}, {FieldPath({"usedBy"})});
    used.precondition.updateTime = invite->updateTime;
    addServerTime(used, "usedAt");

    // A new member, or one whose access was revoked coming back: either way one more active member.
    const bool known = documents.store().get(memberPath(*dealershipId, caller.uid)).has_value();
    Map memberFields = memberProfile(auth, caller.uid, user);
    memberFields["role"] = *role;
    memberFields["active"] = true;
    Write member = Write::merge(memberPath(*dealershipId, caller.uid), std::move(memberFields));
    if (!known) addServerTime(member, "createdAt");
    addServerTime(member, "updatedAt");

    // The counter is raised by the store's increment transform, not by rewriting a value read
    // here, so concurrent joins each add one.
    Write count = Write::update(dealershipPath(*dealershipId), {}, {});
    store::FieldTransform oneMore{FieldPath({"memberCount"}), store::TransformKind::increment, Value(1)};
    count.transforms.push_back(std::move(oneMore));

    // The invite, the member, the count and the user document commit together, and the claims
    // follow as in createDealership.
    documents.commitAsServer({{used, member, count, staffUserFields(caller.uid, *dealershipId, *role)}, {}});
    ensureStaffClaims(auth, caller.uid, *dealershipId, *role);
    return {{"staffRole", *role}, {"dealershipId", *dealershipId}};
}

}  // namespace

void installDealershipFunctions(CloudServer& server) {
    auto& functions = server.functions();
    // The lambdas hold the server by reference, so the server must outlive its function registry.
    functions.add("createDealership",
                  [&server](const CallContext& c, const json& d) { return createDealership(server, c, d); });
    functions.add("createStaffInvite",
                  [&server](const CallContext& c, const json& d) { return createStaffInvite(server, c, d); });
    functions.add("redeemStaffInvite",
                  [&server](const CallContext& c, const json& d) { return redeemStaffInvite(server, c, d); });
}

}  // namespace velmorant::server
