/*
 * Hooks alerts into the server. It adds the "notifications" access rules and declares the two
 * composite indexes that the list and unread queries need. It also attaches the chat-message alert
 * duty to message writes.
 */
#include "backend/notification_backend.h"

#include "backend/chat_message_alerts.h"
#include "backend/chat_message_summary.h"
#include "backend/notification_rules.h"
#include "cloud_server.h"

namespace velmorant::server {

void installNotificationBackend(CloudServer& server) {
    using store::IndexField;
    using store::IndexOrder;
    server.accessRules().add(notificationRules());
    server.declareIndexes({
        // The alert list: the recipient's alerts, newest first.
        {"notifications",
         {IndexField{"recipientUid", IndexOrder::ascending}, IndexField{"createdAt", IndexOrder::descending}}},
        // Desktop alerts: the recipient's unread alerts, newest first.
        {"notifications",
         {IndexField{"recipientUid", IndexOrder::ascending}, IndexField{"read", IndexOrder::ascending},
          IndexField{"createdAt", IndexOrder::descending}}},
    });
    // Fires only when a document matching kChatMessagePattern is created, never on its updates or
    // removals.
    server.onDocumentWrite("chatMessageAlerts", kChatMessagePattern, {store::DutyEvent::create}, chatMessageAlerts,
                           std::vector<std::string>{"senderUid", "type", "text"});
}

}  // namespace velmorant::server
