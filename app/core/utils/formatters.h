#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace velmorant {

// Dates, times, distances and amounts as text in a language ("es", "en", "pt", or any locale
// name); callers pass the active language. Dates and times are shown in the device's time zone.
class Formatters {
public:
    // Weekday, month abbreviated, day and year: "Sun, Dec 14, 2025".
    static QString dateShort(const QDateTime& value, const QString& localeName);
    static QString dateShort(QDate value, const QString& localeName);
    // Month abbreviated, day and year: "Dec 14, 2025", "14 dic 2025", "14 de dez. de 2025".
    static QString dateMedium(const QDateTime& value, const QString& localeName);
    static QString dateMedium(QDate value, const QString& localeName);
    // Hour and minute in the language's 12- or 24-hour habit: "3:05 PM", "15:05".
    static QString timeOnly(const QDateTime& value, const QString& localeName);
    // "Dec 14, 2025, 3:05 PM".
    static QString dateTime(const QDateTime& value, const QString& localeName);
    // The grouped number and " km": "12,500 km".
    static QString km(qint64 kilometres, const QString& localeName);
    // The amount in the language's currency pattern with the code's symbol and the currency's own
    // number of decimals: "MX$1,234.50", "CL$1,235".
    static QString money(double amount, const QString& currencyCode, const QString& localeName);
    // The number of decimals money() shows for the currency: 2 for "MXN", 0 for "CLP".
    static int moneyDecimals(const QString& currencyCode, const QString& localeName);
    // The amount as money() treats it: within half of the currency's smallest unit of zero reads as
    // zero (never "-0.00"); anything else is returned unchanged.
    static double settledMoney(double amount, const QString& currencyCode, const QString& localeName);

    // The mark before the decimals in the language's numbers: "," in Spanish and Portuguese, "."
    // in English.
    static QChar decimalSeparator(const QString& localeName);

    // The symbol of a currency code, compared in capitals ("mxn" gives "MX$"); any other code is
    // shown as given followed by a space ("PEN ").
    static QString symbolFor(const QString& currencyCode);
};

}  // namespace velmorant
