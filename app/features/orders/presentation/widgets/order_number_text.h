#pragma once
#include "core/utils/number.h"

#include <QString>
#include <optional>

namespace velmorant {

class AppLocalizations;

// A stored number as the user reads and edits it: an integer as its digits (2), a real in the
// shortest decimal that reads back to it, with at least one digit after the point (1.5, 2.0).
QString plainNumberText(const Number& number);

// The number typed in an amount field: blanks trimmed, a comma read as the decimal point; none for
// an empty text or one that is not a whole or decimal number (a lone point, a lone minus sign).
std::optional<Number> parseAmount(const QString& text);

// "Check the information and try again." when `text` is no number, is negative, or is 0 where zero
// is not allowed; an empty text when it is valid.
QString positiveNumberError(const AppLocalizations& texts, const QString& text, bool zeroAllowed);

// What an item's number fields keep of an edit: the leading digits, at most one point or comma,
// and at most two digits after it (12.345 → 12.34, 1.2.3 → 1.2, letters → nothing).
QString decimalInput(const QString& text);
// What a payment amount field keeps of an edit: an optional minus sign, digits, at most one point
// or comma and digits (12,5 stays 12,5; 1.2.3 → 1.2).
QString signedAmountInput(const QString& text);
// A payment's amount as typed: parseAmount's number (a comma read as the point), none for 0.
std::optional<Number> paymentAmount(const QString& text);
// The digits of an edit, every other character dropped.
QString digitsInput(const QString& text);

}  // namespace velmorant
