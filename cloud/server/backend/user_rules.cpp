/*
 * Decides whether a caller may get or write a users/{uid} document. A write passes only when the
 * caller owns the document and every key whose value differs between the stored and the new
 * version is one allowedChange accepts. Keys left exactly as they were pass whatever they hold, so
 * keys the server sets may stay in the document but never change. withTextBounds wraps that check
 * with the lengths in kUserTexts. A request without a new version is refused, so no delete ever
 * passes.
 */
#include "backend/user_rules.h"

#include "backend/document_fields.h"

#include <velmorant/records/user.h>

#include <set>

namespace velmorant::server {

namespace {

using store::Auth;
using store::CollectionRules;
using store::Document;
using store::GetRequest;
using store::Map;
using store::PathParameters;
using store::Value;
using store::WriteRequest;

// Keys that may take any value or be removed; "displayName" is kept out so that it stays text.
const std::set<std::string, std::less<>> plainKeys{"role", "phone", "locale", "updatedAt"};
// displayName is copied into link requests, vehicles and orders as "ownerName", bounded alike.
const TextBounds kUserTexts{{"displayName", kNameLength}, {"phone", kNameLength}, {"locale", kNameLength}};

// Needs a signed-in caller with a non-empty uid equal to the path's "uid", so an empty uid never
// matches an empty path segment.
bool isOwnDocument(const Auth& auth, const PathParameters& parameters) {
    return auth && !auth->uid.empty() && auth->uid == parameters.at("uid");
}

// A letter first, then letters, digits or '_': "push_2" passes, while "2fa", "push-2" and "" fail.
bool isWord(std::string_view text) {
    if (text.empty() || !((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// Null when the version is absent (a create has no before) or lacks the key, so both cases read as
// "no value".
const Value* fieldOfRead(const std::optional<Document>& document, const std::string& key) {
    if (!document) return nullptr;
    const auto it = document->fields.find(key);
    return it == document->fields.end() ? nullptr : &it->second;
}

// Two absent values are the same; an absent and a present one never are.
bool same(const Value* a, const Value* b) { return (!a && !b) || (a && b && store::identical(*a, *b)); }

// A map field whose changed entries must each pass: entries may be added, changed or removed.
bool entriesChangeOnly(const Value* before, const Value* after,
                       const std::function<bool(const std::string&, const Value&)>& entryAllowed) {
    if (!after) return !before;  // dropping the whole map would drop other devices' entries
    if (after->kind() != Value::Kind::map) return false;
    // A missing or non-map old value is taken as empty, so every entry of the new map is checked.
    static const Map empty;
    const Map& old = before && before->kind() == Value::Kind::map ? before->asMap() : empty;
    const Map& now = after->asMap();
    // Only entries of the new map are looped over, so removed entries are never checked and
    // removal always passes.
    for (const auto& [key, value] : now) {
        const auto previous = old.find(key);
        // An unchanged entry is skipped, so an old entry that would now fail can stay.
        if (previous != old.end() && store::identical(previous->second, value)) continue;
        if (!entryAllowed(key, value)) return false;
    }
    return true;
}

// Called only for keys whose value differs; a key set to absent reaches it with after null.
bool allowedChange(const std::string& key, const Value* before, const Value* after) {
    // Removing "role" or giving it a word outside kUserRoleWords is refused.
    if (key == "role")
        return after && after->kind() == Value::Kind::string && records::kUserRoleWords.member(after->asString());
    // The app reads the name as text; any other kind would send its owner back to the profile page.
    if (key == "displayName") return after && after->kind() == Value::Kind::string;
    if (plainKeys.contains(key)) return true;
    // Each added or changed preference needs a word key and a boolean value, e.g. {"orders":
    // true}; {"orders": "yes"} is refused.
    if (key == "notificationPrefs") {
        return entriesChangeOnly(before, after, [](const std::string& word, const Value& on) {
            return isWord(word) && on.kind() == Value::Kind::boolean;
        });
    }
    // A token may be added or left as true; setting one to false is refused, so a token is dropped
    // by removing its entry.
    if (key == "fcmTokens") {
        return entriesChangeOnly(before, after, [](const std::string&, const Value& registered) {
            return registered.kind() == Value::Kind::boolean && registered.asBool();
        });
    }
    return false;  // "dealershipId", "staffRole", "claimsVersion" and anything unknown
}

bool allowUserWrite(const WriteRequest& request) {
    if (!isOwnDocument(request.auth, request.parameters) || !request.after) return false;
    // The keys of both versions together, so a key removed by the write is checked as well as one
    // added.
    std::set<std::string> keys;
    if (request.before) {
        for (const auto& [key, unused] : request.before->fields) keys.insert(key);
    }
    for (const auto& [key, unused] : request.after->fields) keys.insert(key);
    for (const auto& key : keys) {
        const Value* before = fieldOfRead(request.before, key);
        const Value* after = fieldOfRead(request.after, key);
        if (!same(before, after) && !allowedChange(key, before, after)) return false;
    }
    return true;
}

}  // namespace

CollectionRules userRules() {
    CollectionRules rules;
    rules.pattern = "users/{uid}";
    rules.get = [](const GetRequest& r) { return isOwnDocument(r.auth, r.parameters); };
    rules.write = withTextBounds(kUserTexts, allowUserWrite);
    return rules;
}

}  // namespace velmorant::server
