#include "features/notifications/domain/notification_category.h"

#include "app_localizations.h"
#include "core/utils/stored_words.h"

#include <array>

namespace velmorant {
namespace {

struct CategoryInfo {
    NotificationCategory category;
    const char* icon;
    QString (AppLocalizations::*label)() const;
};

const std::array<CategoryInfo, 8> kCategories{{
    {NotificationCategory::appointment, "event", &AppLocalizations::notificationCategoryAppointment},
    {NotificationCategory::serviceDue, "build_circle", &AppLocalizations::notificationCategoryServiceDue},
    {NotificationCategory::warranty, "verified", &AppLocalizations::notificationCategoryWarranty},
    {NotificationCategory::broadcasts, "campaign", &AppLocalizations::notificationCategoryBroadcasts},
    {NotificationCategory::chat, "chat_bubble", &AppLocalizations::notificationCategoryChat},
    {NotificationCategory::orders, "receipt_long", &AppLocalizations::notificationCategoryOrders},
    {NotificationCategory::assistance, "emergency", &AppLocalizations::notificationCategoryAssistance},
    {NotificationCategory::loyalty, "card_giftcard", &AppLocalizations::notificationCategoryLoyalty},
}};

constexpr StoredWords kCategoryText(records::kNotificationCategoryWords, NotificationCategory::broadcasts);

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

QString notificationCategoryValue(NotificationCategory category) { return kCategoryText.value(category); }

NotificationCategory notificationCategoryFromValue(const QString& word) { return kCategoryText.fromValue(word); }

QString notificationCategoryLabel(const AppLocalizations& texts, NotificationCategory category) {
    return (texts.*infoOf(category).label)();
}

QString notificationCategoryIcon(NotificationCategory category) { return QString::fromLatin1(infoOf(category).icon); }

}  // namespace velmorant
