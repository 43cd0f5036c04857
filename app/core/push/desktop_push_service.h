#pragma once
// Alert delivery on the desktop: while a user is signed in, each new unread alert of theirs pops
// up once as a desktop toast; clicking it hands the alert's route to the route callback and brings
// the window forward.
//
// The device clock is never compared with the service's times. The query is the user's 20 newest
// unread alerts; the snapshots up to and including the first one from the service (not the local
// cache) only set the baseline, the newest creation time seen. After that an alert that enters the
// result raises a toast when it is newer than every alert seen so far, so an older unread alert
// that re-enters the 20 (another one was marked read) raises none, and no alert raises two.

#include "core/push/local_notifications.h"
#include "core/push/push_service.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include "velmorant/cloud/store_client.h"

namespace velmorant {

class DesktopPushService final : public QObject, public PushService {
public:
    DesktopPushService(std::shared_ptr<cloud::StoreClient> store, std::shared_ptr<LocalNotifications> notifications);
    ~DesktopPushService() override;

    Task<> start(RouteCallback onRoute, QString uid) override;
    Task<> stop(QString uid) override;

    // Whether the service's first answer for the current user has arrived: from then on new alerts
    // pop up.
    bool watching() const { return baselineSet_; }
    // The title a toast shows for an alert's stored title.
    static QString toastTitle(const QVariant& title);

private:
    void onSnapshot(const cloud::QuerySnapshot& snapshot);
    void raise(const cloud::DocumentSnapshot& alert);
    void cancel();

    std::shared_ptr<cloud::StoreClient> store_;
    std::shared_ptr<LocalNotifications> notifications_;
    std::shared_ptr<RouteCallback> onRoute_ = std::make_shared<RouteCallback>();
    bool initialized_ = false;
    cloud::ListenerRegistration subscription_;
    QObject* listening_ = nullptr;  // the context of the current subscription
    bool baselineSet_ = false;
    std::optional<QDateTime> newestSeen_;
    QSet<QString> raised_;
};

}  // namespace velmorant
