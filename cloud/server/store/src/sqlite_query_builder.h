#pragma once
#include "sqlite_statement.h"
#include "velmorant/store/query.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

struct SqlQuery {
    std::string sql;
    std::vector<SqlParameter> parameters;
};

// Where a query's scan starts: the index entries one filter selects, or (without a filter) every
// entry of the first ordered field, or (neither) every document of the collection. When the
// driver's field is the first ordered one, the scan already runs in result order and a limit
// ends it early.
struct SqlDriver {
    std::optional<std::size_t> filter;
    bool drivesFirstOrder = false;
};

// The drivers worth weighing: each filter (equalities first, "!=" last), then the ordered scan.
std::vector<SqlDriver> driverCandidates(const Query& query);

// Counts the entries a filter's driver would scan, stopping at cap.
SqlQuery buildCountQuery(const Query& query, std::size_t filter, std::int64_t cap);

// Turns a checked query into one SELECT of (path, fields, create_time, update_time) over the
// documents and index tables, starting from the driver; the other filters are checked against
// each candidate's own index entries, and SQLite orders and limits, so the result is exact
// whichever driver runs.
SqlQuery buildSqlQuery(const Query& query, const SqlDriver& driver);

}  // namespace velmorant::store
