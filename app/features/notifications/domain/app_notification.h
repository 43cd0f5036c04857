#pragma once
#include "features/notifications/domain/notification_category.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One alert addressed to the signed-in user (a document of "notifications").
struct AppNotification {
    QString id;
    QString title;
    QString body;
    NotificationCategory category = NotificationCategory::broadcasts;
    bool read = false;
    std::optional<QString> route;         // in-app location to open, from "data.route"
    std::optional<QString> dealershipId;  // the dealership it comes from
    std::optional<QDateTime> createdAt;   // the server's time of creation

    // Missing and null fields take their defaults; a field of another kind fails with
    // DocumentTypeError.
    static AppNotification fromDoc(const QString& id, const std::optional<QVariantMap>& data);
    QString toString() const;
    bool operator==(const AppNotification&) const = default;
};

size_t qHash(const AppNotification& alert, size_t seed = 0);

}  // namespace velmorant
