#pragma once
#include "velmorant/store/value.h"

#include <string>
#include <string_view>

namespace velmorant::store {

// The compact binary form the SQLite engine stores a document's fields in: a format byte, then
// each value as a kind byte and its body (fixed 8-byte numbers, length-prefixed texts, counted
// arrays and maps with their keys in map order). Reading it builds the values directly, with no
// text to parse and no intermediate tree.
std::string encodeStoredFields(const Map& fields);

// True when `stored` is in the binary form (rows written before it hold the fields as JSON text).
bool isEncodedFields(std::string_view stored);

// The fields back; throws a StoreError (data loss) on bytes that are not a whole, valid encoding.
Map decodeStoredFields(std::string_view stored);

}  // namespace velmorant::store
