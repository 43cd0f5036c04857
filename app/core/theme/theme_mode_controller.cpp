#include "core/theme/theme_mode_controller.h"

#include "core/utils/guarded.h"

#include <QPointer>

namespace velmorant {

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeModeController::ThemeModeController(std::shared_ptr<PreferenceStore> store, QObject* parent)
    : QObject(parent), preference_(std::move(store), QString::fromLatin1(preferenceKey)) {
    preference_.restore([guard = QPointer<QObject>(this)] { return !guard.isNull(); }, [this](std::optional<QString> stored) {
        if (stored) setState(fromStored(*stored));
    });
}

ThemeMode ThemeModeController::fromStored(const QString& value) {
    if (value == QLatin1String("light")) return ThemeMode::light;
    if (value == QLatin1String("dark")) return ThemeMode::dark;
    return ThemeMode::system;
}

Task<> ThemeModeController::setThemeMode(ThemeMode mode) {
    setState(mode);
    return preference_.choose(mode == ThemeMode::system ? std::nullopt : std::optional(themeModeName(mode)));
}

void ThemeModeController::choose(const QString& mode) {
    guarded([&] { spawn(setThemeMode(fromStored(mode))); });
}

void ThemeModeController::setState(ThemeMode mode) {
    if (state_ == mode) return;
    state_ = mode;
    emit stateChanged();
}

}  // namespace velmorant
