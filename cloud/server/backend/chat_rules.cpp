/*
 * Decides who may read and write conversations and their messages. A conversation is open to a
 * listed participant who is either its owner or active staff of its dealership; messages are
 * checked through their parent conversation, read from the store. On a conversation, participants
 * may only reset their own unread count to zero and stamp their own lastReadAt with the write's
 * time. Messages may only be created, by their sender, either as bounded text or as an image
 * stored under the conversation's folder.
 */
#include "backend/chat_rules.h"

#include "backend/document_fields.h"
#include "backend/download_address.h"

#include "backend/staff_access.h"
#include <velmorant/records/chat_message.h>
#include <velmorant/store/store_error.h>

#include <set>

namespace velmorant::server {
namespace {

using records::kMaxChatMessageLength;
using records::MessageType;
using store::Document;
using store::Value;

// A new message may hold only these fields; any other key refuses the write.
const std::set<std::string, std::less<>> kMessageKeys{"senderUid", "type",         "text",
                                                      "imageUrl",  "dealershipId", "createdAt"};

bool isParticipant(const Document& chat, const store::Auth& auth) {
    // A signed-out caller or an empty uid is never a participant, so an empty entry in the list
    // matches nobody.
    if (!auth || auth->uid.empty()) return false;
    const Value* participants = fieldOf(chat, "participantUids");
    if (!participants || participants->kind() != Value::Kind::array) return false;
    for (const Value& uid : participants->asArray()) {
        if (uid.kind() == Value::Kind::string && uid.asString() == auth->uid) return true;
    }
    return false;
}

// A listed participant who is the conversation's customer, or an active member of its dealership:
// a revoked member loses access here at once, before the duty takes them off the list.
bool mayTakePart(store::DocumentReader& reader, const Document& chat, const store::Auth& auth) {
    if (!isParticipant(chat, auth)) return false;
    // The owner needs no staff check; any other listed uid must still be active staff, so being
    // listed is not enough on its own.
    if (textOf(chat, "ownerUid") == auth->uid) return true;
    const Value* dealership = fieldOf(chat, "dealershipId");
    return dealership && dealership->kind() == Value::Kind::string &&
           isActiveStaff(reader, auth, dealership->asString());
}

bool isParticipantOf(store::DocumentReader& reader, const store::Auth& auth, const std::string& chatId) {
    const auto chat = documentIn(reader, "chats", chatId);
    return chat && mayTakePart(reader, *chat, auth);
}

// A map field where only the caller's own entry may change, and only to a value `allowed` accepts.
bool onlyOwnEntryChanges(const Value* before, const Value* after, const std::string& uid,
                         const std::function<bool(const Value&)>& allowed) {
    if (!after || after->kind() != Value::Kind::map) return false;
    static const store::Map empty;
    // A missing or non-map field before the write counts as empty, so writing the first entry is
    // checked as a change.
    const store::Map& old = before && before->kind() == Value::Kind::map ? before->asMap() : empty;
    const store::Map& now = after->asMap();
    std::set<std::string> keys;
    for (const auto& [key, unused] : old) keys.insert(key);
    for (const auto& [key, unused] : now) keys.insert(key);
    // Keys from both sides are compared, so a removed entry counts as a change and, having no new
    // value, is refused. For example, u1 may change {u1:3, u2:5} to {u1:0, u2:5}, but any change
    // to u2 fails.
    for (const auto& key : keys) {
        const auto was = old.find(key);
        const auto is = now.find(key);
        const Value* previous = was == old.end() ? nullptr : &was->second;
        const Value* next = is == now.end() ? nullptr : &is->second;
        if (sameValue(previous, next)) continue;
        if (key != uid || !next || !allowed(*next)) return false;
    }
    return true;
}

bool allowChatUpdate(const store::WriteRequest& request) {
    if (!request.before || !request.after || !mayTakePart(request.reader, *request.before, request.auth)) return false;
    const std::string& uid = request.auth->uid;
    // A new lastReadAt entry must equal the written document's update time exactly.
    const store::Timestamp writeTime = request.after->updateTime;
    // Every field that differs must be one of the two per-user maps; the first other changed field
    // refuses the whole update.
    for (const auto& key : fieldNames(*request.before, *request.after)) {
        const Value* before = fieldOf(*request.before, key);
        const Value* after = fieldOf(*request.after, key);
        if (sameValue(before, after)) continue;
        if (key == "unreadCount") {
            if (!onlyOwnEntryChanges(before, after, uid,
                                     [](const Value& v) { return v.isNumber() && v.asNumber() == 0; }))
                return false;
        } else if (key == "lastReadAt") {
            if (!onlyOwnEntryChanges(before, after, uid, [writeTime](const Value& v) {
                    return v.kind() == Value::Kind::timestamp && v.asTimestamp() == writeTime;
                }))
                return false;
        } else {
            return false;  // summaries, participants and order fields belong to the server
        }
    }
    return true;
}

bool allowMessageCreate(const DownloadAddresses& addresses, const store::WriteRequest& request) {
    // Only creation passes: an edit has a before, and a delete has no after.
    if (request.before || !request.after || !request.auth) return false;
    const auto chat = documentIn(request.reader, "chats", request.parameters.at("chatId"));
    if (!chat || !mayTakePart(request.reader, *chat, request.auth)) return false;
    const Document& message = *request.after;
    for (const auto& [key, unused] : message.fields) {
        if (!kMessageKeys.contains(key)) return false;
    }
    const Value* sender = fieldOf(message, "senderUid");
    const Value* createdAt = fieldOf(message, "createdAt");
    const Value* dealership = fieldOf(message, "dealershipId");
    const Value* chatDealership = fieldOf(*chat, "dealershipId");
    const Value* type = fieldOf(message, "type");
    const Value* text = fieldOf(message, "text");
    const Value* imageUrl = fieldOf(message, "imageUrl");
    // The sender must be the caller, so nobody posts in another's name.
    if (!isText(sender) || sender->asString() != request.auth->uid) return false;
    if (!isServerTime(createdAt, message)) return false;
    // The message's dealership must be text and must equal the conversation's.
    if (!isText(dealership) || !isText(chatDealership) || dealership->asString() != chatDealership->asString())
        return false;
    if (!isText(type) || !isText(text)) return false;
    // An unknown type word yields no value and falls through to the final refusal.
    const std::optional<MessageType> kind = records::kMessageTypeWords.member(type->asString());
    if (kind == MessageType::text) {
        // A text message must carry no imageUrl, and its length, as counted by utf16Length, must
        // be from 1 to kMaxChatMessageLength.
        const std::size_t length = utf16Length(text->asString());
        return !imageUrl && length > 0 && length <= kMaxChatMessageLength;
    }
    if (kind == MessageType::image) {
        // A photo of this conversation stored here, so a message never points readers elsewhere.
        const std::string folder =
            "dealerships/" + chatDealership->asString() + "/chats/" + request.parameters.at("chatId") + "/";
        return isText(imageUrl) && isDownloadAddressUnder(addresses, imageUrl->asString(), folder);
    }
    return false;
}

}  // namespace

store::CollectionRules chatRules() {
    store::CollectionRules rules;
    rules.pattern = "chats/{chatId}";
    rules.get = [](const store::GetRequest& r) {
        if (!r.auth || r.auth->uid.empty()) return false;
        // A missing conversation is readable by any signed-in caller, so a page can tell that it
        // is gone.
        return !r.stored || mayTakePart(r.reader, *r.stored, r.auth);
    };
    rules.query = [](const store::QueryRequest& r) {
        // A query passes only when it filters participantUids with array-contains on the caller's
        // own uid; unlike a single read, it makes no staff check.
        const Value* uid = store::arrayContainsFilterValue(r.query, "participantUids");
        return r.auth && !r.auth->uid.empty() && uid && uid->kind() == Value::Kind::string &&
               uid->asString() == r.auth->uid;
    };
    rules.write = allowChatUpdate;
    return rules;
}

store::CollectionRules chatMessageRules(const DownloadAddresses& addresses) {
    store::CollectionRules rules;
    rules.pattern = "chats/{chatId}/messages/{messageId}";
    // Message reads and queries read the conversation again each time and apply the same
    // participant test as conversation reads.
    rules.get = [](const store::GetRequest& r) { return isParticipantOf(r.reader, r.auth, r.parameters.at("chatId")); };
    rules.query = [](const store::QueryRequest& r) {
        return isParticipantOf(r.reader, r.auth, r.parameters.at("chatId"));
    };
    // An image message's text is bounded too: the summary and the alerts copy it.
    static const TextBounds messageTexts{{"text", kMaxChatMessageLength}};
    rules.write = withTextBounds(
        messageTexts, [addresses](const store::WriteRequest& r) { return allowMessageCreate(addresses, r); });
    return rules;
}

}  // namespace velmorant::server
