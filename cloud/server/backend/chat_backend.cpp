/*
 * Wires conversations into the server: rules for chats and for their messages, with image
 * addresses checked against the server's download addresses, an inbox index on participants and
 * update time, and the summary duty run on each created message.
 */
#include "backend/chat_backend.h"

#include "backend/download_address.h"
#include "backend/chat_message_summary.h"
#include "backend/chat_rules.h"
#include "cloud_server.h"

namespace velmorant::server {

void installChatBackend(CloudServer& server) {
    server.accessRules().add(chatRules());
    server.accessRules().add(chatMessageRules(downloadAddressesOf(server)));
    // The inbox: the caller's conversations, most recently updated first.
    server.declareIndexes({{"chats",
                            {store::IndexField{"participantUids", store::IndexOrder::arrayContains},
                             store::IndexField{"updatedAt", store::IndexOrder::descending}}}});
    // Only creation runs the summary, so each message raises the unread counts once.
    server.onDocumentWrite("chatMessageSummary", kChatMessagePattern, {store::DutyEvent::create}, summariseChatMessage,
                           std::vector<std::string>{"createdAt", "senderUid", "text", "type"});
}

}  // namespace velmorant::server
