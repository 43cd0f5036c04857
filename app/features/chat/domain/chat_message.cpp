/*
 * Turns a stored message document into a ChatMessage, renders it as text and hashes it. fromDoc
 * reads each field through a FieldReader tagged "ChatMessage", toString lists every field through
 * RecordText, and qHash combines the same six fields that the defaulted operator== compares, so
 * equal messages hash alike.
 */
#include "features/chat/domain/chat_message.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

ChatMessage ChatMessage::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // A document with no data is read as an empty map, so the reader runs over no fields at all.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("ChatMessage"));
    return {id,
            read.text("senderUid"),
            messageTypeFromValue(read.text("type")),
            read.text("text"),
            read.optionalText("imageUrl"),
            read.optionalDateTime("createdAt")};
}

QString ChatMessage::toString() const {
    return RecordText("ChatMessage")
        .field("id", id)
        .field("senderUid", senderUid)
        .field("type", QStringLiteral("MessageType.") + messageTypeValue(type))
        .field("text", text)
        .field("imageUrl", imageUrl)
        .field("createdAt", createdAt)
        .toString();
}

size_t qHash(const ChatMessage& m, size_t seed) {
    // An absent image address hashes as a marker string, not as an empty one, so "no photo" and an
    // empty address hash apart.
    return qHashMulti(seed, m.id, m.senderUid, int(m.type), m.text, m.imageUrl.value_or(QStringLiteral("\x01none")),
                      m.createdAt.value_or(QDateTime()));
}

}  // namespace velmorant
