/*
 * Turns index definitions and queries into index scans, and documents into the keys they hold in
 * an index. An entry key joins one component per index field (indexKey bytes, inverted for
 * descending fields), followed by the document id's component. planIndexScan picks the first
 * covering index whose leading fields are the query's equalities and whose remaining fields are
 * the result order. It then builds one key prefix per combination of allowed equality values, and
 * bounds the scan by range filters on the first order field and by a start cursor.
 */
#include "velmorant/store/index_plan.h"

#include "velmorant/store/index_key.h"
#include "velmorant/store/store_error.h"

#include <algorithm>

namespace velmorant::store {

namespace {

const char* orderName(IndexOrder order) {
    switch (order) {
    case IndexOrder::ascending: return "asc";
    case IndexOrder::descending: return "desc";
    case IndexOrder::arrayContains: return "array-contains";
    }
    return "?";
}

std::string inverted(std::string bytes) {
    // Flipping every byte reverses bytewise order for keys of which none is a prefix of another,
    // as index keys are built to be, so a descending field's components sort backwards.
    for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
    return bytes;
}

std::string component(const Value& value, IndexOrder order) {
    std::string key = indexKey(value);
    return order == IndexOrder::descending ? inverted(std::move(key)) : key;
}

// The id breaks ties in the direction of the last field, as a query's document path does.
Direction suffixDirection(const PreparedIndex& index) {
    // An array-contains last field counts as ascending.
    return index.definition.fields.back().order == IndexOrder::descending ? Direction::descending
                                                                          : Direction::ascending;
}

Direction flipped(Direction d) { return d == Direction::ascending ? Direction::descending : Direction::ascending; }

// A query's equality constraints, one per field and kind (the first filter of each; every filter
// is checked on each document anyway).
struct Equality {
    FieldPath field;
    // True for an array-contains filter, whose value is matched against array items rather than
    // against the whole field.
    bool element = false;
    // Points into the query's filters, so the query must outlive the result.
    const Filter* filter = nullptr;
};

std::vector<Equality> equalities(const Query& query) {
    std::vector<Equality> result;
    for (const auto& filter : query.filters) {
        // Only equal, in and array-contains filters fix a field's component; range filters are
        // handled by boundFirstOrderField.
        if (filter.op != FilterOp::equal && filter.op != FilterOp::in && filter.op != FilterOp::arrayContains) continue;
        const bool element = filter.op == FilterOp::arrayContains;
        // Keeps the first filter for each (field, element) pair, so a == 1 followed by a in [1, 2]
        // plans with a == 1 alone.
        const bool seen = std::any_of(result.begin(), result.end(), [&](const Equality& e) {
            return e.field == filter.field && e.element == element;
        });
        if (!seen) result.push_back({filter.field, element, &filter});
    }
    std::stable_sort(result.begin(), result.end(), [](const Equality& a, const Equality& b) {
        // Whole-field equalities come first, then array-contains ones, each group sorted by field
        // path; indexForQuery lays out its fields in this order.
        return a.element != b.element ? !a.element : a.field < b.field;
    });
    return result;
}

// The components one equality allows, deduplicated (1 and 1.0 share a key).
std::vector<std::string> allowedComponents(const Filter& filter, IndexOrder order) {
    std::vector<std::string> keys;
    if (filter.op == FilterOp::in) {
        // An in filter allows each listed value, so an empty list allows none and leaves the scan
        // with no prefixes.
        for (const auto& value : filter.value.asArray()) keys.push_back(component(value, order));
    } else {
        // An array-contains field's components are plain indexKey bytes, as indexEntryKeys writes
        // them, whatever the field's order.
        keys.push_back(component(filter.value, filter.op == FilterOp::arrayContains ? IndexOrder::ascending : order));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void raise(std::optional<std::string>& bound, std::string value) {
    // Keeps the highest lower bound seen.
    if (!bound || value > *bound) bound = std::move(value);
}
void lowerTo(std::optional<std::string>& bound, std::string value) {
    if (value.empty()) return;  // no string lies above every key starting with it: no bound
    // Keeps the lowest upper bound seen.
    if (!bound || value < *bound) bound = std::move(value);
}

// Bounds the first order field's component by the query's range filters on it. The bounds only
// narrow the scan (strictness is left to the document check), so each is safe for every key.
void boundFirstOrderField(const Query& query, const FieldPath& field, IndexOrder order, IndexScan& scan) {
    for (const auto& filter : query.filters) {
        if (filter.field != field) continue;
        const bool above = filter.op == FilterOp::greaterThan || filter.op == FilterOp::greaterThanOrEqual;
        const bool below = filter.op == FilterOp::lessThan || filter.op == FilterOp::lessThanOrEqual;
        if (!above && !below) continue;
        const std::string key = indexKey(filter.value);
        // For descending, x < v and x <= v raise the lower bound to inverted(v), while x > v and x
        // >= v cap the upper bound just past every key that starts with inverted(v).
        if (order == IndexOrder::ascending) {
            if (above) {
                // For x > v or x >= v: start at v's key and stop before the tag of the next kind.
                raise(scan.lower, key);
                lowerTo(scan.upper, kindUpperBound(filter.value));
            } else {
                raise(scan.lower, kindLowerBound(filter.value));
                // For x < v or x <= v: start at v's kind and end just past every key that starts
                // with v's, so entries equal to v, followed by later components and an id, stay
                // in. A key ending 80 00 gives an upper bound ending 80 01.
                lowerTo(scan.upper, prefixSuccessor(key));
            }
        } else {
            // Inverted bytes: a smaller value has a larger component.
            if (below)
                raise(scan.lower, inverted(key));
            else
                lowerTo(scan.upper, prefixSuccessor(inverted(key)));
        }
    }
}

// Starts the scan at a cursor: the suffix its document's entry has (its order values, then its id),
// from below in key order and from above against it. That entry itself is the document check's
// to leave out.
void boundByCursor(const Cursor& cursor, const PreparedIndex& index, std::size_t equalities, IndexScan& scan) {
    std::string suffix;
    // Cursor values line up with the order fields, which follow the equality fields in the index.
    for (std::size_t k = 0; k < cursor.values.size(); ++k)
        suffix += component(cursor.values[k], index.definition.fields[equalities + k].order);
    const IndexOrder ties =
        suffixDirection(index) == Direction::ascending ? IndexOrder::ascending : IndexOrder::descending;
    // The id is encoded as a string value in the tie direction, just as indexEntryKeys appends it.
    suffix += component(Value(cursor.path.lastSegment()), ties);
    // A reverse scan runs downward, so the cursor caps it from above instead.
    if (scan.reverse)
        lowerTo(scan.upper, std::move(suffix));
    else
        raise(scan.lower, std::move(suffix));
}

}  // namespace

std::string describeIndex(const IndexDefinition& definition) {
    // Example: collection users with fields a asc and b desc gives "users (a asc, b desc)".
    std::string text = definition.collectionId + " (";
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        if (i > 0) text += ", ";
        text += definition.fields[i].fieldPath + " " + orderName(definition.fields[i].order);
    }
    return text + ")";
}

PreparedIndex prepareIndex(const IndexDefinition& definition) {
    PreparedIndex prepared;
    auto refuse = [&](const std::string& why) {
        fail(ErrorCode::invalidArgument, "The index " + describeIndex(definition) + " " + why);
    };
    // The id must be a single name, since indexCovers compares it with the last segment of a
    // collection path.
    if (definition.collectionId.empty() || definition.collectionId.find('/') != std::string::npos) {
        refuse("needs a collection id without \"/\".");
    }
    if (definition.fields.empty()) refuse("has no fields.");
    for (const auto& field : definition.fields) {
        try {
            prepared.fields.push_back(FieldPath::parse(field.fieldPath));
        } catch (const StoreError& e) {
            refuse("names a field path that cannot exist: " + std::string(e.what()));
        }
    }
    prepared.definition = definition;
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        // Stores each path as canonical text, so a and `a` give the same definition and the same
        // name.
        prepared.definition.fields[i].fieldPath = prepared.fields[i].toString();
    }
    prepared.name = describeIndex(prepared.definition);
    return prepared;
}

// Counts distinct fields over filters and orderings. A filter and an order on a alone give 1, so
// no composite index is needed; a filter on a with an order on b gives 2.
bool needsCompositeIndex(const Query& query) {
    std::vector<FieldPath> fields;
    for (const auto& filter : query.filters) fields.push_back(filter.field);
    for (const auto& order : query.orderBy) fields.push_back(order.field);
    std::sort(fields.begin(), fields.end());
    return std::unique(fields.begin(), fields.end()) - fields.begin() > 1;
}

IndexDefinition indexForQuery(const Query& query) {
    IndexDefinition definition;
    // A path that is not a collection gives an empty id, which prepareIndex refuses.
    definition.collectionId = query.collection.isCollection() ? query.collection.lastSegment() : std::string();
    // Equalities come first in equalities()'s order, then the result order, which is the layout
    // planIndexScan accepts.
    for (const auto& e : equalities(query)) {
        definition.fields.push_back(
            {e.field.toString(), e.element ? IndexOrder::arrayContains : IndexOrder::ascending});
    }
    for (const auto& o : resultOrder(query).fields) {
        definition.fields.push_back(
            {o.field.toString(), o.direction == Direction::ascending ? IndexOrder::ascending : IndexOrder::descending});
    }
    return definition;
}

bool indexCovers(const PreparedIndex& index, const ResourcePath& collection) {
    // Only the last segment is compared, so an index on users covers a users collection under any
    // parent.
    return collection.isCollection() && collection.lastSegment() == index.definition.collectionId;
}

std::optional<IndexScan> planIndexScan(const Query& query, const std::vector<PreparedIndex>& indexes) {
    const std::vector<Equality> eq = equalities(query);
    const ResultOrder order = resultOrder(query);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const PreparedIndex& index = indexes[i];
        const auto& fields = index.definition.fields;
        // An index must have exactly one field per equality plus one per result-order field.
        if (!indexCovers(index, query.collection) || fields.size() != eq.size() + order.fields.size()) continue;

        // The leading fields are the equalities, in any order the definition gives.
        std::vector<const Equality*> byField;
        std::vector<bool> used(eq.size(), false);
        // Index field k must name an unused equality with the same path and the same
        // array-contains kind, so the equalities may appear in any order.
        for (std::size_t k = 0; k < eq.size(); ++k) {
            const bool element = fields[k].order == IndexOrder::arrayContains;
            const Equality* found = nullptr;
            for (std::size_t j = 0; j < eq.size() && !found; ++j) {
                if (!used[j] && eq[j].field == index.fields[k] && eq[j].element == element) {
                    used[j] = true;
                    found = &eq[j];
                }
            }
            // A leading field with no matching equality stops the match, and the size check below
            // then skips the index.
            if (!found) break;
            byField.push_back(found);
        }
        if (byField.size() != eq.size()) continue;

        // The rest is the result order, read forwards or backwards.
        bool fits = true;
        std::optional<bool> reverse;
        for (std::size_t k = 0; k < order.fields.size() && fits; ++k) {
            const IndexField& f = fields[eq.size() + k];
            // Each remaining field must name the k-th order field and cannot be array-contains.
            if (f.order == IndexOrder::arrayContains || index.fields[eq.size() + k] != order.fields[k].field) {
                fits = false;
                break;
            }
            const Direction d = f.order == IndexOrder::ascending ? Direction::ascending : Direction::descending;
            // If every direction agrees with the query the scan runs forward; if every one differs
            // it runs in reverse; a mix rules the index out. With no order fields the scan runs
            // forward.
            const bool flips = d != order.fields[k].direction;
            if (reverse && *reverse != flips) fits = false;
            reverse = flips;
        }
        if (!fits) continue;
        IndexScan scan;
        scan.index = i;
        scan.reverse = reverse.value_or(false);
        // Reading backwards also flips the id direction, which must match the direction in which
        // the query orders tied documents by path.
        const Direction ties = scan.reverse ? flipped(suffixDirection(index)) : suffixDirection(index);
        if (ties != order.pathDirection) continue;

        // Starts with one empty prefix, so the first field's components become the prefixes.
        scan.prefixes = {std::string()};
        for (std::size_t k = 0; k < byField.size(); ++k) {
            const std::vector<std::string> allowed = allowedComponents(*byField[k]->filter, fields[k].order);
            // When the combinations would pass maxIndexRanges, planning gives up on every index,
            // not just this one. For example, a in [1, 2, 3] with b in [x, y] makes 6 prefixes.
            if (scan.prefixes.size() * allowed.size() > maxIndexRanges) return std::nullopt;
            std::vector<std::string> next;
            for (const auto& prefix : scan.prefixes) {
                for (const auto& key : allowed) next.push_back(prefix + key);
            }
            scan.prefixes = std::move(next);
        }
        if (!order.fields.empty())
            boundFirstOrderField(query, order.fields.front().field, fields[eq.size()].order, scan);
        if (query.startAfter) boundByCursor(*query.startAfter, index, eq.size(), scan);
        return scan;
    }
    return std::nullopt;
}

std::vector<std::string> indexEntryKeys(const PreparedIndex& index, const Document& document) {
    // Starts with one empty key; each field then multiplies the keys by its components.
    std::vector<std::string> keys{std::string()};
    for (std::size_t k = 0; k < index.fields.size(); ++k) {
        const Value* value = findField(document.fields, index.fields[k]);
        // A document missing any index field has no entries in that index.
        if (!value) return {};
        const IndexOrder order = index.definition.fields[k].order;
        std::vector<std::string> components;
        if (order == IndexOrder::arrayContains) {
            // An array-contains field needs an array with at least one indexable item, and each
            // distinct key gives its own entry: tags [x, y, x] gives two.
            if (value->kind() != Value::Kind::array) return {};
            for (const auto& item : value->asArray()) {
                if (isIndexed(item)) components.push_back(indexKey(item));
            }
            std::sort(components.begin(), components.end());
            components.erase(std::unique(components.begin(), components.end()), components.end());
            if (components.empty()) return {};
        } else {
            // A value too long to index leaves the document out of the index.
            if (!isIndexed(*value)) return {};
            components.push_back(component(*value, order));
        }
        std::vector<std::string> next;
        next.reserve(keys.size() * components.size());
        for (const auto& key : keys) {
            // The keys cross every component: two items on one array-contains field and three on
            // another give six keys.
            for (const auto& c : components) next.push_back(key + c);
        }
        keys = std::move(next);
    }
    const IndexOrder ties =
        suffixDirection(index) == Direction::ascending ? IndexOrder::ascending : IndexOrder::descending;
    const std::string id = component(Value(document.path.lastSegment()), ties);
    for (auto& key : keys) key += id;
    return keys;
}

// Gives the smallest string above every string that starts with `prefix`: trailing 0xFF bytes are
// dropped and the last remaining byte is incremented, so "ab" followed by 0xFF gives "ac". An
// empty result, from an empty or all-0xFF prefix, means no such string exists, and lowerTo treats
// it as no bound.
std::string prefixSuccessor(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

}  // namespace velmorant::store
