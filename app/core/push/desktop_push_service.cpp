/*
 * Turns new unread alerts for a signed-in user into desktop toasts. start listens to that user's
 * unread notification documents, and each snapshot goes through onSnapshot, which raises toasts
 * only for documents added after a baseline. Clicking a toast brings the window forward and passes
 * the alert's route to the callback given to start. The local notifier is initialized once per
 * service, while the listener is replaced on every start and torn down by stop and the destructor.
 */
#include "core/push/desktop_push_service.h"

#include "core/firebase/firestore_refs.h"
#include "core/platform/engine_binding.h"
#include "core/utils/guarded.h"

#include <QQuickWindow>

namespace velmorant {
namespace {

// Each snapshot carries at most this many unread alerts.
constexpr qint64 kWatchedAlerts = 20;
const QString kAppName = QStringLiteral("Velmorant");

std::optional<QDateTime> createdAtOf(const cloud::DocumentSnapshot& alert) {
    const QVariant value = alert.data.value(QStringLiteral("createdAt"));
    // Only a real timestamp counts. A missing or differently typed createdAt gives none, so that
    // alert never raises a toast.
    if (value.typeId() != QMetaType::QDateTime) return std::nullopt;
    return value.toDateTime();
}

void bringWindowForward() {
    guarded([] {
        // ensureInitialized throws when no engine is attached, and the QPointer window reads null
        // once the window is gone; in that case nothing is shown.
        if (QQuickWindow* window = EngineBinding::ensureInitialized().window()) {
            window->show();
            window->raise();
            window->requestActivate();
        }
    });
}

}  // namespace

DesktopPushService::DesktopPushService(std::shared_ptr<cloud::StoreClient> store,
                                       std::shared_ptr<LocalNotifications> notifications)
    : store_(std::move(store)), notifications_(std::move(notifications)) {}

DesktopPushService::~DesktopPushService() { cancel(); }

QString DesktopPushService::toastTitle(const QVariant& title) {
    // A missing, non-string or empty title falls back to the app name.
    return title.typeId() == QMetaType::QString && !title.toString().isEmpty() ? title.toString() : kAppName;
}

Task<> DesktopPushService::start(RouteCallback onRoute, QString uid) {
    *onRoute_ = std::move(onRoute);
    // The notifier is initialized only on the first start. onRoute_ is assigned in place, so the
    // tap handler registered then sees every later callback.
    if (!initialized_) {
        initialized_ = true;
        // The tap handler holds only a weak pointer, so clicking a toast after the service is gone
        // just brings the window forward.
        std::weak_ptr<RouteCallback> route = onRoute_;
        notifications_->initialize(kAppName, [route](const QString& payload) {
            bringWindowForward();
            const auto callback = route.lock();
            if (callback && *callback && !payload.isEmpty()) (*callback)(payload);
        });
    }
    // Any listener from an earlier start is torn down before the new query, and the baseline is
    // reset for the new user.
    cancel();
    baselineSet_ = false;
    newestSeen_.reset();
    const cloud::Query query = FirestoreRefs::notificationsRef(*store_)
                                   .where(QStringLiteral("recipientUid"), QStringLiteral("=="), uid)
                                   .where(QStringLiteral("read"), QStringLiteral("=="), false)
                                   .orderBy(QStringLiteral("createdAt"), true)
                                   .limit(kWatchedAlerts);
    // Each subscription gets its own child QObject, which cancel deletes along with removing the
    // subscription.
    listening_ = new QObject(this);
    subscription_ = query.onSnapshot(
        listening_, [this](const cloud::QuerySnapshot& snapshot) { guarded([&] { onSnapshot(snapshot); }); },
        [](const cloud::CloudFailure& failure) {
            // A listening failure is only logged; no toast is raised for it.
            qWarning().noquote() << QStringLiteral("No se pudo escuchar la bandeja de avisos: ") + failure.code() +
                                        QStringLiteral(" ") + failure.message();
        });
    co_return;
}

Task<> DesktopPushService::stop(QString) {
    cancel();
    co_return;
}

void DesktopPushService::cancel() {
    subscription_.remove();
    subscription_ = {};
    // Deleting the null pointer left by an earlier cancel does nothing, so cancelling twice has no
    // further effect.
    delete std::exchange(listening_, nullptr);
}

void DesktopPushService::onSnapshot(const cloud::QuerySnapshot& snapshot) {
    // This is the newest time seen before this snapshot; only additions dated later than it
    // qualify.
    const std::optional<QDateTime> before = newestSeen_;
    for (const cloud::DocumentSnapshot& alert : snapshot.documents) {
        const std::optional<QDateTime> at = createdAtOf(alert);
        if (at && (!newestSeen_ || *at > *newestSeen_)) newestSeen_ = at;
    }
    if (!baselineSet_) {
        // What the user already had at sign-in raises nothing.
        if (!snapshot.metadata.fromCache) baselineSet_ = true;
        // Every alert in a baseline snapshot is marked as raised, including alerts without a
        // createdAt.
        for (const cloud::DocumentSnapshot& alert : snapshot.documents) raised_.insert(alert.path);
        return;
    }
    for (const cloud::DocumentChange& change : snapshot.changes) {
        if (change.type != cloud::DocumentChange::Type::added) continue;
        const std::optional<QDateTime> at = createdAtOf(change.document);
        // For example, if before is t=100, an added alert dated t=100 or earlier is skipped and
        // one dated t=101 goes on to be raised.
        if (!at || (before && *at <= *before)) continue;
        // An alert that was already toasted, or was known at the baseline, never toasts again even
        // if the snapshot reports it as added anew.
        if (raised_.contains(change.document.path)) continue;
        raised_.insert(change.document.path);
        raise(change.document);
    }
}

void DesktopPushService::raise(const cloud::DocumentSnapshot& alert) {
    const QVariant data = alert.data.value(QStringLiteral("data"));
    // The route is read only from the data map. A non-map data field or a non-string route gives
    // an empty payload, which the tap handler does not forward.
    const QVariant route =
        data.typeId() == QMetaType::QVariantMap ? data.toMap().value(QStringLiteral("route")) : QVariant();
    const QVariant body = alert.data.value(QStringLiteral("body"));
    notifications_->show({toastTitle(alert.data.value(QStringLiteral("title"))),
                          body.typeId() == QMetaType::QString ? body.toString() : QString(),
                          route.typeId() == QMetaType::QString ? route.toString() : QString()});
}

}  // namespace velmorant
