#pragma once
#include <QList>
#include <QString>
#include <velmorant/records/notification.h>

namespace velmorant {

class AppLocalizations;

// The kinds of alert, in the order settings lists them, and their stored words.
using records::NotificationCategory;

// Every category in declaration order.
const QList<NotificationCategory>& allNotificationCategories();
// The stored word ("serviceDue").
QString notificationCategoryValue(NotificationCategory category);
// The category stored as `word`; `broadcasts` for an unknown or empty word.
NotificationCategory notificationCategoryFromValue(const QString& word);
// The category's name in the given texts ("Service due").
QString notificationCategoryLabel(const AppLocalizations& texts, NotificationCategory category);
// The icon the alert list shows for it (a Material icon name).
QString notificationCategoryIcon(NotificationCategory category);

}  // namespace velmorant
