#pragma once
// The alerts of a new chat message: one for each participant but the sender, in their language,
// opening the conversation in their role's shell. Run as a duty; the alerts have ids of their
// own for the duty's entry, so a conversation with many participants takes several commits and
// a retried run never doubles one.

#include <velmorant/store/duties.h>

namespace velmorant::server {

// The alert writes for the created message of `context` (chats/{chatId}/messages/{messageId});
// none when the conversation does not exist. Participants who turned "chat" off get none.
store::CommitRequest chatMessageAlerts(const store::DutyContext& context);

}  // namespace velmorant::server
