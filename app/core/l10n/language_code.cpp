/*
 * Normalises locale text to an ICU language code, lists the app's three locales and picks one for
 * the device: "es" when the system names no locale, the first supported entry sharing its
 * language, else "en".
 */
#include "core/l10n/language_code.h"

#include <QLocale>
#include <unicode/locid.h>

namespace velmorant {

QString canonicalLanguageCode(const QString& locale) {
    const QString trimmed = locale.trimmed();
    if (trimmed.isEmpty()) return {};
    // ICU canonicalisation: "pt_BR" gives language "pt".
    const icu::Locale canonical = icu::Locale::createCanonical(trimmed.toUtf8().constData());
    if (canonical.isBogus()) return {};
    return QString::fromLatin1(canonical.getLanguage());
}

QStringList supportedLocales() { return {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("pt")}; }

bool isSupportedLocale(const QString& locale) { return supportedLocales().contains(canonicalLanguageCode(locale)); }

std::optional<QString> deviceLocale() {
    const QLocale system = QLocale::system();
    // C and AnyLanguage mean no real locale is set, so none is reported.
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage) return std::nullopt;
    return system.name();
}

QString resolveLocale(const std::optional<QString>& deviceLocale, const QStringList& supportedLocales) {
    if (!deviceLocale) return QStringLiteral("es");
    const QString device = canonicalLanguageCode(*deviceLocale);
    for (const QString& supported : supportedLocales) {
        // The empty check stops an unparseable device locale from matching an entry that also
        // parses to empty.
        if (!device.isEmpty() && canonicalLanguageCode(supported) == device) return supported;
    }
    return QStringLiteral("en");
}

}  // namespace velmorant
