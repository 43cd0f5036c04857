#pragma once
#include "velmorant/store/value.h"

#include <string>

namespace velmorant::store {

// Byte strings whose plain byte order (memcmp) is the order of compareValues, and which are
// equal exactly when valuesEqual holds: 1 and 1.0 share a key, as do all NaNs and 0.0 / -0.0.
// A storage engine indexes these to answer filters and order-bys with range scans.
std::string indexKey(const Value& value);

// The longest key a value is indexed by. A longer value (a long text, or a map or list holding
// much) gets no index entry at its field path; its nested fields and list elements are indexed on
// their own. Queries treat it as they treat a missing field (isIndexed): a filter or order-by on
// that path leaves the document out, in the stored and the in-memory evaluation alike. No query of
// the app filters or orders by free text, and indexing such values whole made the index several
// times the size of the data.
inline constexpr std::size_t maxIndexKeyBytes = 1500;
// Whether indexKey(value) fits maxIndexKeyBytes; stops measuring once it does not.
bool isIndexed(const Value& value);

// Bounds of all keys of one kind (numbers, strings, …): lower ≤ key < upper.
std::string kindLowerBound(const Value& value);
std::string kindUpperBound(const Value& value);
// Lowest key of any value other than null.
std::string nonNullLowerBound();

}  // namespace velmorant::store
