#pragma once
// How composite indexes serve queries, independent of the database that keeps them. An index
// entry's key is the order-preserving key (index_key.h) of each indexed field in turn, its bytes
// inverted for a descending field, then the document id (inverted when the last field is
// descending): so one ordered range of keys holds a query's result in result order.

#include "velmorant/store/document.h"
#include "velmorant/store/index_definition.h"
#include "velmorant/store/query.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

// A checked definition with its field paths parsed once.
struct PreparedIndex {
    IndexDefinition definition;
    std::vector<FieldPath> fields;
    // Readable and canonical: "chats (participantUids array-contains, updatedAt desc)".
    std::string name;
};

// Throws invalid-argument, naming the definition, when it cannot serve any query: no collection
// or a collection id holding "/", no fields, or a field path that is empty or malformed.
PreparedIndex prepareIndex(const IndexDefinition& definition);
std::string describeIndex(const IndexDefinition& definition);

// Whether a query needs a composite index: it names more than one field among its filters and
// order-bys (one field is served by the single-field indexes every engine keeps).
bool needsCompositeIndex(const Query& query);
// The definition that serves a query: its "==" and "in" fields sorted by field path, then its
// "array-contains" fields (an equality on an element), then its result order's fields.
IndexDefinition indexForQuery(const Query& query);

// The key ranges an index answers a query with. Each prefix (one per combination of the values of
// "in" filters) starts a range; within it, the first order field is bounded by [lower, upper)
// when those are given (component bytes after the prefix). Ranges are scanned in ascending key
// order unless `reverse`; each range is in result order, and results of several ranges are
// merged in result order. Every entry's document is still checked against the query.
struct IndexScan {
    std::size_t index = 0;
    bool reverse = false;
    std::vector<std::string> prefixes;
    std::optional<std::string> lower;
    std::optional<std::string> upper;
};
inline constexpr std::size_t maxIndexRanges = 900;

// The first of `indexes` that serves the query, or none.
std::optional<IndexScan> planIndexScan(const Query& query, const std::vector<PreparedIndex>& indexes);

// Whether an index covers documents of the collection at this path.
bool indexCovers(const PreparedIndex& index, const ResourcePath& collection);
// The keys of a document's entries in an index (none when it lacks an indexed field, or an
// array-contains field holds no array); one per distinct element of an array-contains field.
std::vector<std::string> indexEntryKeys(const PreparedIndex& index, const Document& document);

// The smallest byte string above every string that starts with `prefix`.
std::string prefixSuccessor(std::string prefix);

}  // namespace velmorant::store
