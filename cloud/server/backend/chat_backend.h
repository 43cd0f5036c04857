#pragma once

namespace velmorant::server {

class CloudServer;

// Conversations: the access rules of "chats" and their messages, and the summary of each new message.
void installChatBackend(CloudServer& server);

}  // namespace velmorant::server
