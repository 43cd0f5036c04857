#pragma once
#include "features/chat/domain/last_message.h"

#include <QMap>
#include <QStringList>

namespace velmorant {

// A conversation between an owner and the dealership's staff about one service order. Created,
// summarised and counted by the server; the app only reads it and clears its own counter.
struct Chat {
    QString id;
    QString dealershipId;
    QStringList participantUids;
    std::optional<QString> vehicleId;
    std::optional<QString> vehicleLabel;
    std::optional<QString> ownerName;
    std::optional<QString> ownerUid;
    std::optional<QString> serviceOrderId;
    std::optional<qint64> orderNumber;
    std::optional<LastMessage> lastMessage;
    QMap<QString, qint64> unreadCount;
    std::optional<QDateTime> updatedAt;

    static Chat fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    // The vehicle label when there is one (even empty), else "#" and the order number, else "Chat".
    QString titleOr() const;
    qint64 unreadFor(const QString& uid) const { return unreadCount.value(uid, 0); }

    QString toString() const;
    bool operator==(const Chat&) const = default;
};

size_t qHash(const Chat& chat, size_t seed = 0);

}  // namespace velmorant
