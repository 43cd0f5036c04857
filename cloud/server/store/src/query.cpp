/*
 * Validates queries and evaluates them in memory over a list of documents, applying the ordering
 * and membership rules that indexed evaluation must agree with. resultOrder derives the full sort
 * order from the order-bys and inequality filters. compareInOrder, compareToCursor and cursorAfter
 * order documents and build and compare page cursors against that order. matchesFilter and
 * matchesQuery decide membership, and evaluateQuery filters, sorts and limits.
 */
#include "velmorant/store/query.h"

#include "velmorant/store/index_key.h"
#include "velmorant/store/store_error.h"

#include <algorithm>

namespace velmorant::store {

// "!=" counts as an inequality, so its field joins the result order just as a range field does.
bool isInequality(FilterOp op) {
    switch (op) {
    case FilterOp::notEqual:
    case FilterOp::lessThan:
    case FilterOp::lessThanOrEqual:
    case FilterOp::greaterThan:
    case FilterOp::greaterThanOrEqual: return true;
    default: return false;
    }
}

// Throws through fail on the first broken rule. The cursor check relies on resultOrder, so a
// cursor must carry one value per order-by plus one per inequality field that is not already
// ordered.
void checkQuery(const Query& query) {
    if (!query.collection.isCollection()) fail(ErrorCode::invalidArgument, "A query needs a collection path.");
    if (query.filters.size() > maxFilters) fail(ErrorCode::invalidArgument, "A query has at most 30 filters.");
    if (query.orderBy.size() > maxOrderBys) fail(ErrorCode::invalidArgument, "A query has at most 10 order-bys.");
    for (const auto& filter : query.filters) {
        if (filter.field.empty()) fail(ErrorCode::invalidArgument, "A filter has no field.");
        const std::string field = store::quoted(filter.field.toString());
        switch (filter.op) {
        case FilterOp::in:
            // "in" needs a non-empty array no longer than maxInValues; any other kind fails before
            // asArray is read.
            if (filter.value.kind() != Value::Kind::array || filter.value.asArray().empty() ||
                filter.value.asArray().size() > maxInValues) {
                fail(ErrorCode::invalidArgument, "The \"in\" filter on " + field + " needs 1 to 30 values.");
            }
            break;
        case FilterOp::lessThan:
        case FilterOp::lessThanOrEqual:
        case FilterOp::greaterThan:
        case FilterOp::greaterThanOrEqual:
            if (filter.value.isNull() || filter.value.isNaN()) {
                fail(ErrorCode::invalidArgument, "The range filter on " + field + " compares with null or NaN.");
            }
            break;
        default: break;
        }
    }
    std::vector<const FieldPath*> ordered;
    ordered.reserve(query.orderBy.size());
    for (const auto& order : query.orderBy) {
        if (order.field.empty()) fail(ErrorCode::invalidArgument, "An order-by has no field.");
        ordered.push_back(&order.field);
    }
    // Sorted, a field ordered twice sits beside its twin.
    std::sort(ordered.begin(), ordered.end(), [](const FieldPath* a, const FieldPath* b) { return *a < *b; });
    const auto twice = std::adjacent_find(ordered.begin(), ordered.end(),
                                          [](const FieldPath* a, const FieldPath* b) { return *a == *b; });
    if (twice != ordered.end())
        fail(ErrorCode::invalidArgument, "The field \"" + (*twice)->toString() + "\" is ordered twice.");
    // A limit is optional; when present, zero or negative values are refused.
    if (query.limit && *query.limit < 1) fail(ErrorCode::invalidArgument, "A query limit must be at least 1.");
    if (query.startAfter) {
        const Cursor& cursor = *query.startAfter;
        if (cursor.values.size() != resultOrder(query).fields.size())
            fail(ErrorCode::invalidArgument, "A query cursor needs one value per field of the result order.");
        // The cursor document must be a direct child of the queried collection, as matchesQuery
        // also requires of every result.
        if (!cursor.path.isDocument() || cursor.path.parent() != query.collection)
            fail(ErrorCode::invalidArgument, "A query cursor names a document of the queried collection.");
    }
}

// Appends each inequality field that has no order-by, once, in FieldPath order, with the direction
// of the last order-by (ascending when there is none); path ties use that direction too. Example:
// orderBy [a desc] with filters b > 1, c != 2 and a < 5 gives a desc, then b and c desc, and
// pathDirection desc; a is not added again because it is already ordered.
ResultOrder resultOrder(const Query& query) {
    ResultOrder order;
    order.fields = query.orderBy;
    const Direction last = query.orderBy.empty() ? Direction::ascending : query.orderBy.back().direction;
    std::vector<FieldPath> inequalityFields;
    for (const auto& filter : query.filters) {
        if (!isInequality(filter.op)) continue;
        const bool ordered = std::any_of(order.fields.begin(), order.fields.end(),
                                         [&](const OrderBy& o) { return o.field == filter.field; });
        const bool seen =
            std::find(inequalityFields.begin(), inequalityFields.end(), filter.field) != inequalityFields.end();
        if (!ordered && !seen) inequalityFields.push_back(filter.field);
    }
    std::sort(inequalityFields.begin(), inequalityFields.end());
    for (auto& field : inequalityFields) order.fields.push_back({std::move(field), last});
    order.pathDirection = last;
    return order;
}

int compareInOrder(const ResultOrder& order, const Document& a, const Document& b) {
    for (const auto& o : order.fields) {
        const Value* x = findField(a.fields, o.field);
        const Value* y = findField(b.fields, o.field);
        // Documents in a result always hold their order fields; absent sorts first defensively.
        int c = (x && y) ? compareValues(*x, *y) : (x ? 1 : (y ? -1 : 0));
        if (c != 0) return o.direction == Direction::ascending ? c : -c;
    }
    // Equal order values fall back to the path, so only documents at the same path compare as 0.
    const int c = a.path.compare(b.path);
    return order.pathDirection == Direction::ascending ? c : -c;
}

namespace {

// The value at `field` as indexes see it: none when missing or too long to index (isIndexed),
// so stored and in-memory evaluation leave out the same documents.
const Value* indexedField(const Map& fields, const FieldPath& field) {
    const Value* value = findField(fields, field);
    return value && isIndexed(*value) ? value : nullptr;
}

}  // namespace

int compareToCursor(const ResultOrder& order, const Document& document, const Cursor& cursor) {
    // Compares only as many fields as both the order and the cursor have. A document lacking an
    // order field counts as before the cursor value, or after it when that field is descending.
    for (std::size_t i = 0; i < order.fields.size() && i < cursor.values.size(); ++i) {
        const OrderBy& o = order.fields[i];
        const Value* x = findField(document.fields, o.field);
        const int c = x ? compareValues(*x, cursor.values[i]) : -1;
        if (c != 0) return o.direction == Direction::ascending ? c : -c;
    }
    // When every value ties, the path decides, so the cursor's own document gives 0 and does not
    // count as after itself.
    const int c = document.path.compare(cursor.path);
    return order.pathDirection == Direction::ascending ? c : -c;
}

Cursor cursorAfter(const Query& query, const Document& last) {
    // Takes one value per result-order field from the last document, using a default Value where
    // the field is absent, so the cursor passes the count check in checkQuery.
    Cursor cursor{{}, last.path};
    for (const auto& o : resultOrder(query).fields) {
        const Value* value = findField(last.fields, o.field);
        cursor.values.push_back(value ? *value : Value{});
    }
    return cursor;
}

bool matchesFilter(const Filter& filter, const Map& fields) {
    if (filter.op == FilterOp::arrayContains) {
        // Elements are indexed one by one: the list may be long, an element that matches is not.
        const Value* value = findField(fields, filter.field);
        if (!value || value->kind() != Value::Kind::array) return false;
        const Array& items = value->asArray();
        return std::any_of(items.begin(), items.end(),
                           [&](const Value& v) { return valuesEqual(v, filter.value) && isIndexed(v); });
    }
    const Value* value = indexedField(fields, filter.field);
    if (!value) return false;
    switch (filter.op) {
    case FilterOp::equal: return valuesEqual(*value, filter.value);
    // A null field never satisfies "!=", whatever the filter value is.
    case FilterOp::notEqual: return !value->isNull() && !valuesEqual(*value, filter.value);
    case FilterOp::lessThan:
    case FilterOp::lessThanOrEqual:
    case FilterOp::greaterThan:
    case FilterOp::greaterThanOrEqual: {
        if (kindOrder(*value) != kindOrder(filter.value)) return false;  // ranges stay within one kind
        const int c = compareValues(*value, filter.value);
        if (filter.op == FilterOp::lessThan) return c < 0;
        if (filter.op == FilterOp::lessThanOrEqual) return c <= 0;
        if (filter.op == FilterOp::greaterThan) return c > 0;
        return c >= 0;
    }
    case FilterOp::in: {
        // Matching any one candidate is enough; checkQuery has already ensured the filter value is
        // an array.
        const Array& candidates = filter.value.asArray();
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const Value& v) { return valuesEqual(*value, v); });
    }
    case FilterOp::arrayContains: break;  // above
    }
    return false;
}

bool matchesQuery(const Query& query, const ResultOrder& order, const Document& document) {
    // Only direct children of the queried collection match; documents in its subcollections are
    // left out.
    if (!document.path.isDocument() || document.path.parent() != query.collection) return false;
    for (const auto& filter : query.filters) {
        if (!matchesFilter(filter, document.fields)) return false;
    }
    // A document missing any result-order field, or holding one that is too long to index, is
    // dropped even when no filter names that field, because it has no place in the order.
    for (const auto& o : order.fields) {
        if (!indexedField(document.fields, o.field)) return false;
    }
    // The comparison is strictly greater: the cursor's own document and everything before it are
    // excluded.
    return !query.startAfter || compareToCursor(order, document, *query.startAfter) > 0;
}

// Derives the order on each call; callers that match many documents pass a precomputed order to
// the other overload.
bool matchesQuery(const Query& query, const Document& document) {
    return matchesQuery(query, resultOrder(query), document);
}

std::vector<Document> evaluateQuery(const Query& query, std::vector<Document> documents) {
    const ResultOrder order = resultOrder(query);
    // Only matches get sorted, and the limit is applied after sorting, so it keeps the first
    // documents in result order.
    std::erase_if(documents, [&](const Document& d) { return !matchesQuery(query, order, d); });
    std::sort(documents.begin(), documents.end(),
              [&](const Document& a, const Document& b) { return compareInOrder(order, a, b) < 0; });
    if (query.limit && documents.size() > static_cast<std::size_t>(*query.limit)) {
        documents.resize(static_cast<std::size_t>(*query.limit));
    }
    return documents;
}

}  // namespace velmorant::store
