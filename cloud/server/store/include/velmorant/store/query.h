#pragma once
#include "velmorant/store/document.h"
#include "velmorant/store/field_path.h"
#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmorant::store {

enum class FilterOp { equal, notEqual, lessThan, lessThanOrEqual, greaterThan, greaterThanOrEqual, in, arrayContains };

struct Filter {
    FieldPath field;
    FilterOp op;
    Value value;
};

enum class Direction { ascending, descending };

struct OrderBy {
    FieldPath field;
    Direction direction = Direction::ascending;
};

// A place in a query's result order: right after the document at `path`, whose values of the
// result order's fields (resultOrder(query).fields, in that order) are `values`.
struct Cursor {
    std::vector<Value> values;
    ResourcePath path;
};

// A query over the documents directly inside one collection. Every filter must hold; a
// document missing an order-by field is left out; ties are broken by document path. With
// `startAfter`, only the documents after that place: the next page of a result is the same
// query starting after the last document of the page before (cursorAfter).
struct Query {
    ResourcePath collection;
    std::vector<Filter> filters;
    std::vector<OrderBy> orderBy;
    std::optional<std::int64_t> limit;
    std::optional<Cursor> startAfter = std::nullopt;
};

// Bounds on a query's shape: what one query may ask of the store.
inline constexpr std::size_t maxInValues = 30;
inline constexpr std::size_t maxFilters = 30;
inline constexpr std::size_t maxOrderBys = 10;
inline constexpr int maxFilterNesting = 4;  // composite filters inside composite filters (wire form)

// Throws invalid-argument for a query the store cannot answer: a path that is not a
// collection, more than 30 filters or 10 order-bys, "in" without a non-empty array of at most
// 30 values, a range or "!=" against a value that does not order (null or NaN with a range), a
// field ordered twice, a limit below 1, a cursor that does not fit the result order.
void checkQuery(const Query& query);

bool isInequality(FilterOp op);

// The order a query's results follow: its order-bys, then each field of an inequality filter
// not already ordered (by field path), in the direction of the last order-by; the document
// path, in that same direction, breaks the remaining ties.
struct ResultOrder {
    std::vector<OrderBy> fields;
    Direction pathDirection = Direction::ascending;
};
ResultOrder resultOrder(const Query& query);

// Negative, zero or positive as a sorts before, with or after b in the given order.
int compareInOrder(const ResultOrder& order, const Document& a, const Document& b);
// The same for a document and a cursor of the order.
int compareToCursor(const ResultOrder& order, const Document& document, const Cursor& cursor);
// The place right after `last`, a document of the query's result.
Cursor cursorAfter(const Query& query, const Document& last);

bool matchesFilter(const Filter& filter, const Map& fields);
// Whether a document belongs to the query's result before the limit is applied.
bool matchesQuery(const Query& query, const ResultOrder& order, const Document& document);
bool matchesQuery(const Query& query, const Document& document);

// Filters, sorts and limits documents in memory; the reference meaning of a query.
std::vector<Document> evaluateQuery(const Query& query, std::vector<Document> documents);

}  // namespace velmorant::store
