/*
 * Turns an Alert into a write of a new "notifications" document, choosing its language and
 * honoring the recipient's category preferences. alertWriteAt does the work: it rejects a blank or
 * slashed uid, drops the alert when the user's notificationPrefs turns its category off, picks the
 * language through alertLanguage (user locale, then dealership locale, then "es"), and builds a
 * set write with a server-timestamp createdAt and a must-not-exist precondition. alertWrite gives
 * it a fresh id; addAlertBatch gives each recipient an id derived from the duty entry, so a rerun
 * skips alerts already written and each run stops at alertsPerCommit.
 */
#include "backend/alert_write.h"

#include "backend/document_fields.h"

#include <velmorant/store/resource_path.h>

namespace velmorant::server {
namespace {

using store::ResourcePath;
using store::Value;

// "es", "en" or "pt" from a stored locale such as "pt_BR" or "en-US"; "" for anything else.
std::string languageOf(const store::Value* locale) {
    // A missing or non-string locale gives "".
    if (!locale || locale->kind() != Value::Kind::string) return {};
    const std::string language = locale->asString().substr(0, 2);
    // A third character, when present, must be '_' or '-': "pt_BR" and "pt" give "pt", while "ptx"
    // and "p" give "".
    if (locale->asString().size() > 2 && locale->asString()[2] != '_' && locale->asString()[2] != '-') return {};
    return language == "es" || language == "en" || language == "pt" ? language : std::string{};
}

std::optional<store::Document> userDocument(store::DocumentReader& reader, const std::string& uid) {
    // A uid containing '/' is not a single document id under "users", so nothing is read.
    if (uid.empty() || uid.find('/') != std::string::npos) return std::nullopt;
    return reader.get(ResourcePath::parseDocument("users/" + uid));
}

bool categoryTurnedOff(const std::optional<store::Document>& user, std::string_view category) {
    if (!user) return false;
    const Value* prefs = fieldOf(*user, "notificationPrefs");
    if (!prefs || prefs->kind() != Value::Kind::map) return false;
    const auto entry = prefs->asMap().find(std::string(category));
    // Only an explicit boolean false turns a category off; a missing user, missing or non-map
    // prefs, missing key or non-boolean value leaves it on.
    return entry != prefs->asMap().end() && entry->second.kind() == Value::Kind::boolean && !entry->second.asBool();
}

}  // namespace

std::string alertLanguage(store::DocumentReader& reader, const std::string& uid, const std::string& dealershipId) {
    if (const auto user = userDocument(reader, uid)) {
        if (std::string language = languageOf(fieldOf(*user, "locale")); !language.empty()) return language;
    }
    // The dealership id gets the same guard before it becomes part of a path.
    if (!dealershipId.empty() && dealershipId.find('/') == std::string::npos) {
        if (const auto dealership = reader.get(ResourcePath::parseDocument("dealerships/" + dealershipId))) {
            if (std::string language = languageOf(fieldOf(*dealership, "locale")); !language.empty()) return language;
        }
    }
    // Spanish when neither the user nor the dealership holds a usable locale.
    return "es";
}

namespace {

std::optional<store::Write> alertWriteAt(store::DocumentReader& reader, const Alert& alert, const std::string& id) {
    if (alert.recipientUid.empty() || alert.recipientUid.find('/') != std::string::npos) return std::nullopt;
    // The user document is read here for the preferences and read again inside alertLanguage.
    if (categoryTurnedOff(userDocument(reader, alert.recipientUid), records::word(alert.category))) return std::nullopt;
    const std::string language = alertLanguage(reader, alert.recipientUid, alert.dealershipId);

    store::Map data;
    // "data" is always written, as an empty map when route is "".
    if (!alert.route.empty()) data.emplace("route", Value{alert.route});
    store::Map fields{{"recipientUid", Value{alert.recipientUid}},
                      {"title", Value{alert.title.in(language)}},
                      {"body", Value{alert.body.in(language)}},
                      {"category", Value{std::string(records::word(alert.category))}},
                      {"read", Value{false}},
                      {"data", Value{std::move(data)}}};
    if (!alert.dealershipId.empty()) fields.emplace("dealershipId", Value{alert.dealershipId});
    store::Write write = store::Write::set(ResourcePath::parseCollection("notifications").child(id), std::move(fields));
    // createdAt is filled by the store with the commit's time, not by this process.
    write.transforms.push_back({store::FieldPath({"createdAt"}), store::TransformKind::serverTimestamp, Value{}});
    // The write requires the document not to exist yet.
    write.precondition.exists = false;
    return write;
}

}  // namespace

std::optional<store::Write> alertWrite(store::DocumentReader& reader, const Alert& alert) {
    return alertWriteAt(reader, alert, store::newDocumentId());
}

void addAlertBatch(store::CommitRequest& commit, const store::DutyContext& context, const std::vector<Alert>& alerts) {
    std::size_t added = 0;
    for (const Alert& alert : alerts) {
        // Without a duty entry there is no stable id, so each alert goes in through addAlert with
        // a fresh id and no per-commit cap.
        if (context.entryId.empty()) {
            addAlert(commit, context.reader, alert);
            continue;
        }
        if (alert.recipientUid.empty() || alert.recipientUid.find('/') != std::string::npos) continue;
        // The entry id joined to the recipient, e.g. entry "e7" and uid "u42" give "e7-u42", so a
        // rerun of the same entry finds what it already wrote.
        const std::string id = context.entryId + "-" + alert.recipientUid;
        if (context.reader.get(ResourcePath::parseCollection("notifications").child(id))) continue;  // an earlier run's
        // The cap is checked before the next new alert: with 401 new recipients, 400 go in,
        // moreToDo asks for another run, and that run skips those 400.
        if (added == alertsPerCommit) {
            context.moreToDo = true;
            return;
        }
        if (auto write = alertWriteAt(context.reader, alert, id)) {
            commit.writes.push_back(std::move(*write));
            // Only added writes count; a recipient who turned the category off adds none and,
            // having no document, is checked again on each run.
            ++added;
        }
    }
}

void addAlert(store::CommitRequest& commit, store::DocumentReader& reader, const Alert& alert) {
    if (auto write = alertWrite(reader, alert)) commit.writes.push_back(std::move(*write));
}

}  // namespace velmorant::server
