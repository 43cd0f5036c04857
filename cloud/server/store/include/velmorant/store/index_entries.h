#pragma once
// The single-field index rows a document has, and what it takes in the store with them: a value
// small as its key may take a hundred bytes of rows (its collection's and document's paths, its
// field path and key, kept by key and again by document), so a document of many small nested
// values takes many times its own size in rows. Tenants are counted by storedSize.

#include "velmorant/store/field_path.h"
#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velmorant::store {

using FieldEntry = std::pair<std::string, std::string>;  // a field path and a value's key

// Every field path (nested map fields too) with its value, and every distinct array element;
// values too long to index (isIndexed) are left out, the fields and elements inside them are not.
void collectEntries(const Map& fields, const FieldPath& prefix, std::vector<FieldEntry>& values,
                    std::vector<FieldEntry>& elements);

// The bytes of a document's single-field index rows.
std::size_t indexRowBytes(const ResourcePath& path, const std::vector<FieldEntry>& values,
                          const std::vector<FieldEntry>& elements);

// What a document counts toward its tenant: documentSize and its single-field index rows.
std::size_t storedSize(const ResourcePath& path, const Map& fields);

}  // namespace velmorant::store
