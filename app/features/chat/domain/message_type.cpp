#include "features/chat/domain/message_type.h"

namespace velmorant {

QString messageTypeValue(MessageType type) {
    return type == MessageType::image ? QStringLiteral("image") : QStringLiteral("text");
}

MessageType messageTypeFromValue(const QString& word) {
    return word == QLatin1String("image") ? MessageType::image : MessageType::text;
}

}  // namespace velmorant
