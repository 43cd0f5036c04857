/*
 * Turns stored numbers into text a person can edit, reads typed amounts back into numbers, and
 * supplies the checks and character patterns the amount fields use. Every parse goes through
 * parseAmount, which takes its decimal mark from the active locale, so positiveNumberError and
 * paymentAmount accept exactly what that language's field shows.
 */
#include "order_number_text.h"

#include "core/l10n/localization_scope.h"
#include "core/utils/formatters.h"
#include "features/orders/domain/typed_amount.h"
#include "l10n/generated/app_localizations.h"

#include <QLocale>

namespace velmorant {

QString plainNumberText(const Number& number) {
    if (number.isInteger()) return QString::number(number.truncated());
    // The 'f' format with shortest precision gives the fewest digits that read back to the same
    // double; a real with no fraction would print as "2", so ".0" is appended to keep it reading
    // as 2.0.
    QString text = QString::number(number.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

std::optional<Number> parseAmount(const QString& text) {
    return parseTypedAmount(text, Formatters::decimalSeparator(activeLocaleName()));
}

QString positiveNumberError(const AppLocalizations& texts, const QString& text, bool zeroAllowed) {
    const std::optional<Number> value = parseAmount(text);
    // A negative number always fails; 0 fails only when zeroAllowed is false, so "0" passes for a
    // field that allows it and "-1" never passes.
    const bool valid = value && value->toDouble() >= 0 && (zeroAllowed || value->toDouble() > 0);
    return valid ? QString() : texts.errorValidation();
}

QRegularExpression numberCharacters() { return QRegularExpression(QStringLiteral("^[0-9.,]*$")); }

QRegularExpression signedNumberCharacters() { return QRegularExpression(QStringLiteral("^-?[0-9.,]*$")); }

std::optional<Number> paymentAmount(const QString& text) {
    const std::optional<Number> value = parseAmount(text);
    if (!value || value->toDouble() == 0) return std::nullopt;
    return value;
}

QString digitsInput(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}

}  // namespace velmorant
