/*
 * Turns a created message into one update of its conversation. The update sets the lastMessage map
 * and updatedAt, and adds an increment transform of one to each other participant's unreadCount
 * entry. The commit is conditioned on the conversation's update time as it was read here.
 */
#include "backend/chat_message_summary.h"

#include "backend/document_fields.h"

#include <velmorant/records/chat_message.h>

#include <set>

namespace velmorant::server {

using store::FieldPath;
using store::Value;

store::CommitRequest summariseChatMessage(const store::DutyContext& context) {
    if (!context.after) return {};
    const store::ResourcePath chatPath = context.path.parent().parent();
    const std::optional<store::Document> chat = context.reader.get(chatPath);
    if (!chat) return {};

    const store::Document& message = *context.after;
    const Value* createdAt = fieldOf(message, "createdAt");
    // A message whose createdAt is not a timestamp takes the commit time instead, so
    // lastMessage.at and updatedAt always hold a timestamp.
    const Value at = createdAt && createdAt->kind() == Value::Kind::timestamp ? *createdAt : Value{context.commitTime};
    const std::string sender = textOf(message, "senderUid");
    store::Map summary{{"text", Value{textOf(message, "text")}},
                       {"senderUid", Value{sender}},
                       {"type", Value{textOf(message, "type", std::string(records::word(records::MessageType::text)))}},
                       {"at", at}};
    // The listed field paths limit the update to these two fields, so the conversation's other
    // stored fields stay as they are.
    store::Write write = store::Write::update(chatPath, {{"lastMessage", Value{std::move(summary)}}, {"updatedAt", at}},
                                              {FieldPath({"lastMessage"}), FieldPath({"updatedAt"})});

    std::set<std::string> counted;  // a uid listed twice still counts once
    if (const Value* participants = fieldOf(*chat, "participantUids");
        participants && participants->kind() == Value::Kind::array) {
        for (const Value& uid : participants->asArray()) {
            if (uid.kind() != Value::Kind::string || uid.asString().empty() || uid.asString() == sender) continue;
            if (!counted.insert(uid.asString()).second) continue;
            // Each increment targets unreadCount.<uid>, and all of them travel in the same write:
            // for example, unreadCount.u2 goes from 3 to 4.
            write.transforms.push_back(
                {FieldPath({"unreadCount", uid.asString()}), store::TransformKind::increment, Value{1}});
        }
    }
    // Counted for the participants read here: a change to the conversation in between retries the run.
    return {{std::move(write)}, {{chatPath, chat->updateTime}}};
}

}  // namespace velmorant::server
