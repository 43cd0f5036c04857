#pragma once
#include <QString>
#include <velmorant/records/chat_message.h>

namespace velmorant {

using records::MessageType;

QString messageTypeValue(MessageType type);
// "image" gives `image`; anything else, and none, gives `text`.
MessageType messageTypeFromValue(const QString& word);

}  // namespace velmorant
