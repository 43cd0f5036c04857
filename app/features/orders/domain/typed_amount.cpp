#include "features/orders/domain/typed_amount.h"

#include <QStringList>
#include <QtNumeric>

#include <algorithm>

namespace velmorant {
namespace {

constexpr qsizetype kMostDecimals = 2;
constexpr qsizetype kGroupDigits = 3;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digits of a whole part written with grouping marks, or none when its groups are not a
// first group of one to three digits and then groups of exactly three.
std::optional<QString> ungrouped(const QString& whole, QChar grouping) {
    if (!whole.contains(grouping)) return whole;
    const QStringList groups = whole.split(grouping);
    if (groups.first().isEmpty() || groups.first().size() > kGroupDigits) return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != kGroupDigits) return std::nullopt;
    }
    return groups.join(QString());
}

}  // namespace

std::optional<Number> parseTypedAmount(const QString& text, QChar decimalSeparator) {
    QString typed = text.trimmed();
    const bool negative = typed.startsWith(QLatin1Char('-'));
    if (negative) typed.remove(0, 1);
    const QChar grouping = decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    for (const QChar c : typed) {
        if (!isDigit(c) && c != decimalSeparator && c != grouping) return std::nullopt;
    }

    // The decimal mark: the language's own, or the other as its one last mark before 1–2 digits.
    qsizetype mark = typed.lastIndexOf(decimalSeparator);
    if (mark < 0) {
        const qsizetype other = typed.lastIndexOf(grouping);
        const qsizetype following = typed.size() - other - 1;
        if (other >= 0 && typed.indexOf(grouping) == other && following >= 1 && following <= kMostDecimals)
            mark = other;
    }
    const QString decimals = mark >= 0 ? typed.mid(mark + 1) : QString();
    const QString whole = mark >= 0 ? typed.left(mark) : typed;
    if (decimals.size() > kMostDecimals || !std::all_of(decimals.begin(), decimals.end(), isDigit)) return std::nullopt;
    if (mark >= 0 && whole.contains(typed.at(mark))) return std::nullopt;  // one decimal mark at most
    const std::optional<QString> digits = ungrouped(whole, grouping);
    if (!digits || (digits->isEmpty() && decimals.isEmpty())) return std::nullopt;

    const QString sign = negative ? QStringLiteral("-") : QString();
    bool ok = false;
    if (mark < 0) {
        const qint64 value = (sign + *digits).toLongLong(&ok);
        if (ok) return Number(value);
        // Too long for a whole number: kept as a real.
    }
    const QString number = sign + (digits->isEmpty() ? QStringLiteral("0") : *digits) + QLatin1Char('.') +
                           (decimals.isEmpty() ? QStringLiteral("0") : decimals);
    const double value = number.toDouble(&ok);
    if (!ok || !qIsFinite(value)) return std::nullopt;
    return Number(value);
}

}  // namespace velmorant
