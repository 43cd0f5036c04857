#pragma once
// Who may read and write conversations ("chats") and their messages. The server creates
// conversations and keeps their summaries and counters; a participant reads them, adds messages
// as themselves at the server's time, and clears only their own unread entry.

#include "backend/download_address.h"

#include <velmorant/store/access_rules.h>

namespace velmorant::server {

// "chats/{chatId}": a participant gets it (anyone signed in learns only that a missing one is
// missing); a query must ask for the caller's own conversations ("participantUids" contains the
// caller); the only change a participant makes is their own "unreadCount" entry to 0 and their own
// "lastReadAt" entry to the server's time of that write. No creates, no deletes.
store::CollectionRules chatRules();

// "chats/{chatId}/messages/{messageId}": participants of the conversation get and query them and
// create messages: "senderUid" the caller, "createdAt" the server's time of the write,
// "dealershipId" the conversation's, "type" "text" (a text of 1 to records::kMaxChatMessageLength UTF-16 units) or "image"
// (with an "imageUrl" that is the download address of a file stored under
// "dealerships/<dealershipId>/chats/<chatId>/"), no other keys. Messages are never changed or
// deleted by clients.
store::CollectionRules chatMessageRules(const DownloadAddresses& addresses);

}  // namespace velmorant::server
