/*
 * Guards alerts by comparing the stored "recipientUid" with the signed-in uid. The get and write
 * rules go through isRecipient, and the query rule checks the query's equality filter instead.
 */
#include "backend/notification_rules.h"

#include "backend/document_fields.h"

namespace velmorant::server {
namespace {

using store::Document;
using store::Value;

bool isRecipient(const Document& alert, const store::Auth& auth) {
    // A missing auth or an empty uid never matches, so an alert whose "recipientUid" is empty is
    // readable by nobody.
    if (!auth || auth->uid.empty()) return false;
    const Value* recipient = fieldOf(alert, "recipientUid");
    return recipient && recipient->kind() == Value::Kind::string && recipient->asString() == auth->uid;
}

bool allowMarkRead(const store::WriteRequest& request) {
    if (!request.before || !request.after || !isRecipient(*request.before, request.auth)) return false;
    for (const auto& key : fieldNames(*request.before, *request.after)) {
        const Value* before = fieldOf(*request.before, key);
        const Value* after = fieldOf(*request.after, key);
        if (sameValue(before, after)) continue;
        // Every differing field must be "read" holding true. A removed field, a "read" set to
        // false, or any other changed key refuses the write.
        if (key != "read" || !after || after->kind() != Value::Kind::boolean || !after->asBool()) return false;
    }
    return true;
}

}  // namespace

store::CollectionRules notificationRules() {
    store::CollectionRules rules;
    rules.pattern = "notifications/{notificationId}";
    rules.get = [](const store::GetRequest& r) { return r.stored && isRecipient(*r.stored, r.auth); };
    rules.query = [](const store::QueryRequest& r) {
        const Value* uid = store::equalityFilterValue(r.query, "recipientUid");
        return r.auth && !r.auth->uid.empty() && uid && uid->kind() == Value::Kind::string &&
               uid->asString() == r.auth->uid;
    };
    rules.write = allowMarkRead;
    return rules;
}

}  // namespace velmorant::server
