#pragma once
#include "core/state/subscription.h"
#include "l10n/generated/app_localizations.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class QTranslator;

namespace velmorant {

class ProviderContainer;

// The active text object of the run. QML reads it as the singleton `Localization`
// (`Localization.texts.retry`); bindings follow a change of language at once. With it go Qt's
// own translations and the default QLocale.
class LocalizationScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Localization)
    QML_SINGLETON
    Q_PROPERTY(velmorant::AppLocalizations* texts READ textsForQml NOTIFY languageChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)

public:
    static LocalizationScope& instance();
    static LocalizationScope* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    const AppLocalizations& texts() const { return *texts_; }
    const QString& localeName() const { return texts_->localeName(); }

    // Activates the chosen language, or with none the one `resolveLocale` picks for the device. A
    // chosen language the app does not offer is resolved the same way.
    void apply(const std::optional<QString>& chosenLanguage);

    // Applies the choice of the scope's `localeControllerProvider` now and after each change, until
    // `follow` is called again or the scope goes.
    void follow(ProviderContainer& scope);

signals:
    void languageChanged();

private:
    explicit LocalizationScope(QObject* parent = nullptr);
    ~LocalizationScope() override;
    AppLocalizations* textsForQml() const;
    void installQtTranslations(const QString& language);

    const AppLocalizations* texts_;
    std::unique_ptr<QTranslator> qtTranslator_;
    QList<QPointer<QQmlEngine>> engines_;
    Subscription following_;
};

// The texts of the active language, for C++ that builds user-facing sentences.
inline const AppLocalizations& activeTexts() { return LocalizationScope::instance().texts(); }
// The active language's locale name ("es", "en", "pt-BR", ...).
inline const QString& activeLocaleName() { return LocalizationScope::instance().localeName(); }

}  // namespace velmorant
