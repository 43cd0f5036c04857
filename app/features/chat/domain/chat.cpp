/*
 * Converts a chat document's map into Chat, and gives Chat a readable dump and a hash over all its
 * fields. fromDoc reads every field through a FieldReader named "Chat" and keeps the optional
 * fields as none when they are absent. A missing document map is treated as an empty one.
 */
#include "features/chat/domain/chat.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

Chat Chat::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // An absent map becomes empty, so the required fields are left to FieldReader's handling of
    // missing keys.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("Chat"));
    Chat chat;
    chat.id = id;
    chat.dealershipId = read.text("dealershipId");
    for (const QVariant& uid : read.optionalList("participantUids").value_or(QVariantList())) {
        // Entries that are not strings are skipped rather than failing the whole chat: ["a", 3,
        // "b"] gives a and b.
        if (uid.typeId() == QMetaType::QString) chat.participantUids << uid.toString();
    }
    chat.vehicleId = read.optionalText("vehicleId");
    chat.vehicleLabel = read.optionalText("vehicleLabel");
    chat.ownerName = read.optionalText("ownerName");
    chat.ownerUid = read.optionalText("ownerUid");
    chat.serviceOrderId = read.optionalText("serviceOrderId");
    chat.orderNumber = read.optionalInteger("orderNumber");
    chat.lastMessage = LastMessage::fromMap(read.optionalMap("lastMessage"));
    if (const auto counts = read.optionalMap("unreadCount")) {
        // The counters get a reader of their own, so a bad counter is reported under
        // Chat.unreadCount; every key present is read as an integer.
        const FieldReader readCount(*counts, QStringLiteral("Chat.unreadCount"));
        for (auto it = counts->cbegin(); it != counts->cend(); ++it)
            chat.unreadCount.insert(it.key(), readCount.integer(it.key()));
    }
    chat.updatedAt = read.optionalDateTime("updatedAt");
    return chat;
}

// Falls back from the vehicle label to the order number, so 42 gives "#42", and then to a fixed
// "Chat".
QString Chat::titleOr() const {
    if (vehicleLabel) return *vehicleLabel;
    if (orderNumber) return u'#' + QString::number(*orderNumber);
    return QStringLiteral("Chat");
}

QString Chat::toString() const {
    QStringList counts;
    // Each counter prints as a "key: value" pair.
    for (auto it = unreadCount.cbegin(); it != unreadCount.cend(); ++it)
        counts << it.key() + QStringLiteral(": ") + QString::number(*it);
    return RecordText("Chat")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("participantUids", u'[' + participantUids.join(QStringLiteral(", ")) + u']')
        .field("vehicleId", vehicleId)
        .field("vehicleLabel", vehicleLabel)
        .field("ownerName", ownerName)
        .field("ownerUid", ownerUid)
        .field("serviceOrderId", serviceOrderId)
        .field("orderNumber", orderNumber ? std::optional(QString::number(*orderNumber)) : std::nullopt)
        .field("lastMessage", lastMessage ? std::optional(lastMessage->toString()) : std::nullopt)
        .field("unreadCount", u'{' + counts.join(QStringLiteral(", ")) + u'}')
        .field("updatedAt", updatedAt)
        .toString();
}

size_t qHash(const Chat& c, size_t seed) {
    // An absent text hashes as a marker string, so none and an empty text do not hash alike.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    // The has_value flag keeps a missing order number apart from an order number of -1.
    seed = qHashMulti(seed, c.id, c.dealershipId, c.participantUids, text(c.vehicleId), text(c.vehicleLabel),
                      text(c.ownerName), text(c.ownerUid), text(c.serviceOrderId), c.orderNumber.value_or(-1),
                      c.orderNumber.has_value());
    // A missing lastMessage hashes as 0, and a missing time hashes as a default QDateTime.
    seed = qHashMulti(seed, c.lastMessage ? qHash(*c.lastMessage) : 0, c.updatedAt.value_or(QDateTime()));
    // Each counter's key and value are mixed into the seed one entry at a time.
    for (auto it = c.unreadCount.cbegin(); it != c.unreadCount.cend(); ++it) seed = qHashMulti(seed, it.key(), *it);
    return seed;
}

}  // namespace velmorant
