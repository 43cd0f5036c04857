#include "core/l10n/locale_controller.h"

#include "core/l10n/language_code.h"
#include "core/utils/guarded.h"

#include <QPointer>

namespace velmorant {
namespace {

std::optional<QString> languageOf(const std::optional<QString>& locale) {
    if (!locale) return std::nullopt;
    const QString language = canonicalLanguageCode(*locale);
    if (language.isEmpty()) return std::nullopt;
    return language;
}

}  // namespace

LocaleController::LocaleController(std::shared_ptr<PreferenceStore> store, QObject* parent)
    : QObject(parent), preference_(std::move(store), QString::fromLatin1(preferenceKey)) {
    preference_.restore([guard = QPointer<QObject>(this)] { return !guard.isNull(); }, [this](std::optional<QString> stored) {
        if (stored) setState(languageOf(stored));
    });
}

Task<> LocaleController::setLocale(std::optional<QString> locale) {
    const std::optional<QString> language = languageOf(locale);
    setState(language);
    return preference_.choose(language);
}

void LocaleController::choose(const QString& locale) {
    guarded([&] {
        const bool system = locale.trimmed().isEmpty() || locale == QLatin1String("system");
        spawn(setLocale(system ? std::nullopt : std::optional(locale)));
    });
}

void LocaleController::setState(std::optional<QString> language) {
    if (state_ == language) return;
    state_ = std::move(language);
    emit stateChanged();
}

}  // namespace velmorant
