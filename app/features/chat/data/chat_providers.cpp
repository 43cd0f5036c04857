/*
 * Builds the chat providers: one repository on the store from firestoreProvider, streams of the
 * user's chats, of one chat and of its messages keyed by chat id, and an unread total folded from
 * the chat list. The uid and the repository are watched, so a change of user or store rebuilds
 * everything that depends on them.
 */
#include "features/chat/data/chat_providers.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

#include <limits>

namespace velmorant {

const Provider<std::shared_ptr<ChatRepository>> chatRepositoryProvider([](Ref& ref) {
    return std::make_shared<ChatRepository>(ref.watch(firestoreProvider));
});

const StreamProvider<QList<Chat>> myChatsProvider(
    [](Ref& ref) -> Stream<QList<Chat>> {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        // Without a uid the provider gives an immediate empty list instead of a query, so watchers
        // see data rather than a load.
        if (!uid) return Stream<QList<Chat>>::just({});
        return ref.watch(chatRepositoryProvider)->watchChats(*uid);
    },
    AutoDispose::yes);

const Family<StreamProvider<std::optional<Chat>>, QString> chatProvider =
    StreamProvider<std::optional<Chat>>::family<QString>(
        [](Ref& ref, const QString& chatId) { return ref.watch(chatRepositoryProvider)->watchChat(chatId); },
        AutoDispose::yes);

const Family<StreamProvider<QList<ChatMessage>>, QString> chatMessagesProvider =
    StreamProvider<QList<ChatMessage>>::family<QString>(
        [](Ref& ref, const QString& chatId) { return ref.watch(chatRepositoryProvider)->watchMessages(chatId); },
        AutoDispose::yes);

const Provider<int> unreadTotalProvider(
    [](Ref& ref) -> int {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        const AsyncValue<QList<Chat>> chats = ref.watch(myChatsProvider);
        // Loading and failed values keep the list held before: only a delivered list counts.
        if (!uid || chats.isLoading() || chats.hasError() || !chats.hasValue()) return 0;
        // Summed in 64 bits and capped at the int maximum, so many large counters cannot overflow
        // the int that is returned.
        qint64 total = 0;
        for (const Chat& chat : *chats.valueOrNull()) total += chat.unreadFor(*uid);
        return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    },
    AutoDispose::yes);

}  // namespace velmorant
