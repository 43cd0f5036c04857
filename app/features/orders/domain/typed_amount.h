#pragma once
#include "core/utils/number.h"

#include <QChar>
#include <QString>
#include <optional>

namespace velmorant {

// An amount as a person types it, read the way the app shows amounts in their language
// (`decimalSeparator`: "," in Spanish and Portuguese, "." in English; the other mark groups
// thousands there):
// - the language's decimal separator marks the decimals;
// - the other mark does too when it is the last mark, the only one of its kind, and one or two
//   digits follow ("12,5" in English is 12.5), as people used to the other habit type;
// - grouping marks stand between groups of three digits after a first group of one to three
//   ("1.250" in Spanish is 1250, "1,234.50" in English 1234.50);
// - at most two decimals, an optional leading minus sign, blanks around the text ignored.
// Anything else, and an empty text, gives none: a number is never rounded or guessed.
// Without decimals the number is an integer; with a decimal mark, a real.
std::optional<Number> parseTypedAmount(const QString& text, QChar decimalSeparator);

}  // namespace velmorant
