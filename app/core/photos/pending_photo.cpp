/*
 * Converts an order's pending-photo marker to and from a QVariantMap for storage, and to a short
 * text for logs.
 */
#include "core/photos/pending_photo.h"

namespace velmorant {

// The fixed "kind" lets fromJson reject maps that are not order markers.
QVariantMap PendingPhoto::toJson() const {
    return {{QStringLiteral("kind"), QStringLiteral("order")},
            {QStringLiteral("dealershipId"), dealershipId},
            {QStringLiteral("orderId"), orderId},
            {QStringLiteral("isBefore"), isBefore}};
}

std::optional<PendingPhoto> PendingPhoto::fromJson(const QVariantMap& json) {
    // Checks the stored type rather than convertibility, so a number or a missing key fails
    // instead of becoming text.
    const auto isText = [&](const QString& key) { return json.value(key).typeId() == QMetaType::QString; };
    if (!isText(QStringLiteral("kind")) || json.value(QStringLiteral("kind")).toString() != QStringLiteral("order"))
        return std::nullopt;
    if (!isText(QStringLiteral("dealershipId")) || !isText(QStringLiteral("orderId"))) return std::nullopt;
    // A missing or non-boolean isBefore gives none rather than falling back to the default true.
    if (json.value(QStringLiteral("isBefore")).typeId() != QMetaType::Bool) return std::nullopt;
    return PendingPhoto{json.value(QStringLiteral("dealershipId")).toString(),
                        json.value(QStringLiteral("orderId")).toString(),
                        json.value(QStringLiteral("isBefore")).toBool()};
}

QString PendingPhoto::toString() const {
    return QStringLiteral("PendingPhoto(order ") + orderId + QStringLiteral(", ") +
           (isBefore ? QStringLiteral("entrada") : QStringLiteral("entrega")) + u')';
}

}  // namespace velmorant
