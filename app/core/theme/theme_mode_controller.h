#pragma once
#include "core/platform/restored_preference.h"
#include "core/state/notifier_provider.h"
#include "core/utils/task.h"

#include <QString>
#include <optional>

namespace velmorant {

enum class ThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);

// The theme mode the user chose; the system's until told otherwise. Kept under "app_theme_mode"
// ("light" or "dark"; no key for the system's mode) in `preferenceStoreProvider`'s store.
class ThemeModeController : public Notifier<ThemeMode> {
public:
    static constexpr const char* preferenceKey = "app_theme_mode";

    // The system's mode, while the stored mode is read back without waiting.
    ThemeMode build(Ref& ref) override;

    // Shows the mode at once and stores it; completes when the store has written.
    Task<> setThemeMode(ThemeMode mode);

    // "light" gives light, "dark" dark, anything else the system's mode.
    static ThemeMode fromStored(const QString& value);

private:
    std::optional<RestoredPreference> preference_;
};

// Lives for the run.
inline const NotifierProvider<ThemeModeController> themeModeControllerProvider;

}  // namespace velmorant
