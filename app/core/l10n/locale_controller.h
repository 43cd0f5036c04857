#pragma once
#include "core/platform/restored_preference.h"
#include "core/utils/task.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace velmorant {

// The language the user chose, as a canonical language code, or none to follow the system. Kept
// under "app_locale" (no key when following the system).
class LocaleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chosen language comes from its provider.")
    // The chosen language code; empty when following the system.
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY stateChanged)

public:
    static constexpr const char* preferenceKey = "app_locale";

    // Starts restoring the stored language at once, without waiting for it.
    explicit LocaleController(std::shared_ptr<PreferenceStore> store, QObject* parent = nullptr);

    const std::optional<QString>& state() const { return state_; }
    QString languageCode() const { return state_.value_or(QString()); }

    // Shows the choice at once (only its language part: "pt_BR" gives "pt") and stores its
    // canonical language code, or removes the key for none; completes when the store has written.
    Task<> setLocale(std::optional<QString> locale);

    // For QML: a locale name, or "" / "system" to follow the system.
    Q_INVOKABLE void choose(const QString& locale);

signals:
    void stateChanged();

private:
    void setState(std::optional<QString> language);

    std::optional<QString> state_;
    RestoredPreference preference_;
};

}  // namespace velmorant
