/*
 * Builds one chat alert for each participant of a new message's conversation other than the
 * sender, and hands them to addAlertBatch, which adds them to one commit request. The conversation
 * is read at the message's grandparent path. Its title, owner and dealership shape every alert,
 * and the message type picks the body: a fixed photo text or the message's own text.
 */
#include "backend/chat_message_alerts.h"

#include "backend/alert_texts.h"
#include "backend/alert_write.h"
#include "backend/document_fields.h"

#include <velmorant/records/chat_message.h>

#include <set>

namespace velmorant::server {
namespace {

using store::Value;

// The conversation's title: the vehicle's label, else "#" and the order number, else "Chat".
AlertText chatTitle(const store::Document& chat) {
    if (const std::string label = textOf(chat, "vehicleLabel"); !label.empty()) return AlertText::same(label);
    if (const Value* number = fieldOf(chat, "orderNumber"); number && number->isNumber()) {
        const double value = number->asNumber();
        // The order number is cut to a whole number, so 1042.0 becomes "#1042".
        return AlertText::same("#" + std::to_string(static_cast<std::int64_t>(value)));
    }
    return alertText(alert_texts::chatFallbackTitle);
}

}  // namespace

store::CommitRequest chatMessageAlerts(const store::DutyContext& context) {
    if (!context.after) return {};
    // A message at chats/c1/messages/m1 gives chats/c1 after two parent steps, and its last
    // segment, c1, goes into each alert's link.
    const store::ResourcePath chatPath = context.path.parent().parent();
    const std::optional<store::Document> chat = context.reader.get(chatPath);
    if (!chat) return {};
    const std::string chatId = chatPath.lastSegment();

    const store::Document& message = *context.after;
    const std::string sender = textOf(message, "senderUid");
    const AlertText title = chatTitle(*chat);
    const bool photo = textOf(message, "type") == records::word(records::MessageType::image);
    const AlertText body = photo ? alertText(alert_texts::alertChatPhoto) : AlertText::same(textOf(message, "text"));
    const std::string owner = textOf(*chat, "ownerUid");
    const std::string dealershipId = textOf(*chat, "dealershipId");

    std::vector<Alert> alerts;
    std::set<std::string> alerted;  // a uid listed twice gets one alert
    const Value* participants = fieldOf(*chat, "participantUids");
    // A conversation without a participant array alerts nobody, not even its owner.
    if (!participants || participants->kind() != Value::Kind::array) return {};
    for (const Value& entry : participants->asArray()) {
        if (entry.kind() != Value::Kind::string) continue;
        const std::string& uid = entry.asString();
        // Empty uids, the sender and repeats are skipped; insert reports false for a uid that has
        // already been alerted.
        if (uid.empty() || uid == sender || !alerted.insert(uid).second) continue;
        // The owner is sent to the owner shell and everyone else to the staff shell; with no
        // stored owner, every participant gets the staff shell.
        const std::string shell = !owner.empty() && uid == owner ? "/owner/chat/" : "/staff/chat/";
        alerts.push_back({uid, records::NotificationCategory::chat, title, body, shell + chatId, dealershipId});
    }
    store::CommitRequest request;
    addAlertBatch(request, context, alerts);
    return request;
}

}  // namespace velmorant::server
