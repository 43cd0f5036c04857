#include "features/notifications/presentation/screens/settings_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "features/notifications/data/notification_providers.h"

#include "app_localizations.h"

namespace velmorant {

QVariantList SettingsScreenModel::switches() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QVariantList list;
    for (const auto& [category, on] : values_) {
        list.append(QVariantMap{{QStringLiteral("category"), int(category)},
                                {QStringLiteral("label"), notificationCategoryLabel(texts, category)},
                                {QStringLiteral("on"), on}});
    }
    return list;
}

void SettingsScreenModel::update(Ref& ref) {
    uid_ = ref.watch(currentUidProvider);
    values_.clear();
    switchesError_.clear();
    try {
        const NotificationPrefs prefs = ref.watch(notificationPrefsProvider);
        for (auto it = prefs.cbegin(); it != prefs.cend(); ++it) values_.append({it.key(), it.value()});
    } catch (...) {
        switchesError_ = errorText(std::current_exception());
    }
}

void SettingsScreenModel::setEnabled(int category, bool on) {
    guarded([&] {
        const QList<NotificationCategory>& all = allNotificationCategories();
        if (!uid_ || !container() || category < 0 || category >= all.size()) return;
        spawn(write(all[category], on, *uid_));
    });
}

Task<> SettingsScreenModel::write(NotificationCategory category, bool on, QString uid) {
    OwnerGuard guard(this);
    const auto repository = container()->read(notificationRepositoryProvider);
    const std::exception_ptr failure =
        (co_await outcomeOf(repository->setPreference(category, on, std::move(uid)))).failure;
    if (guard && failure) emit guard->errorRaised(errorText(failure));
}

}  // namespace velmorant
