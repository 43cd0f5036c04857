/*
 * Maps theme modes to stored strings and back, and keeps the chosen mode in a restored preference.
 * build starts from the system mode and lets the read-back replace it, while setThemeMode shows a
 * choice and saves it.
 */
#include "core/theme/theme_mode_controller.h"

#include "core/platform/preference_store_provider.h"
#include "core/state/providers.h"

namespace velmorant {

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeMode ThemeModeController::build(Ref& ref) {
    // One read-back per run: a rebuild keeps what is shown, so a late value never beats a choice.
    if (preference_) return state();
    preference_.emplace(ref.read(preferenceStoreProvider), QString::fromLatin1(preferenceKey));
    // The first callback tells restore whether the controller's lifetime guard is still set; the
    // second applies any stored value.
    preference_->restore([guard = lifetime()] { return static_cast<bool>(guard); },
                         [this](std::optional<QString> stored) {
                             if (stored) setState(fromStored(*stored));
                         });
    return ThemeMode::system;
}

ThemeMode ThemeModeController::fromStored(const QString& value) {
    if (value == QLatin1String("light")) return ThemeMode::light;
    if (value == QLatin1String("dark")) return ThemeMode::dark;
    return ThemeMode::system;
}

Task<> ThemeModeController::setThemeMode(ThemeMode mode) {
    setState(mode);
    // preference_ is only set in build, so build must run before this; the system mode is saved as
    // no value.
    return preference_->choose(mode == ThemeMode::system ? std::nullopt : std::optional(themeModeName(mode)));
}

}  // namespace velmorant
