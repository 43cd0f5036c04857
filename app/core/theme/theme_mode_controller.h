#pragma once
#include "core/platform/restored_preference.h"
#include "core/utils/task.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velmorant {

enum class ThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);

// The theme mode the user chose; follows the system until told otherwise. Kept under
// "app_theme_mode" ("light" or "dark"; no key for the system's mode).
class ThemeModeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The theme mode comes from its provider.")
    // "system", "light" or "dark".
    Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)

public:
    static constexpr const char* preferenceKey = "app_theme_mode";

    // Starts restoring the stored mode at once, without waiting for it.
    explicit ThemeModeController(std::shared_ptr<PreferenceStore> store, QObject* parent = nullptr);

    ThemeMode state() const { return state_; }
    QString modeName() const { return themeModeName(state_); }

    // Shows the mode at once and stores it; completes when the store has written.
    Task<> setThemeMode(ThemeMode mode);

    // For QML: "light", "dark" or "system" (any other word means the system's mode).
    Q_INVOKABLE void choose(const QString& mode);

    // "light" gives light, "dark" dark, anything else the system's mode.
    static ThemeMode fromStored(const QString& value);

signals:
    void stateChanged();

private:
    void setState(ThemeMode mode);

    ThemeMode state_ = ThemeMode::system;
    RestoredPreference preference_;
};

}  // namespace velmorant
