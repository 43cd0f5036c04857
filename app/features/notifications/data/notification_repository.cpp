#include "features/notifications/data/notification_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

constexpr qint64 kInboxLimit = 100;

QVariantMap readMark() { return {{QStringLiteral("read"), true}}; }

}  // namespace

NotificationRepository::NotificationRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Stream<QList<AppNotification>> NotificationRepository::watchInbox(const QString& uid) const {
    const cloud::Query query = FirestoreRefs::notificationsRef(*store_)
                                   .where(QStringLiteral("recipientUid"), QStringLiteral("=="), uid)
                                   .orderBy(QStringLiteral("createdAt"), true)
                                   .limit(kInboxLimit);
    return shownListSnapshots(query, store_).map([](const cloud::QuerySnapshot& snapshot) {
        QList<AppNotification> alerts;
        alerts.reserve(snapshot.documents.size());
        for (const auto& document : snapshot.documents)
            alerts.append(AppNotification::fromDoc(document.id, document.data));
        return alerts;
    });
}

Task<> NotificationRepository::markRead(QString id) const {
    auto store = store_;
    try {
        co_await FirestoreRefs::notificationsRef(*store).doc(id).update(readMark());
    } catch (...) {
        rethrowMapped();
    }
}

Task<> NotificationRepository::markAllRead(QList<AppNotification> alerts) const {
    auto store = store_;
    QList<QString> unread;
    for (const AppNotification& alert : alerts) {
        if (!alert.read) unread.append(alert.id);
    }
    if (unread.isEmpty()) co_return;
    try {
        cloud::WriteBatch batch = store->batch();
        const cloud::CollectionReference notifications = FirestoreRefs::notificationsRef(*store);
        for (const QString& id : unread) batch.update(notifications.doc(id), readMark());
        co_await batch.commit();
    } catch (...) {
        rethrowMapped();
    }
}

Task<> NotificationRepository::setPreference(NotificationCategory category, bool enabled, QString uid) const {
    auto store = store_;
    QVariantMap fields;
    fields.insert(QStringLiteral("notificationPrefs.") + notificationCategoryValue(category), enabled);
    fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    try {
        co_await FirestoreRefs::userRef(*store, uid).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

}  // namespace velmorant
