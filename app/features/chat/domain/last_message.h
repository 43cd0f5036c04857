#pragma once
#include "features/chat/domain/message_type.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Summary of a conversation's newest message, written by the server.
struct LastMessage {
    QString text;
    QString senderUid;
    MessageType type = MessageType::text;
    std::optional<QDateTime> at;

    static std::optional<LastMessage> fromMap(const std::optional<QVariantMap>& map);
    QString toString() const;
    bool operator==(const LastMessage&) const = default;
};

size_t qHash(const LastMessage& message, size_t seed = 0);

}  // namespace velmorant
