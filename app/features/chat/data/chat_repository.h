#pragma once
// The conversations of "chats" and their messages. The server creates conversations, writes their
// summaries and raises the unread counters; the app reads them, adds messages and clears its own
// counter. Writes fail with the AppException that mapFailure makes of the store's failure.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/chat/domain/chat.h"
#include "features/chat/domain/chat_message.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

namespace cloud {
class StoreClient;
}

class ChatRepository {
public:
    // The longest text a message may carry, in UTF-16 code units after trimming.
    static constexpr qsizetype maxMessageLength = qsizetype(records::kMaxChatMessageLength);

    explicit ChatRepository(std::shared_ptr<cloud::StoreClient> store);

    // The user's 50 most recently updated conversations, newest first. Offline, before the service
    // has answered, an empty result of the cache fails with NetworkException.
    Stream<QList<Chat>> watchChats(const QString& uid) const;
    // The conversation; none while its document does not exist.
    Stream<std::optional<Chat>> watchChat(const QString& chatId) const;
    // The 100 newest messages, newest first. Offline, before the service has answered, an empty
    // result of the cache fails with NetworkException.
    Stream<QList<ChatMessage>> watchMessages(const QString& chatId) const;

    // Adds a text message with the trimmed text. A blank text writes nothing; a text longer than
    // maxMessageLength fails with ValidationException "errorMessageTooLong" before any write.
    Task<> sendMessage(QString chatId, QString dealershipId, QString senderUid, QString text) const;
    // Adds a photo message for a photo already uploaded to `imageUrl`.
    Task<> sendImage(QString chatId, QString dealershipId, QString imageUrl, QString senderUid) const;
    // Sets the uid's own unread counter to 0 and its last-read time to the server's time; the other
    // participants' entries stay as they are.
    Task<> markRead(QString chatId, QString uid) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace velmorant
