#include "features/notifications/presentation/screens/notifications_screen_model.h"

#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "core/state/owner_guard.h"
#include "features/notifications/data/notification_providers.h"

namespace velmorant {

NotificationsScreenModel::NotificationsScreenModel(QObject* parent)
    : RoutedScreenModel(parent), rows_(handToQml(new LiveListModel({}, this))) {
    // The dates follow a change of language.
    connect(this, &ScreenModel::changed, this, [this] {
        if (currentLanguageCode() != language_) requestUpdate();
    });
}

QVariantMap NotificationsScreenModel::rowFor(const AppNotification& alert, const QString& language) {
    return {{QStringLiteral("title"), alert.title},
            {QStringLiteral("body"), alert.body},
            {QStringLiteral("iconName"), notificationCategoryIcon(alert.category)},
            {QStringLiteral("unread"), !alert.read},
            {QStringLiteral("date"), alert.createdAt ? Formatters::dateShort(*alert.createdAt, language) : QString()}};
}

void NotificationsScreenModel::update(Ref& ref) {
    const AsyncValue<QList<AppNotification>> inbox = watchContent(ref, inboxProvider);
    unread_ = ref.watch(unreadNotificationsProvider);
    language_ = currentLanguageCode();
    const QList<AppNotification>* alerts = inbox.valueOrNull();
    shown_ = alerts ? *alerts : QList<AppNotification>();
    QList<LiveDocument> documents;
    documents.reserve(shown_.size());
    for (const AppNotification& alert : shown_) documents.append({alert.id, rowFor(alert, language_)});
    rows_->sync(documents);
}

void NotificationsScreenModel::markAllRead() {
    guarded([&] { spawn(markAllReadNow(shown_)); });
}

Task<> NotificationsScreenModel::markAllReadNow(QList<AppNotification> alerts) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const auto repository = scope->read(notificationRepositoryProvider);
    const std::exception_ptr failure = (co_await outcomeOf(repository->markAllRead(std::move(alerts)))).failure;
    if (guard && failure) emit guard->errorRaised(errorText(failure));
}

void NotificationsScreenModel::open(const QString& id) {
    guarded([&] {
        if (!container()) return;
        const auto alert =
            std::find_if(shown_.cbegin(), shown_.cend(), [&](const AppNotification& a) { return a.id == id; });
        if (alert == shown_.cend()) return;
        if (!alert->read) spawn(markReadNow(id));
        if (alert->route && !alert->route->isEmpty()) container()->read(appRouterProvider)->push(*alert->route);
    });
}

Task<> NotificationsScreenModel::markReadNow(QString id) {
    OwnerGuard guard(this);
    const auto repository = container()->read(notificationRepositoryProvider);
    const std::exception_ptr failure = (co_await outcomeOf(repository->markRead(std::move(id)))).failure;
    if (guard && failure) emit guard->errorRaised(errorText(failure));
}

}  // namespace velmorant
