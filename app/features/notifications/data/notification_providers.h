#pragma once
// The signed-in user's alerts and alert switches as providers. The list, its unread count and the
// switches end with their queries when nobody watches them.

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/notifications/data/notification_repository.h"

#include <QMap>
#include <memory>

namespace velmorant {

// The repository on the store client of the run.
extern const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider;
// The signed-in user's 100 newest alerts; one empty list while nobody is signed in.
extern const StreamProvider<QList<AppNotification>> inboxProvider;
// How many alerts of `inboxProvider`'s current list are unread; 0 while it holds none.
extern const Provider<int> unreadNotificationsProvider;
// Every category and whether the user wants its alerts: the user document's "notificationPrefs",
// on where the document, the map or the entry is missing. Fails when "notificationPrefs" is not a map.
using NotificationPrefs = QMap<NotificationCategory, bool>;
extern const Provider<NotificationPrefs> notificationPrefsProvider;

// The switches a user document's data holds, as `notificationPrefsProvider` reads them.
NotificationPrefs notificationPrefsOf(const std::optional<QVariantMap>& userDoc);

}  // namespace velmorant
