#pragma once
#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace velmorant::store {

// One stored document. updateTime is its version: it changes exactly when the fields change.
struct Document {
    ResourcePath path;
    Map fields;
    Timestamp createTime;
    Timestamp updateTime;
};

inline constexpr std::size_t maxDocumentBytes = 1048576;
// A client's write may grow a document to this size; the rest up to maxDocumentBytes is the
// server's headroom, so a duty's own fields (a delivery's marks) still fit beside the client's.
inline constexpr std::size_t maxClientDocumentBytes = maxDocumentBytes - (64 << 10);
// Entries of one map (the document's own fields too) and elements of one list. Years of an
// order's or appointment's status changes, an order's photo lists, a chat's participants (a
// dealership's whole staff) and its per-participant maps stay far below; past them every write
// that touches the value costs time in rules, transforms and index rows for nothing.
inline constexpr std::size_t maxMapEntries = 1000;
inline constexpr std::size_t maxArrayElements = 1000;

// The stored size of a document: its path, field names and values, counted as the service
// documents them (strings and names as UTF-8 bytes + 1, numbers and times 8, geo points 16, …).
std::size_t documentSize(const ResourcePath& path, const Map& fields);

// Checks fields that are about to be stored: names, text encoding, nesting, entries and total size.
// Throws invalid-argument.
void checkDocument(const ResourcePath& path, const Map& fields);

// {"name": "users/u1", "fields": {…}, "createTime": "…", "updateTime": "…"}
nlohmann::json documentToJson(const Document& document);

}  // namespace velmorant::store
