/*
 * Keeps the run's single text object in step with the chosen language, together with Qt's own
 * translations and the default QLocale. The constructor starts from the device's language.
 * `follow` ties the scope to the locale controller, and each `apply` that changes the language
 * swaps the text object, reinstalls Qt's catalogue, retranslates each engine that asked for the
 * singleton and signals the QML bindings. Engines are held as QPointers, so one that is destroyed
 * is skipped.
 */
#include "core/l10n/localization_scope.h"

#include "core/l10n/language_code.h"
#include "core/l10n/locale_controller.h"
#include "core/state/provider_container.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>

namespace velmorant {
namespace {

// A supported choice is used as it is; an unsupported one takes the device locale's place in
// `resolveLocale`, so "fr" falls back to English and none follows the device.
QString activeLanguage(const std::optional<QString>& chosenLanguage) {
    if (chosenLanguage && isSupportedLocale(*chosenLanguage)) return *chosenLanguage;
    return resolveLocale(chosenLanguage ? chosenLanguage : deviceLocale(), supportedLocales());
}

// Qt's catalogue for a language: Spanish, Brazilian Portuguese; English needs none.
QString qtCatalogue(const QString& language) {
    if (language == QLatin1String("es")) return QStringLiteral("qt_es");
    if (language == QLatin1String("pt")) return QStringLiteral("qt_pt_BR");
    return {};
}

}  // namespace

const AppLocalizations& AppLocalizations::of() { return LocalizationScope::instance().texts(); }

// Nothing is followed yet, so this starts from the device's language.
LocalizationScope::LocalizationScope(QObject* parent)
    : QObject(parent), texts_(&lookupAppLocalizations(activeLanguage(std::nullopt))) {
    installQtTranslations(texts_->localeName());
}

LocalizationScope::~LocalizationScope() = default;

LocalizationScope& LocalizationScope::instance() {
    // Lives for the whole run; QML never owns it.
    static LocalizationScope* scope = new LocalizationScope();
    return *scope;
}

LocalizationScope* LocalizationScope::create(QQmlEngine* engine, QJSEngine*) {
    LocalizationScope& scope = instance();
    // C++ ownership keeps the QML engine from deleting the static instance.
    QQmlEngine::setObjectOwnership(&scope, QQmlEngine::CppOwnership);
    // Each engine is kept once, for `apply` to retranslate.
    if (engine && !scope.engines_.contains(engine)) scope.engines_.append(engine);
    return &scope;
}

AppLocalizations* LocalizationScope::textsForQml() const {
    // QML needs a mutable pointer; the text objects have only const members and live for the run.
    auto* texts = const_cast<AppLocalizations*>(texts_);
    QQmlEngine::setObjectOwnership(texts, QQmlEngine::CppOwnership);
    return texts;
}

void LocalizationScope::apply(const std::optional<QString>& chosenLanguage) {
    const AppLocalizations* next = &lookupAppLocalizations(activeLanguage(chosenLanguage));
    // The same text object means the same language, so translators are not reinstalled and nothing
    // is retranslated.
    if (next == texts_) return;
    texts_ = next;
    installQtTranslations(texts_->localeName());
    // Retranslating makes each live engine evaluate its translated bindings again in the new
    // language.
    for (const QPointer<QQmlEngine>& engine : std::as_const(engines_)) {
        if (engine) engine->retranslate();
    }
    emit languageChanged();
}

void LocalizationScope::follow(ProviderContainer& scope) {
    following_ = scope.listen(localeControllerProvider, [this](const std::optional<std::optional<QString>>&,
                                                               const std::optional<QString>& next) { apply(next); });
    // Applies the controller's current value now; the listener covers later changes.
    apply(scope.read(localeControllerProvider));
}

void LocalizationScope::installQtTranslations(const QString& language) {
    QLocale::setDefault(QLocale(language));
    auto* app = QCoreApplication::instance();
    // The old translator is removed from the application before it is destroyed, so the
    // application never keeps a pointer to a deleted one.
    if (qtTranslator_ && app) QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
    const QString catalogue = qtCatalogue(language);
    // English has no catalogue, and without an application none can be installed; the default
    // QLocale is still set.
    if (catalogue.isEmpty() || !app) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("No se encontraron las traducciones de Qt «%s».", qPrintable(catalogue));
        // Without its catalogue Qt's own texts stay untranslated and `qtTranslator_` stays empty.
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
}

}  // namespace velmorant
