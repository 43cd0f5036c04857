/*
 * Implements the form-field checks with whole-text regular expressions, each built once as a
 * function static. Each check normalizes the text, matches it, and turns a failure into its
 * message key through unless. plate checks the output of normalizePlate, so the check and the
 * stored form agree.
 */
#include "core/utils/validators.h"

#include <QRegularExpression>

namespace velmorant {
namespace {

// Whole-text matches; \s is any Unicode white space, digits are spelled out as 0-9.
QRegularExpression wholeText(const QString& pattern) {
    // anchoredPattern makes the pattern match the whole text, not just a part of it.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

bool matches(const QRegularExpression& expression, const QString& text) { return expression.match(text).hasMatch(); }

// Gives none on a pass and the key as text on a failure.
std::optional<QString> unless(bool ok, const char* key) {
    if (ok) return std::nullopt;
    return QString::fromLatin1(key);
}

}  // namespace

std::optional<QString> Validators::required(const std::optional<QString>& value) {
    // A value that holds only spaces counts as missing.
    return unless(!value.value_or(QString()).trimmed().isEmpty(), "errorRequiredField");
}

std::optional<QString> Validators::email(const std::optional<QString>& value) {
    static const QRegularExpression pattern = wholeText(QStringLiteral(R"([^@\s]+@[^@\s]+\.[^@\s]+)"));
    return unless(matches(pattern, value.value_or(QString()).trimmed()), "errorInvalidEmail");
}

std::optional<QString> Validators::phoneE164(const std::optional<QString>& value) {
    static const QRegularExpression separators(QStringLiteral(R"([\s()\-.])"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression pattern = wholeText(QStringLiteral(R"(\+[1-9][0-9]{7,14})"));
    QString digits = value.value_or(QString());
    // Separators are stripped first: "+52 (55) 1234-5678" becomes "+525512345678", which has 12
    // digits after "+" and passes.
    digits.remove(separators);
    return unless(matches(pattern, digits), "errorInvalidPhone");
}

std::optional<QString> Validators::plate(const std::optional<QString>& value) {
    static const QRegularExpression pattern = wholeText(QStringLiteral("[A-Z0-9]{4,10}"));
    // Normalizing first means "ab-12" is checked as "AB12" and passes.
    return unless(matches(pattern, normalizePlate(value)), "errorInvalidPlate");
}

std::optional<QString> Validators::vin(const std::optional<QString>& value, bool strict) {
    static const QRegularExpression strictPattern = wholeText(QStringLiteral("[A-HJ-NPR-Z0-9]{17}"));
    static const QRegularExpression lenientPattern = wholeText(QStringLiteral("[A-Z0-9]{5,17}"));
    const QString text = value.value_or(QString()).trimmed().toUpper();
    // Only the ends are trimmed, so spaces inside, as in "1HG CM", make both patterns fail.
    return unless(!text.isEmpty() && matches(strict ? strictPattern : lenientPattern, text), "errorInvalidVin");
}

QString Validators::normalizePlate(const std::optional<QString>& value) {
    // Capitals come first, so lower-case letters survive the filter below.
    const QString upper = value.value_or(QString()).toUpper();
    QString result;
    result.reserve(upper.size());
    for (const QChar c : upper) {
        // Only ASCII letters and digits are kept: a lower-case "ñ" becomes "Ñ" and is then
        // dropped.
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            result.append(c);
        }
    }
    return result;
}

}  // namespace velmorant
