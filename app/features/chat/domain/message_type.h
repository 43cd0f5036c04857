#pragma once
#include <QString>

namespace velmorant {

enum class MessageType { text, image };

QString messageTypeValue(MessageType type);
// "image" gives `image`; anything else, and none, gives `text`.
MessageType messageTypeFromValue(const QString& word);

}  // namespace velmorant
