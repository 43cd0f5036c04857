/*
 * Reads the server's summary of a conversation's newest message, renders it as text and hashes it
 * over the same four fields that operator== compares.
 */
#include "features/chat/domain/last_message.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

std::optional<LastMessage> LastMessage::fromMap(const std::optional<QVariantMap>& map) {
    // No map gives no summary, so a conversation without one keeps lastMessage unset instead of
    // holding an empty summary.
    if (!map) return std::nullopt;
    const FieldReader read(*map, QStringLiteral("LastMessage"));
    return LastMessage{read.text("text"), read.text("senderUid"), messageTypeFromValue(read.text("type")),
                       read.optionalDateTime("at")};
}

QString LastMessage::toString() const {
    return RecordText("LastMessage")
        .field("text", text)
        .field("senderUid", senderUid)
        .field("type", QStringLiteral("MessageType.") + messageTypeValue(type))
        .field("at", at)
        .toString();
}

size_t qHash(const LastMessage& m, size_t seed) {
    return qHashMulti(seed, m.text, m.senderUid, int(m.type), m.at.value_or(QDateTime()));
}

}  // namespace velmorant
