#pragma once
// What the server does for each new message of a conversation: the conversation's "lastMessage"
// summary and "updatedAt" become the message's, and every other participant's "unreadCount"
// entry rises by one. Run as a duty, so its writes commit with the duty's done-mark and a
// retried run never counts twice.

#include <velmorant/store/duties.h>

namespace velmorant::server {

// The duty's pattern: every message document.
inline constexpr const char* kChatMessagePattern = "chats/{chatId}/messages/{messageId}";

// The writes for the created message of `context`; none when the conversation does not exist.
store::CommitRequest summariseChatMessage(const store::DutyContext& context);

}  // namespace velmorant::server
