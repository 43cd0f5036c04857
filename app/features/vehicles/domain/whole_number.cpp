#include "features/vehicles/domain/whole_number.h"

#include <cmath>

namespace velmorant {

std::optional<qint64> optionalWholeNumber(const FieldReader& read, const QString& key) {
    const auto value = read.optionalInteger(key);  // fails for a value that is not a number
    if (!value) return std::nullopt;
    const Number stored = read.number(key);
    if (!stored.isInteger() && !std::isfinite(stored.toDouble()))
        throw DocumentTypeError(
            QStringLiteral("\"%1\" should be a finite number but is %2").arg(key, stored.toString()));
    return value;
}

}  // namespace velmorant
