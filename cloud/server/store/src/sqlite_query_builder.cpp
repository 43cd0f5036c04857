/*
 * Translates a document query into parameterized SQLite over a `documents` table and two per-field
 * key tables, `field_index` and `array_index`. `driverCandidates` lists ways to drive the scan:
 * one filter's index rows, or the first order field's rows. `buildCountQuery` measures a filter's
 * match count up to a cap. `buildSqlQuery` builds the full query for one chosen driver. The
 * non-driving filters become EXISTS checks, each order field is joined from `field_index`, and a
 * cursor adds a keyset condition. Parameters are bound by position, so each parameter list must
 * follow the order of the `?` placeholders in the final SQL text.
 */
#include "sqlite_query_builder.h"

#include "velmorant/store/index_key.h"

#include <algorithm>
#include <optional>

namespace velmorant::store {

namespace {

// A SQL fragment with one parameter per `?` it contains, listed in the order the placeholders
// appear.
struct Clause {
    std::string sql;
    std::vector<SqlParameter> parameters;
};

SqlBlob blob(std::string bytes) { return SqlBlob{std::move(bytes)}; }

// Array-contains filters match per-element rows in `array_index`; every other operator matches
// whole-value keys in `field_index`.
const char* tableFor(const Filter& filter) {
    return filter.op == FilterOp::arrayContains ? "array_index" : "field_index";
}

// The condition a filter puts on one index entry (alias.key).
Clause keyCondition(const Filter& filter, const std::string& alias) {
    const std::string key = alias + ".key";
    const Value& v = filter.value;
    // Range operators also bound the key by the value's kind, so `lessThan 5` scans from
    // `kindLowerBound(5)` up to `indexKey(5)` rather than reaching keys of other kinds.
    switch (filter.op) {
    case FilterOp::equal:
    case FilterOp::arrayContains: return {key + " = ?", {blob(indexKey(v))}};
    case FilterOp::notEqual:
        return {key + " <> ? AND " + key + " >= ?", {blob(indexKey(v)), blob(nonNullLowerBound())}};
    case FilterOp::lessThan: return {key + " >= ? AND " + key + " < ?", {blob(kindLowerBound(v)), blob(indexKey(v))}};
    case FilterOp::lessThanOrEqual:
        return {key + " >= ? AND " + key + " <= ?", {blob(kindLowerBound(v)), blob(indexKey(v))}};
    case FilterOp::greaterThan: return {key + " > ? AND " + key + " < ?", {blob(indexKey(v)), blob(kindUpperBound(v))}};
    case FilterOp::greaterThanOrEqual:
        return {key + " >= ? AND " + key + " < ?", {blob(indexKey(v)), blob(kindUpperBound(v))}};
    // `in` emits one placeholder per array element, e.g. `[1, 2]` gives `key IN (?, ?)` with two
    // key blobs.
    case FilterOp::in: {
        Clause clause{key + " IN (", {}};
        for (std::size_t i = 0; i < v.asArray().size(); ++i) {
            clause.sql += i == 0 ? "?" : ", ?";
            clause.parameters.push_back(blob(indexKey(v.asArray()[i])));
        }
        clause.sql += ")";
        return clause;
    }
    }
    // An operator not handled above yields `0`, a condition no row satisfies.
    return {"0", {}};
}

const char* sqlDirection(Direction direction) { return direction == Direction::ascending ? " ASC" : " DESC"; }

// Rows after a cursor in the result order, over `columns` (each order field's key, then the
// path): the first column that differs from the cursor lies beyond it, in that column's direction.
Clause cursorCondition(const ResultOrder& order, const Cursor& cursor, const std::vector<std::string>& columns) {
    std::vector<SqlParameter> values;
    for (const auto& value : cursor.values) values.push_back(blob(indexKey(value)));
    // The path is compared as its string form, the same form as the path column.
    values.emplace_back(cursor.path.toString());
    Clause clause{"(", {}};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const Direction direction = k < order.fields.size() ? order.fields[k].direction : order.pathDirection;
        clause.sql += k == 0 ? "(" : " OR (";
        for (std::size_t i = 0; i < k; ++i) {
            clause.sql += columns[i] + " = ? AND ";
            clause.parameters.push_back(values[i]);
        }
        clause.sql += columns[k] + (direction == Direction::ascending ? " > ?)" : " < ?)");
        clause.parameters.push_back(values[k]);
    }
    clause.sql += ")";
    return clause;
}

}  // namespace

std::vector<SqlDriver> driverCandidates(const Query& query) {
    const ResultOrder order = resultOrder(query);
    // Lower ranks are tried first: equality, then array-contains, then `in`, then ranges, with
    // `notEqual` last.
    auto rank = [](FilterOp op) {
        switch (op) {
        case FilterOp::equal: return 0;
        case FilterOp::arrayContains: return 1;
        case FilterOp::in: return 2;
        case FilterOp::notEqual: return 4;
        default: return 3;
        }
    };
    std::vector<std::size_t> filters;
    for (std::size_t i = 0; i < query.filters.size(); ++i) filters.push_back(i);
    // A stable sort keeps filters of equal rank in their query order.
    std::stable_sort(filters.begin(), filters.end(), [&](std::size_t a, std::size_t b) {
        return rank(query.filters[a].op) < rank(query.filters[b].op);
    });
    std::vector<SqlDriver> candidates;
    for (const std::size_t i : filters) {
        const Filter& f = query.filters[i];
        // Array-contains rows hold element keys, not the field's value, so they cannot supply the
        // field's ordering.
        const bool ordered =
            !order.fields.empty() && f.op != FilterOp::arrayContains && f.field == order.fields.front().field;
        candidates.push_back({i, ordered});
    }
    // A final candidate with no filter walks the first order field's index only to get results
    // already ordered.
    if (!order.fields.empty()) candidates.push_back({std::nullopt, true});
    return candidates;
}

// Counts how many index rows `filterIndex` matches without exceeding `cap`. The inner `LIMIT`
// stops the scan once `cap` rows are found.
SqlQuery buildCountQuery(const Query& query, std::size_t filterIndex, std::int64_t cap) {
    const Filter& filter = query.filters[filterIndex];
    Clause clause = keyCondition(filter, "drv");
    SqlQuery count;
    count.sql = std::string("SELECT count(*) FROM (SELECT 1 FROM ") + tableFor(filter) +
                " drv WHERE drv.parent = ? AND drv.field = ? AND " + clause.sql + " LIMIT ?)";
    count.parameters = {query.collection.toString(), filter.field.toString()};
    for (auto& p : clause.parameters) count.parameters.push_back(std::move(p));
    // The cap binds the last placeholder, the inner `LIMIT ?`.
    count.parameters.emplace_back(cap);
    return count;
}

SqlQuery buildSqlQuery(const Query& query, const SqlDriver& driver) {
    const ResultOrder order = resultOrder(query);
    const std::string parent = query.collection.toString();
    // A driver with no filter and only `drivesFirstOrder` requires a non-empty result order, since
    // `order.fields.front()` is read.
    const bool hasDriver = driver.filter || driver.drivesFirstOrder;

    std::string from;
    std::vector<SqlParameter> fromParameters;
    std::string where;
    std::vector<SqlParameter> whereParameters;

    if (hasDriver) {
        const Filter* filter = driver.filter ? &query.filters[*driver.filter] : nullptr;
        // With no filter, the driver is the first order field's `field_index` rows, and no key
        // condition is added.
        const std::string field = filter ? filter->field.toString() : order.fields.front().field.toString();
        from = std::string("SELECT d.path, d.fields, d.create_time, d.update_time FROM ") +
               (filter ? tableFor(*filter) : "field_index") + " drv CROSS JOIN documents d ON d.path = drv.path";
        where = " WHERE drv.parent = ? AND drv.field = ?";
        whereParameters = {parent, field};
        if (filter) {
            Clause clause = keyCondition(*filter, "drv");
            where += " AND " + clause.sql;
            for (auto& p : clause.parameters) whereParameters.push_back(std::move(p));
        }
    } else {
        from = "SELECT d.path, d.fields, d.create_time, d.update_time FROM documents d";
        where = " WHERE d.parent = ?";
        whereParameters = {parent};
    }

    for (std::size_t i = 0; i < query.filters.size(); ++i) {
        // The driving filter is already enforced through `drv`, so it is not repeated as an EXISTS
        // check.
        if (driver.filter && *driver.filter == i) continue;
        const Filter& filter = query.filters[i];
        Clause clause = keyCondition(filter, "e");
        where += std::string(" AND EXISTS (SELECT 1 FROM ") + tableFor(filter) +
                 " e WHERE e.path = d.path AND e.field = ? AND e.parent = ? AND " + clause.sql + ")";
        whereParameters.push_back(filter.field.toString());
        whereParameters.push_back(parent);
        for (auto& p : clause.parameters) whereParameters.push_back(std::move(p));
    }

    std::string orderBy = " ORDER BY ";
    std::vector<std::string> orderKeys;  // the index key of each result-order field, then the path
    for (std::size_t i = 0; i < order.fields.size(); ++i) {
        std::string alias;
        if (i == 0 && driver.drivesFirstOrder) {
            alias = "drv";
        } else {
            alias = "o" + std::to_string(i);
            // These are inner joins, so a document with no `field_index` row for an order field is
            // left out of the results.
            from += " CROSS JOIN field_index " + alias + " ON " + alias + ".path = d.path AND " + alias +
                    ".field = ? AND " + alias + ".parent = ?";
            // Join parameters are kept apart from WHERE parameters because the FROM text comes
            // before the WHERE text in the final SQL.
            fromParameters.push_back(order.fields[i].field.toString());
            fromParameters.push_back(parent);
        }
        orderBy += alias + ".key" + sqlDirection(order.fields[i].direction) + ", ";
        orderKeys.push_back(alias + ".key");
    }
    // `drv.path` equals `d.path` through the join. Using the driver's column keeps the whole
    // ordering on the driving index when it supplies the first order key.
    const std::string pathColumn = driver.drivesFirstOrder ? "drv.path" : "d.path";
    orderBy += pathColumn + sqlDirection(order.pathDirection);
    orderKeys.push_back(pathColumn);
    if (query.startAfter) {
        Clause after = cursorCondition(order, *query.startAfter, orderKeys);
        where += " AND " + after.sql;
        for (auto& p : after.parameters) whereParameters.push_back(std::move(p));
    }

    SqlQuery result;
    result.sql = from + where + orderBy;
    // FROM parameters go first, then WHERE parameters, matching the textual order of the
    // placeholders.
    result.parameters = std::move(fromParameters);
    for (auto& p : whereParameters) result.parameters.push_back(std::move(p));
    if (query.limit) {
        // The limit's parameter is appended last because `LIMIT ?` ends the SQL.
        result.sql += " LIMIT ?";
        result.parameters.emplace_back(*query.limit);
    }
    return result;
}

}  // namespace velmorant::store
