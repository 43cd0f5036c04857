#pragma once
#include "core/utils/field_reader.h"

namespace velmorant {

// A stored number as a whole number, truncated toward zero; none when missing or null. Unlike
// FieldReader::optionalInteger, a real that is not finite fails the read (DocumentTypeError):
// it has no whole value, and a made-up one would show as a real mileage.
std::optional<qint64> optionalWholeNumber(const FieldReader& read, const QString& key);

}  // namespace velmorant
