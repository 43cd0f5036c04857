#pragma once
// The signed-in user's alerts ("notifications") and their alert switches (the user document's
// "notificationPrefs"). The service writes alerts; the app reads them and marks them read. Writes
// fail with the AppException that mapFailure makes of the store's failure.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/notifications/domain/app_notification.h"

#include <QList>
#include <QString>
#include <memory>

namespace velmorant {

namespace cloud {
class StoreClient;
}

class NotificationRepository {
public:
    explicit NotificationRepository(std::shared_ptr<cloud::StoreClient> store);
    virtual ~NotificationRepository() = default;

    // The user's 100 newest alerts, newest first.
    virtual Stream<QList<AppNotification>> watchInbox(const QString& uid) const;
    virtual Task<> markRead(QString id) const;
    // Marks the unread ones among `alerts` in one batch: all or none. Nothing unread writes nothing.
    virtual Task<> markAllRead(QList<AppNotification> alerts) const;
    // Turns one category on or off for `uid`; the other categories' entries stay as they are.
    virtual Task<> setPreference(NotificationCategory category, bool enabled, QString uid) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace velmorant
