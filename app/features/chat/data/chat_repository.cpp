/*
 * Reads and writes chats and their messages on the cloud store. The watch methods build queries
 * from FirestoreRefs and map each snapshot to domain values. The writes go through a document's
 * add or update, catching the store's failure and rethrowing it mapped. Message documents get the
 * same fields from messageFields, plus a server timestamp added in addMessage.
 */
#include "features/chat/data/chat_repository.h"

#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

// The query limits for conversations and for messages.
constexpr qint64 kChatsLimit = 50;
constexpr qint64 kMessagesLimit = 100;

// A new message document with the server's time; the store's failure becomes the app's.
Task<> addMessage(std::shared_ptr<cloud::StoreClient> store, QString chatId, QVariantMap fields) {
    // Set by the server on write, so messages are ordered by the server's clock, not the device's.
    fields.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
    try {
        co_await FirestoreRefs::messagesRef(*store, chatId).add(std::move(fields));
    } catch (...) {
        // Turns the store's failure into the app's exception type, the same way markRead does.
        rethrowMapped();
    }
}

QVariantMap messageFields(const QString& senderUid, MessageType type, const QString& text,
                          const QString& dealershipId) {
    // Every message carries the sender and the dealership id; photo messages carry an empty text.
    return {{QStringLiteral("senderUid"), senderUid},
            {QStringLiteral("type"), messageTypeValue(type)},
            {QStringLiteral("text"), text},
            {QStringLiteral("dealershipId"), dealershipId}};
}

}  // namespace

ChatRepository::ChatRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Stream<QList<Chat>> ChatRepository::watchChats(const QString& uid) const {
    // array-contains matches the chats whose participant list includes this uid.
    const cloud::Query query = FirestoreRefs::chatsRef(*store_)
                                   .where(QStringLiteral("participantUids"), QStringLiteral("array-contains"), uid)
                                   .orderBy(QStringLiteral("updatedAt"), true)
                                   .limit(kChatsLimit);
    // Each snapshot becomes a whole new list, with every document read through Chat::fromDoc.
    return shownListSnapshots(query, store_).map([](const cloud::QuerySnapshot& snapshot) {
        QList<Chat> chats;
        chats.reserve(snapshot.documents.size());
        for (const auto& document : snapshot.documents) chats.append(Chat::fromDoc(document.id, document.data));
        return chats;
    });
}

Stream<std::optional<Chat>> ChatRepository::watchChat(const QString& chatId) const {
    return documentSnapshots(FirestoreRefs::chatsRef(*store_).doc(chatId))
        .map([](const cloud::DocumentSnapshot& snapshot) {
            // A document that does not exist gives none rather than an empty chat.
            return snapshot.exists ? std::optional(Chat::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
        });
}

Stream<QList<ChatMessage>> ChatRepository::watchMessages(const QString& chatId) const {
    const cloud::Query query =
        FirestoreRefs::messagesRef(*store_, chatId).orderBy(QStringLiteral("createdAt"), true).limit(kMessagesLimit);
    return shownListSnapshots(query, store_).map([](const cloud::QuerySnapshot& snapshot) {
        QList<ChatMessage> messages;
        messages.reserve(snapshot.documents.size());
        for (const auto& document : snapshot.documents)
            messages.append(ChatMessage::fromDoc(document.id, document.data));
        return messages;
    });
}

Task<> ChatRepository::sendMessage(QString chatId, QString dealershipId, QString senderUid, QString text) const {
    auto store = store_;
    const QString trimmed = text.trimmed();
    // The blank check runs on the trimmed text, so "   " returns without writing and without an
    // error.
    if (trimmed.isEmpty()) co_return;
    // A text of exactly maxMessageLength units after trimming is still sent; only longer texts
    // fail.
    if (trimmed.size() > maxMessageLength) throw ValidationException(QStringLiteral("errorMessageTooLong"));
    co_await addMessage(std::move(store), std::move(chatId),
                        messageFields(senderUid, MessageType::text, trimmed, dealershipId));
}

Task<> ChatRepository::sendImage(QString chatId, QString dealershipId, QString imageUrl, QString senderUid) const {
    // A photo message is built with an empty text, and its URL is added as a field of its own.
    QVariantMap fields = messageFields(senderUid, MessageType::image, QString(), dealershipId);
    fields.insert(QStringLiteral("imageUrl"), imageUrl);
    co_await addMessage(store_, std::move(chatId), std::move(fields));
}

Task<> ChatRepository::markRead(QString chatId, QString uid) const {
    auto store = store_;
    QVariantMap fields;
    // Dotted field paths change a single map entry: for uid "u1", only unreadCount.u1 and
    // lastReadAt.u1 are written.
    fields.insert(QStringLiteral("unreadCount.") + uid, qint64{0});
    fields.insert(QStringLiteral("lastReadAt.") + uid, cloud::FieldValue::serverTimestamp());
    try {
        // update, not set, so the chat document must already exist; its failure is mapped like the
        // message writes.
        co_await FirestoreRefs::chatsRef(*store).doc(chatId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

}  // namespace velmorant
