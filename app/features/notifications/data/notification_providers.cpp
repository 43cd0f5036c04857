#include "features/notifications/data/notification_providers.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"
#include "core/utils/field_reader.h"

namespace velmorant {

const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider([](Ref& ref) {
    return std::make_shared<NotificationRepository>(ref.watch(firestoreProvider));
});

const StreamProvider<QList<AppNotification>> inboxProvider(
    [](Ref& ref) -> Stream<QList<AppNotification>> {
        const std::optional<QString> uid = ref.watch(currentUidProvider);
        if (!uid) return Stream<QList<AppNotification>>::just({});
        return ref.watch(notificationRepositoryProvider)->watchInbox(*uid);
    },
    AutoDispose::yes);

const Provider<int> unreadNotificationsProvider(
    [](Ref& ref) -> int {
        const AsyncValue<QList<AppNotification>> inbox = ref.watch(inboxProvider);
        const QList<AppNotification>* alerts = inbox.valueOrNull();
        if (!alerts) return 0;
        return int(std::count_if(alerts->begin(), alerts->end(), [](const AppNotification& a) { return !a.read; }));
    },
    AutoDispose::yes);

NotificationPrefs notificationPrefsOf(const std::optional<QVariantMap>& userDoc) {
    const QVariantMap data = userDoc.value_or(QVariantMap());
    const QVariantMap stored = FieldReader(data, QStringLiteral("users"))
                                   .optionalMap(QStringLiteral("notificationPrefs"))
                                   .value_or(QVariantMap());
    const FieldReader entries(stored, QStringLiteral("notificationPrefs"));
    NotificationPrefs prefs;
    for (NotificationCategory category : allNotificationCategories())
        prefs.insert(category, entries.boolean(notificationCategoryValue(category), true));
    return prefs;
}

const Provider<NotificationPrefs> notificationPrefsProvider(
    [](Ref& ref) {
        const AsyncValue<std::optional<QVariantMap>> userDoc = ref.watch(currentUserDocProvider);
        const std::optional<QVariantMap>* data = userDoc.valueOrNull();
        return notificationPrefsOf(data ? *data : std::nullopt);
    },
    AutoDispose::yes);

}  // namespace velmorant
