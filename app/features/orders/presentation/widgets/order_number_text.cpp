#include "order_number_text.h"

#include "l10n/generated/app_localizations.h"

#include <QLocale>
#include <QRegularExpression>

namespace velmorant {
namespace {

QString leadingMatch(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

}  // namespace

QString plainNumberText(const Number& number) {
    if (number.isInteger()) return QString::number(number.truncated());
    QString text = QString::number(number.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

std::optional<Number> parseAmount(const QString& text) {
    const QString normalized = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalized.isEmpty()) return std::nullopt;
    static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(\\d+\\.\\d*|\\.\\d+)$"));
    if (whole.match(normalized).hasMatch()) {
        bool ok = false;
        const qint64 value = normalized.toLongLong(&ok);
        if (ok) return Number(value);
        // Too long for a whole number: kept as a real.
    } else if (!decimal.match(normalized).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !qIsFinite(value)) return std::nullopt;
    return Number(value);
}

QString positiveNumberError(const AppLocalizations& texts, const QString& text, bool zeroAllowed) {
    const std::optional<Number> value = parseAmount(text);
    const bool valid = value && value->toDouble() >= 0 && (zeroAllowed || value->toDouble() > 0);
    return valid ? QString() : texts.errorValidation();
}

QString decimalInput(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d*[.,]?\\d{0,2}"));
    return leadingMatch(pattern, text);
}

QString signedAmountInput(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^-?\\d*[.,]?\\d*"));
    return leadingMatch(pattern, text);
}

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
