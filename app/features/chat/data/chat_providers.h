#pragma once
// The conversations of the signed-in user as providers. The lists and the conversation of one id
// end with their queries when nobody watches them.

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/chat/data/chat_repository.h"

#include <memory>

namespace velmorant {

// The repository on the store client of the run.
extern const Provider<std::shared_ptr<ChatRepository>> chatRepositoryProvider;
// The signed-in user's conversations; one empty list while nobody is signed in.
extern const StreamProvider<QList<Chat>> myChatsProvider;
// One conversation by id; none while it does not exist.
extern const Family<StreamProvider<std::optional<Chat>>, QString> chatProvider;
// The newest messages of one conversation by id, newest first.
extern const Family<StreamProvider<QList<ChatMessage>>, QString> chatMessagesProvider;
// The signed-in user's unread messages over the conversations `myChatsProvider` holds; 0 without a
// user and while those are loading or failed.
extern const Provider<int> unreadTotalProvider;

}  // namespace velmorant
