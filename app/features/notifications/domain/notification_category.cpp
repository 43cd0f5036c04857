#include "features/notifications/domain/notification_category.h"

#include "app_localizations.h"

#include <array>

namespace velmorant {
namespace {

struct CategoryInfo {
    NotificationCategory category;
    const char* word;
    const char* icon;
    QString (AppLocalizations::*label)() const;
};

const std::array<CategoryInfo, 8> kCategories{{
    {NotificationCategory::appointment, "appointment", "event", &AppLocalizations::notificationCategoryAppointment},
    {NotificationCategory::serviceDue, "serviceDue", "build_circle", &AppLocalizations::notificationCategoryServiceDue},
    {NotificationCategory::warranty, "warranty", "verified", &AppLocalizations::notificationCategoryWarranty},
    {NotificationCategory::broadcasts, "broadcasts", "campaign", &AppLocalizations::notificationCategoryBroadcasts},
    {NotificationCategory::chat, "chat", "chat_bubble", &AppLocalizations::notificationCategoryChat},
    {NotificationCategory::orders, "orders", "receipt_long", &AppLocalizations::notificationCategoryOrders},
    {NotificationCategory::assistance, "assistance", "emergency", &AppLocalizations::notificationCategoryAssistance},
    {NotificationCategory::loyalty, "loyalty", "card_giftcard", &AppLocalizations::notificationCategoryLoyalty},
}};

const CategoryInfo& infoOf(NotificationCategory category) { return kCategories[std::size_t(category)]; }

}  // namespace

const QList<NotificationCategory>& allNotificationCategories() {
    static const QList<NotificationCategory> all = [] {
        QList<NotificationCategory> list;
        for (const CategoryInfo& info : kCategories) list.append(info.category);
        return list;
    }();
    return all;
}

QString notificationCategoryValue(NotificationCategory category) { return QString::fromLatin1(infoOf(category).word); }

NotificationCategory notificationCategoryFromValue(const QString& word) {
    for (const CategoryInfo& info : kCategories) {
        if (word == QLatin1String(info.word)) return info.category;
    }
    return NotificationCategory::broadcasts;
}

QString notificationCategoryLabel(const AppLocalizations& texts, NotificationCategory category) {
    return (texts.*infoOf(category).label)();
}

QString notificationCategoryIcon(NotificationCategory category) { return QString::fromLatin1(infoOf(category).icon); }

}  // namespace velmorant
