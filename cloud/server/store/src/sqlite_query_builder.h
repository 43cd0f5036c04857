#pragma once
#include "sqlite_statement.h"
#include "velmorant/store/query.h"

#include <string>
#include <vector>

namespace velmorant::store {

struct SqlQuery {
    std::string sql;
    std::vector<SqlParameter> parameters;
};

// Turns a checked query into one SELECT of (path, fields, create_time, update_time) over the
// documents and index tables. It drives from the most selective index entries available (an
// equality, then array-contains, then "in", then a range on the first ordered field, then the
// first ordered field), checks the other filters against each candidate's own index entries,
// and lets SQLite order and limit, so the result is exact.
SqlQuery buildSqlQuery(const Query& query);

}  // namespace velmorant::store
