/*
 * Turns dates, times, distances and money into locale text through ICU formatters that are built
 * once per thread and key, then reused. dateFormat, numberFormat and currencyFormat each look up
 * or build their formatter. The public Formatters methods pass a date skeleton or an amount
 * through them, and fall back to plain Qt text when no formatter could be made. A failed build is
 * cached as a null entry, so that thread does not retry it. currencyFormat takes its currency sign
 * from symbolFor, and moneyDecimals and settledMoney read the decimals it sets.
 */
#include "core/utils/formatters.h"

#include <QHash>
#include <cmath>
#include <memory>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace velmorant {
namespace {

// QString copies the UTF-16 units, so the ICU string may be destroyed afterwards.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text) {
    // This constructor copies the QString's UTF-16 units into a new ICU string. The length is cast
    // to int32_t because that is ICU's length type.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// ICU receives the name as UTF-8 and reads names such as "es" or "en_US".
icu::Locale icuLocale(const QString& localeName) { return icu::Locale(localeName.toUtf8().constData()); }

// ICU formatters are costly to build and not safe to share between threads: one set per thread,
// keyed by locale and pattern.
template <typename Formatter>
using Cache = QHash<QString, std::shared_ptr<Formatter>>;

// A formatter for the pattern that ICU's generator picks as best for the skeleton in that locale,
// so "yMMMd" follows each language's own order. Null when the generator, the pattern or the
// formatter fails.
const icu::SimpleDateFormat* dateFormat(const QString& localeName, const char16_t* skeleton) {
    thread_local Cache<icu::SimpleDateFormat> cache;
    // Locale and skeleton are joined with '|', for example "es|yMMMd", so each skeleton has its
    // own entry per locale.
    const QString key = localeName + QLatin1Char('|') + QString::fromUtf16(skeleton);
    // The returned raw pointer stays valid because the thread's cache holds the shared_ptr and
    // this code never removes entries.
    if (auto found = cache.constFind(key); found != cache.cend()) return found->get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(localeName);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::shared_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_SUCCESS(status)) format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
        // If the pattern or the formatter fails, the half-built formatter is dropped, so only a
        // fully built one is cached.
        if (U_FAILURE(status)) format.reset();
    }
    // Stored even when null, so a locale that failed is not rebuilt on every call.
    cache.insert(key, format);
    return format.get();
}

QString formatDate(const QDateTime& value, const QString& localeName, const char16_t* skeleton) {
    const icu::SimpleDateFormat* format = dateFormat(localeName, skeleton);
    // An invalid QDateTime or a missing formatter gives empty text.
    if (!format || !value.isValid()) return {};
    icu::UnicodeString text;
    // ICU's UDate is milliseconds since the epoch as a double. The formatter applies its default
    // time zone.
    format->format(static_cast<UDate>(value.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

// The plain decimal formatter for a locale, used for grouped kilometres and for the decimal mark.
// Null when ICU fails or returns a NumberFormat that is not a DecimalFormat.
const icu::DecimalFormat* numberFormat(const QString& localeName) {
    thread_local Cache<icu::DecimalFormat> cache;
    if (auto found = cache.constFind(localeName); found != cache.cend()) return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::NumberFormat> created(
        icu::NumberFormat::createInstance(icuLocale(localeName), UNUM_DECIMAL, status));
    // The cast shares ownership with `created` and gives null for any other subclass.
    auto format = std::dynamic_pointer_cast<icu::DecimalFormat>(created);
    if (U_FAILURE(status)) format.reset();
    cache.insert(localeName, format);
    return format.get();
}

// The raw code is part of the key, so "mxn" and "MXN" get separate entries, but both format alike
// because of the trimming and capitals below.
const icu::DecimalFormat* currencyFormat(const QString& localeName, const QString& currencyCode) {
    thread_local Cache<icu::DecimalFormat> cache;
    const QString key = localeName + QLatin1Char('|') + currencyCode;
    if (auto found = cache.constFind(key); found != cache.cend()) return found->get();

    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::NumberFormat> created(
        icu::NumberFormat::createInstance(icuLocale(localeName), UNUM_CURRENCY, status));
    auto format = std::dynamic_pointer_cast<icu::DecimalFormat>(created);
    if (U_FAILURE(status) || !format) {
        cache.insert(key, nullptr);
        return nullptr;
    }
    // The currency decides the decimals; a code ICU does not accept keeps two.
    UErrorCode currencyStatus = U_ZERO_ERROR;
    // Trimming and capitals let " mxn" reach ICU as "MXN".
    const QString isoCode = currencyCode.trimmed().toUpper();
    // setCurrency needs a NUL-terminated buffer. The temporary string lives until the call ends.
    format->setCurrency(toIcu(isoCode).getTerminatedBuffer(), currencyStatus);
    // A code of any length other than three is forced to two decimals, whatever ICU did with it.
    if (U_FAILURE(currencyStatus) || isoCode.size() != 3) {
        format->setMinimumFractionDigits(2);
        format->setMaximumFractionDigits(2);
    }
    // The symbols are copied, the currency sign is swapped for symbolFor's, and the copy is set
    // back, so "MXN" shows "MX$" rather than the locale's own sign.
    icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
    symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, toIcu(Formatters::symbolFor(currencyCode)));
    format->setDecimalFormatSymbols(symbols);
    cache.insert(key, format);
    return format.get();
}

}  // namespace

QString Formatters::dateShort(const QDateTime& value, const QString& localeName) {
    return formatDate(value, localeName, u"yMMMEd");
}

QString Formatters::dateShort(QDate value, const QString& localeName) {
    // Midnight local time of that day, so the day shown is the given date.
    return dateShort(value.startOfDay(), localeName);
}

QString Formatters::dateMedium(const QDateTime& value, const QString& localeName) {
    return formatDate(value, localeName, u"yMMMd");
}

QString Formatters::dateMedium(QDate value, const QString& localeName) {
    return dateMedium(value.startOfDay(), localeName);
}

QString Formatters::timeOnly(const QDateTime& value, const QString& localeName) {
    return formatDate(value, localeName, u"jm");
}

QString Formatters::dateTime(const QDateTime& value, const QString& localeName) {
    // Checked here as well, so an invalid value gives empty text rather than a lone ", ".
    if (!value.isValid()) return {};
    // Date and time come from two separate skeletons joined with ", ".
    return formatDate(value, localeName, u"yMMMd") + QStringLiteral(", ") + timeOnly(value, localeName);
}

QString Formatters::km(qint64 kilometres, const QString& localeName) {
    const icu::DecimalFormat* format = numberFormat(localeName);
    // Without a formatter the digits are not grouped: 12500 gives "12500 km".
    if (!format) return QString::number(kilometres) + QStringLiteral(" km");
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(kilometres), text);
    return fromIcu(text) + QStringLiteral(" km");
}

QString Formatters::money(double amount, const QString& currencyCode, const QString& localeName) {
    const icu::DecimalFormat* format = currencyFormat(localeName, currencyCode);
    // In the fallback, the symbol is followed by two fixed decimals without grouping: 1234.5 "MXN"
    // gives "MX$1234.50".
    if (!format) return symbolFor(currencyCode) + QString::number(amount, 'f', 2);
    icu::UnicodeString text;
    format->format(amount, text);
    return fromIcu(text);
}

int Formatters::moneyDecimals(const QString& currencyCode, const QString& localeName) {
    const icu::DecimalFormat* format = currencyFormat(localeName, currencyCode);
    // ICU's decimals for the currency, or 2 when currencyFormat forced two or no formatter exists.
    return format ? format->getMaximumFractionDigits() : 2;
}

double Formatters::settledMoney(double amount, const QString& currencyCode, const QString& localeName) {
    // With 2 decimals, halfUnit is 0.5 × 10^-2 = 0.005, so -0.004 settles to 0.0 while 0.006 stays
    // as it is.
    const double halfUnit = 0.5 * std::pow(10.0, -moneyDecimals(currencyCode, localeName));
    return std::abs(amount) <= halfUnit ? 0.0 : amount;
}

QChar Formatters::decimalSeparator(const QString& localeName) {
    const icu::DecimalFormat* format = numberFormat(localeName);
    if (!format) return QLatin1Char('.');
    const QString mark =
        fromIcu(format->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    // A separator that is empty or longer than one UTF-16 unit falls back to '.'.
    return mark.size() == 1 ? mark.front() : QLatin1Char('.');
}

QString Formatters::symbolFor(const QString& currencyCode) {
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("MXN"), QStringLiteral("MX$")}, {QStringLiteral("USD"), QStringLiteral("US$")},
        {QStringLiteral("BRL"), QStringLiteral("R$")},  {QStringLiteral("COP"), QStringLiteral("COL$")},
        {QStringLiteral("ARS"), QStringLiteral("AR$")}, {QStringLiteral("CLP"), QStringLiteral("CL$")},
    };
    // The lookup is in capitals, but the fallback keeps the code as given: "pen" gives "pen ".
    const auto found = symbols.constFind(currencyCode.toUpper());
    if (found != symbols.cend()) return *found;
    return currencyCode + QLatin1Char(' ');
}

}  // namespace velmorant
