#include "features/notifications/domain/app_notification.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

AppNotification AppNotification::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("AppNotification"));
    const QVariantMap extra = read.optionalMap(QStringLiteral("data")).value_or(QVariantMap());
    return {id,
            read.text(QStringLiteral("title")),
            read.text(QStringLiteral("body")),
            notificationCategoryFromValue(read.text(QStringLiteral("category"))),
            read.boolean(QStringLiteral("read"), false),
            FieldReader(extra, QStringLiteral("AppNotification.data")).optionalText(QStringLiteral("route")),
            read.optionalText(QStringLiteral("dealershipId")),
            read.optionalDateTime(QStringLiteral("createdAt"))};
}

QString AppNotification::toString() const {
    return RecordText("AppNotification")
        .field("id", id)
        .field("title", title)
        .field("body", body)
        .field("category", QStringLiteral("NotificationCategory.") + notificationCategoryValue(category))
        .field("read", read)
        .field("route", route)
        .field("dealershipId", dealershipId)
        .field("createdAt", createdAt)
        .toString();
}

size_t qHash(const AppNotification& a, size_t seed) {
    const QString none = QStringLiteral("\x01none");
    return qHashMulti(seed, a.id, a.title, a.body, int(a.category), a.read, a.route.value_or(none),
                      a.dealershipId.value_or(none), a.createdAt.value_or(QDateTime()));
}

}  // namespace velmorant
