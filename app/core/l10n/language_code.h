#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// The language part of a locale name in canonical form: deprecated codes give their current ones
// and country and script are dropped ("pt_BR" and "pt-PT" give "pt", "iw" gives "he"). Empty for
// an empty name.
QString canonicalLanguageCode(const QString& locale);

// The languages the app offers, in its order: "es", "en", "pt".
QStringList supportedLocales();

// Whether the app offers the locale's language: its canonical language code is "es", "en" or "pt".
bool isSupportedLocale(const QString& locale);

// The device's locale name; none when the system gives no language (the "C" or POSIX locale).
std::optional<QString> deviceLocale();

// The language used when the user has chosen none: Spanish without a device locale, else the first
// supported locale whose canonical language matches the device's, else English.
QString resolveLocale(const std::optional<QString>& deviceLocale, const QStringList& supportedLocales);

}  // namespace velmorant
