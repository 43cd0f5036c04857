#pragma once
#include "features/chat/domain/message_type.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One message of a conversation.
struct ChatMessage {
    QString id;
    QString senderUid;
    MessageType type = MessageType::text;
    QString text;
    std::optional<QString> imageUrl;     // download address of a photo message
    std::optional<QDateTime> createdAt;  // none until the server has set it

    static ChatMessage fromDoc(const QString& id, const std::optional<QVariantMap>& data);
    QString toString() const;
    bool operator==(const ChatMessage&) const = default;
};

size_t qHash(const ChatMessage& message, size_t seed = 0);

}  // namespace velmorant
