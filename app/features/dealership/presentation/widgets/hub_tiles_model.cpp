#include "features/dealership/presentation/widgets/hub_tiles_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/auth/presentation/controllers/auth_controller.h"
#include "features/dealership/presentation/widgets/hub_seams.h"
#include "l10n/generated/app_localizations.h"

#include <array>

namespace velmorant {
namespace {

bool isStaff(const SessionState& session) { return std::holds_alternative<SessionStaff>(session); }

Task<> ignoreResult(Task<> task) { co_await std::move(task); }

constexpr std::array<ThemeMode, 3> kModes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};

}  // namespace

QString HubTilesModel::alertsRouteFor(const SessionState& session) {
    return isStaff(session) ? QStringLiteral("/staff/more/notifications") : QStringLiteral("/notifications");
}

QString HubTilesModel::settingsRouteFor(const SessionState& session) {
    return isStaff(session) ? QStringLiteral("/staff/more/settings") : QStringLiteral("/settings");
}

void HubTilesModel::signOut() {
    guarded([&] {
        if (container()) start(container()->notifier(authControllerProvider).signOut());
    });
}

void HubTilesModel::update(Ref& ref) {
    session_ = ref.watch(sessionProvider);
    unread_ = ref.watch(unreadNotificationsCountProvider);
    listenForErrors(ref, authControllerProvider);
}

QString LanguageTileModel::choiceOf(const std::optional<QString>& locale) {
    if (!locale) return {};
    const QString language = locale->section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    for (const char* known : {"es", "en", "pt"}) {
        if (language == QLatin1String(known)) return language;
    }
    return {};
}

QString LanguageTileModel::labelOf(const AppLocalizations& texts, const QString& choice) {
    if (choice == QStringLiteral("es")) return texts.languageSpanish();
    if (choice == QStringLiteral("en")) return texts.languageEnglish();
    if (choice == QStringLiteral("pt")) return texts.languagePortuguese();
    return texts.languageSystem();
}

QString LanguageTileModel::currentLabel() const {
    return labelOf(LocalizationScope::instance().texts(), choiceOf(locale_));
}

QVariantList LanguageTileModel::choices() const {
    QVariantList list;
    const QString current = choiceOf(locale_);
    for (const QString& code : {QString(), QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("pt")}) {
        list.append(QVariantMap{{"code", code},
                                {"label", labelOf(LocalizationScope::instance().texts(), code)},
                                {"selected", code == current}});
    }
    return list;
}

void LanguageTileModel::choose(const QString& code) {
    guarded([&] {
        if (!container()) return;
        spawn(ignoreResult(container()
                               ->notifier(localeControllerProvider)
                               .setLocale(code.isEmpty() ? std::nullopt : std::optional<QString>(code))));
    });
}

void LanguageTileModel::update(Ref& ref) { locale_ = ref.watch(localeControllerProvider); }

QString ThemeTileModel::labelOf(const AppLocalizations& texts, ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return texts.themeLight();
    case ThemeMode::dark: return texts.themeDark();
    case ThemeMode::system: break;
    }
    return texts.themeSystem();
}

QString ThemeTileModel::iconOf(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light_mode");
    case ThemeMode::dark: return QStringLiteral("dark_mode");
    case ThemeMode::system: break;
    }
    return QStringLiteral("brightness_auto");
}

QString ThemeTileModel::currentLabel() const { return labelOf(LocalizationScope::instance().texts(), mode_); }

QVariantList ThemeTileModel::choices() const {
    QVariantList list;
    for (const ThemeMode mode : kModes) {
        list.append(QVariantMap{{"mode", int(mode)},
                                {"label", labelOf(LocalizationScope::instance().texts(), mode)},
                                {"icon", iconOf(mode)},
                                {"selected", mode == mode_}});
    }
    return list;
}

void ThemeTileModel::choose(int mode) {
    guarded([&] {
        if (!container() || mode < 0 || mode >= int(kModes.size())) return;
        spawn(ignoreResult(container()->notifier(themeModeControllerProvider).setThemeMode(kModes[std::size_t(mode)])));
    });
}

void ThemeTileModel::update(Ref& ref) { mode_ = ref.watch(themeModeControllerProvider); }

}  // namespace velmorant
