#pragma once
#include "core/utils/number.h"

#include <QRegularExpression>
#include <QString>
#include <optional>

namespace velmorant {

class AppLocalizations;

// A stored number as the user reads and edits it: an integer as its digits (2), a real in the
// shortest decimal that reads back to it, with at least one digit after the point (1.5, 2.0).
QString plainNumberText(const Number& number);

// The number typed in an amount field, read as parseTypedAmount reads it in the active language
// ("1.234,50" in Spanish, "1,234.50" in English); none for an empty text or any other shape.
std::optional<Number> parseAmount(const QString& text);

// "Check the information and try again." when `text` is no number, is negative, or is 0 where zero
// is not allowed; an empty text when it is valid.
QString positiveNumberError(const AppLocalizations& texts, const QString& text, bool zeroAllowed);

// The characters an item's number field lets a person type (digits and both marks), and a
// payment amount's (with a leading minus sign). Nothing typed is ever rewritten: what breaks the
// amount's shape is refused on submit.
QRegularExpression numberCharacters();
QRegularExpression signedNumberCharacters();

// A payment's amount as typed: parseAmount's number, none for 0.
std::optional<Number> paymentAmount(const QString& text);
// The digits of an edit, every other character dropped.
QString digitsInput(const QString& text);

}  // namespace velmorant
