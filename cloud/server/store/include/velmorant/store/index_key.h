#pragma once
#include "velmorant/store/value.h"

#include <string>

namespace velmorant::store {

// Byte strings whose plain byte order (memcmp) is the order of compareValues, and which are
// equal exactly when valuesEqual holds: 1 and 1.0 share a key, as do all NaNs and 0.0 / -0.0.
// A storage engine indexes these to answer filters and order-bys with range scans.
std::string indexKey(const Value& value);

// Bounds of all keys of one kind (numbers, strings, …): lower ≤ key < upper.
std::string kindLowerBound(const Value& value);
std::string kindUpperBound(const Value& value);
// Lowest key of any value other than null.
std::string nonNullLowerBound();

}  // namespace velmorant::store
