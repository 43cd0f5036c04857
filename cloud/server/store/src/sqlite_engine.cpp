#include "velmorant/store/sqlite_engine.h"

#include "log_precopy.h"
#include "sqlite_query_builder.h"
#include "sqlite_statement.h"
#include "stored_fields.h"
#include "velmorant/store/field_path.h"
#include "velmorant/store/index_entries.h"
#include "velmorant/store/index_key.h"
#include "velmorant/store/query.h"
#include "velmorant/store/tenant.h"
#include "velmorant/store/value_json.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <utility>

namespace velmorant::store {

namespace {

// Documents live in a rowid table (rows up to 1 MiB); the small index rows are keyed without rowid.
// A document's tenant and size come before its fields, so reading them skips the fields' pages
// (stores made before they were kept have them last).
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS documents (
  path TEXT PRIMARY KEY,
  parent TEXT NOT NULL,
  tenant TEXT NOT NULL DEFAULT '',
  bytes INTEGER NOT NULL DEFAULT 0,
  fields TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS documents_by_parent ON documents(parent, path);
CREATE TABLE IF NOT EXISTS field_index (
  parent TEXT NOT NULL,
  field TEXT NOT NULL,
  key BLOB NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY (parent, field, key, path)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS field_index_by_document ON field_index(path, field);
CREATE TABLE IF NOT EXISTS array_index (
  parent TEXT NOT NULL,
  field TEXT NOT NULL,
  key BLOB NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY (parent, field, key, path)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS array_index_by_document ON array_index(path, field, key);
CREATE TABLE IF NOT EXISTS composite_indexes (id INTEGER PRIMARY KEY, definition TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS composite_entries (
  index_id INTEGER NOT NULL,
  parent TEXT NOT NULL,
  key BLOB NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY (index_id, parent, key)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS composite_entries_by_document ON composite_entries(path);
CREATE TABLE IF NOT EXISTS store_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tenant_bytes (tenant TEXT PRIMARY KEY, bytes INTEGER NOT NULL) WITHOUT ROWID;
)sql";

// How long a statement waits for another connection's lock on the file.
constexpr int busyTimeoutMillis = 5000;

// Rows hold the fields in the binary form; rows written before it hold them as JSON text.
Map readFields(std::string_view stored) {
    if (isEncodedFields(stored)) return decodeStoredFields(stored);
    return fieldsFromJson(nlohmann::json::parse(stored));
}

Document readDocument(const ResourcePath& path, std::string_view fields, std::int64_t created, std::int64_t updated) {
    Document document;
    document.path = path;
    try {
        document.fields = readFields(fields);
    } catch (const nlohmann::json::exception& e) {
        fail(ErrorCode::dataLoss,
             "The stored document " + store::quoted(path.toString()) + " is unreadable: " + e.what());
    } catch (const StoreError& e) {
        fail(ErrorCode::dataLoss,
             "The stored document " + store::quoted(path.toString()) + " is unreadable: " + e.what());
    }
    document.createTime = Timestamp{created};
    document.updateTime = Timestamp{updated};
    return document;
}

constexpr const char* selectDocument = "SELECT fields, create_time, update_time FROM documents WHERE path = ?";
constexpr const char* selectStored =
    "SELECT fields, create_time, update_time, tenant, bytes FROM documents WHERE path = ?";
constexpr const char* selectTenant = "SELECT tenant, bytes FROM documents WHERE path = ?";
constexpr const char* insertDocument =
    "INSERT INTO documents (path, parent, fields, create_time, update_time, tenant, bytes) VALUES (?, ?, ?, ?, ?, ?, "
    "?)";
constexpr const char* updateDocument =
    "UPDATE documents SET fields = ?, create_time = ?, update_time = ?, tenant = ?, bytes = ? WHERE path = ?";
constexpr const char* addTenantBytes =
    "INSERT INTO tenant_bytes (tenant, bytes) VALUES (?1, ?2) ON CONFLICT(tenant) DO UPDATE SET bytes = bytes + ?2";
constexpr const char* loadTenantBytes = "SELECT bytes FROM tenant_bytes WHERE tenant = ?";
constexpr const char* deleteDocument = "DELETE FROM documents WHERE path = ?";
constexpr const char* insertValue = "INSERT INTO field_index (parent, field, key, path) VALUES (?, ?, ?, ?)";
constexpr const char* insertElement = "INSERT INTO array_index (parent, field, key, path) VALUES (?, ?, ?, ?)";
constexpr const char* deleteValues = "DELETE FROM field_index WHERE path = ?";
constexpr const char* deleteElements = "DELETE FROM array_index WHERE path = ?";
constexpr const char* insertEntry = "INSERT INTO composite_entries (index_id, parent, key, path) VALUES (?, ?, ?, ?)";
constexpr const char* deleteEntries = "DELETE FROM composite_entries WHERE path = ?";
constexpr const char* deleteValue = "DELETE FROM field_index WHERE parent = ? AND field = ? AND key = ? AND path = ?";
constexpr const char* deleteElement = "DELETE FROM array_index WHERE parent = ? AND field = ? AND key = ? AND path = ?";
constexpr const char* deleteEntry = "DELETE FROM composite_entries WHERE index_id = ? AND parent = ? AND key = ?";
// A key range of one composite index, in key order or against it, with each entry's document.
#define VELMORANT_SCAN_ENTRIES(direction)                                                                           \
    "SELECT d.path, d.fields, d.create_time, d.update_time, e.key FROM composite_entries e CROSS JOIN documents d " \
    "ON d.path = e.path WHERE e.index_id = ? AND e.parent = ? AND e.key >= ? AND e.key < ? ORDER BY e.key " direction
constexpr const char* scanAscending = VELMORANT_SCAN_ENTRIES("ASC");
constexpr const char* scanDescending = VELMORANT_SCAN_ENTRIES("DESC");
#undef VELMORANT_SCAN_ENTRIES
constexpr const char* scanCollection = "SELECT path, fields, create_time, update_time FROM documents WHERE parent = ?";
constexpr const char* saveCommitTime = "INSERT OR REPLACE INTO store_meta (name, value) VALUES ('lastCommitTime', ?)";
// Kept prepared like the rest: a commit would otherwise parse them each time.
constexpr const char* beginWriting = "BEGIN IMMEDIATE";
constexpr const char* endWriting = "COMMIT";
constexpr const char* loadCommitTime = "SELECT value FROM store_meta WHERE name = 'lastCommitTime'";

std::optional<Document> getDocument(SqlStatement& statement, const ResourcePath& path) {
    statement.bind(1, path.toString());
    if (!statement.step()) return std::nullopt;
    return readDocument(path, statement.view(0), statement.integer(1), statement.integer(2));
}

// The index rows one version of a document has, each list sorted.
struct IndexRows {
    std::vector<FieldEntry> values;
    std::vector<FieldEntry> elements;
    std::vector<std::pair<std::int64_t, std::string>> composite;  // index id and key
};

template <typename T>
void sortUnique(std::vector<T>& rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// The rows of `from` that `other` lacks, in order.
template <typename T>
std::vector<T> missingFrom(const std::vector<T>& from, const std::vector<T>& other) {
    std::vector<T> result;
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(result));
    return result;
}

// Marks in store_meta of a change to the stored form that a store opened once has been given.
bool hasMark(sqlite3* db, const char* name) {
    SqlStatement mark(db, "SELECT 1 FROM store_meta WHERE name = ?");
    mark.bind(1, name);
    return mark.step();
}

void setMark(sqlite3* db, const char* name) {
    SqlStatement mark(db, "INSERT INTO store_meta (name, value) VALUES (?, 1)");
    mark.bind(1, name);
    mark.run();
}

}  // namespace

class SqliteEngine::Transaction final : public WriteTransaction {
public:
    explicit Transaction(SqliteEngine& engine) : engine_(engine) {
        engine_.cached(beginWriting)->run();
        engine_.writing_ = true;
    }
    ~Transaction() override {
        if (engine_.writing_) {
            sqlite3_exec(engine_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
            engine_.writing_ = false;
        }
    }

    std::optional<Document> get(const ResourcePath& path) override { return storedAt(path).document; }

    // Rewrites only the index rows whose key changed: most commits touch a few fields of a
    // document, and every row written is a page the commit must log.
    void put(const Document& document) override {
        const std::string path = document.path.toString();
        const std::string parent = document.path.parent().toString();
        const Stored& previous = storedAt(document.path);
        const std::optional<Document>& stored = previous.document;
        const std::string storedTenant = previous.tenant;
        const std::int64_t storedBytes = previous.bytes;
        const IndexRows before = stored ? rowsOf(*stored) : IndexRows{};
        const IndexRows after = rowsOf(document);
        const std::string tenant =
            engine_.tenants_.keyOf(document.path, document.fields, engine_.writingAccount_, storedTenant);
        const auto bytes = static_cast<std::int64_t>(documentSize(document.path, document.fields) +
                                                     indexRowBytes(document.path, after.values, after.elements));

        const SqlBlob fields{encodeStoredFields(document.fields)};
        if (stored) {
            const StatementUse update = engine_.cached(updateDocument);
            update->bindAll({fields, document.createTime.micros, document.updateTime.micros, tenant, bytes, path});
            update->run();
        } else {
            const StatementUse insert = engine_.cached(insertDocument);
            insert->bindAll(
                {path, parent, fields, document.createTime.micros, document.updateTime.micros, tenant, bytes});
            insert->run();
        }
        if (tenant == storedTenant) {
            countBytes(tenant, bytes - storedBytes);
        } else {
            countBytes(storedTenant, -storedBytes);
            countBytes(tenant, bytes);
        }

        const auto writeFieldRows = [&](const char* removeSql, const char* addSql, const std::vector<FieldEntry>& old,
                                        const std::vector<FieldEntry>& now) {
            const StatementUse removeRow = engine_.cached(removeSql);
            for (const auto& [field, key] : missingFrom(old, now)) {
                removeRow->bindAll({parent, field, SqlBlob{key}, path});
                removeRow->run();
            }
            const StatementUse addRow = engine_.cached(addSql);
            for (const auto& [field, key] : missingFrom(now, old)) {
                addRow->bindAll({parent, field, SqlBlob{key}, path});
                addRow->run();
            }
        };
        writeFieldRows(deleteValue, insertValue, before.values, after.values);
        writeFieldRows(deleteElement, insertElement, before.elements, after.elements);

        const StatementUse removeEntry = engine_.cached(deleteEntry);
        for (const auto& [id, key] : missingFrom(before.composite, after.composite)) {
            removeEntry->bindAll({id, parent, SqlBlob{key}});
            removeEntry->run();
        }
        const StatementUse addEntry = engine_.cached(insertEntry);
        for (const auto& [id, key] : missingFrom(after.composite, before.composite)) {
            addEntry->bindAll({id, parent, SqlBlob{key}, path});
            addEntry->run();
        }
        read_.erase(path);
    }

    void remove(const ResourcePath& documentPath) override {
        const std::string path = documentPath.toString();
        if (const auto known = read_.find(path); known != read_.end()) {
            if (known->second.document) countBytes(known->second.tenant, -known->second.bytes);
            read_.erase(known);
        } else {
            const StatementUse stored = engine_.cached(selectTenant);
            stored->bind(1, path);
            if (stored->step()) countBytes(stored->text(0), -stored->integer(1));
        }
        removeEntries(path);
        const StatementUse statement = engine_.cached(deleteDocument);
        statement->bind(1, path);
        statement->run();
    }

    void commit(Timestamp commitTime) override {
        {
            const StatementUse meta = engine_.cached(saveCommitTime);
            meta->bind(1, commitTime.micros);
            meta->run();
        }
        engine_.cached(endWriting)->run("Committing to the store failed");
        engine_.writing_ = false;
        ++engine_.commits_;
    }

private:
    // A document as stored, with the tenant it counts toward and its stored size.
    struct Stored {
        std::optional<Document> document;
        std::string tenant;
        std::int64_t bytes = 0;
    };

    // The stored document at `path`, read once per transaction: a commit reads each document it
    // writes before it writes it, and the write needs its index rows and size from before.
    const Stored& storedAt(const ResourcePath& path) {
        std::string key = path.toString();
        if (const auto known = read_.find(key); known != read_.end()) return known->second;
        Stored found;
        {
            const StatementUse select = engine_.cached(selectStored);
            found.document = getDocument(*select, path);
            if (found.document) {
                found.tenant = select->text(3);
                found.bytes = select->integer(4);
            }
        }
        return read_.emplace(std::move(key), std::move(found)).first->second;
    }

    // Adds to a tenant's stored bytes; the server's own documents (no tenant) are not counted.
    void countBytes(const std::string& tenant, std::int64_t delta) {
        if (tenant.empty() || delta == 0) return;
        const StatementUse add = engine_.cached(addTenantBytes);
        add->bindAll({tenant, delta});
        add->run();
    }

    IndexRows rowsOf(const Document& document) const {
        IndexRows rows;
        if (!engine_.unindexed_.contains(document.path.parent().toString())) {
            collectEntries(document.fields, FieldPath{}, rows.values, rows.elements);
            sortUnique(rows.values);
            sortUnique(rows.elements);
        }
        rows.composite = engine_.compositeEntries(document);
        sortUnique(rows.composite);
        return rows;
    }

    void removeEntries(const std::string& path) {
        for (const char* sql : {deleteValues, deleteElements, deleteEntries}) {
            const StatementUse statement = engine_.cached(sql);
            statement->bind(1, path);
            statement->run();
        }
    }

    SqliteEngine& engine_;
    // What this transaction read, until it writes the document (its entry then goes).
    std::unordered_map<std::string, Stored> read_;
};

SqliteEngine::SqliteEngine(const std::string& file, TenantOf tenants, std::int64_t plannerSampleLimit,
                           std::int64_t pageCacheKiB)
    : tenants_(std::move(tenants)), plannerSampleLimit_(plannerSampleLimit), file_(file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        fail(ErrorCode::unavailable, "The store file \"" + file + "\" cannot be opened: " + message);
    }
    try {
        sqlite3_busy_timeout(db_, busyTimeoutMillis);
        execSql(db_, "PRAGMA journal_mode=WAL");
        execSql(db_, "PRAGMA synchronous=NORMAL");
        execSql(db_, ("PRAGMA cache_size=" + std::to_string(-std::max<std::int64_t>(pageCacheKiB, 1))).c_str());
        execSql(db_, schema);
        // In place of SQLite's own checkpoints (the same, at checkpointFrames), so that one that
        // cannot copy the whole log is told.
        sqlite3_wal_hook(db_, &SqliteEngine::afterCommit, this);
        keepTenantBytes();
        dropOverlongIndexRows();
    } catch (...) {
        precopy_.reset();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteEngine::~SqliteEngine() {
    precopy_.reset();     // its thread and connection end first, so the engine's close checkpoints the log
    statements_.clear();  // finalised before the connection closes
    idle_.clear();
    sqlite3_close(db_);
}

StatementUse SqliteEngine::cached(const char* sql) {
    auto& statement = statements_[sql];
    if (!statement) statement = std::make_unique<SqlStatement>(db_, sql);
    return StatementUse(*statement);
}

std::unique_ptr<SqlStatement> SqliteEngine::borrow(const std::string& sql) {
    const auto found = idle_.find(sql);
    if (found != idle_.end() && !found->second.empty()) {
        std::unique_ptr<SqlStatement> statement = std::move(found->second.back());
        found->second.pop_back();
        return statement;
    }
    return std::make_unique<SqlStatement>(db_, sql);
}

void SqliteEngine::giveBack(const std::string& sql, std::unique_ptr<SqlStatement> statement) {
    // Query texts follow the app's query shapes; a client sending endless new shapes only
    // empties the cache now and then.
    constexpr std::size_t maxTexts = 512;
    statement->reset();  // ends its read of the file
    if (idle_.size() >= maxTexts && !idle_.contains(sql)) idle_.clear();
    idle_[sql].push_back(std::move(statement));
}

std::optional<Document> SqliteEngine::get(const ResourcePath& path) {
    const StatementUse select = cached(selectDocument);
    return getDocument(*select, path);
}

std::vector<Document> SqliteEngine::runQuery(const Query& query) {
    checkQuery(query);
    if ((!query.filters.empty() || !query.orderBy.empty()) && unindexed_.contains(query.collection.toString())) {
        std::vector<Document> documents;
        {
            const StatementUse scan = cached(scanCollection);
            scan->bind(1, query.collection.toString());
            while (scan->step()) {
                documents.push_back(readDocument(ResourcePath::parseDocument(scan->text(0)), scan->view(1),
                                                 scan->integer(2), scan->integer(3)));
            }
        }
        return evaluateQuery(query, std::move(documents));
    }
    if (needsCompositeIndex(query)) {
        if (const auto scan = planIndexScan(query, indexes_)) return runIndexScan(query, *scan);
        const IndexDefinition needed = indexForQuery(query);
        // A hash collision only leaves a shape untold; the remembered shapes stay few.
        const bool room = reported_.size() < maxReported_;
        if (room && reported_.insert(std::hash<std::string>{}(describeIndex(needed))).second && reporter_)
            reporter_(query, needed);
    }
    const SqlQuery sql = buildSqlQuery(query, chooseDriver(query));
    std::unique_ptr<SqlStatement> statement = borrow(sql.sql);
    statement->bindAll(sql.parameters);
    std::vector<Document> documents;
    while (statement->step()) {
        documents.push_back(readDocument(ResourcePath::parseDocument(statement->text(0)), statement->view(1),
                                         statement->integer(2), statement->integer(3)));
    }
    giveBack(sql.sql, std::move(statement));
    return documents;
}

// Weighs the filters by how many index entries each selects (counted up to a cap): a filter
// under the cap bounds the work, so the smallest wins. When every filter selects many entries,
// a limited query scans its first ordered field instead, which stops after the limit.
SqlDriver SqliteEngine::chooseDriver(const Query& query) {
    const std::vector<SqlDriver> candidates = driverCandidates(query);
    if (candidates.empty()) return {};
    std::optional<SqlDriver> best;
    std::int64_t bestCount = 0;
    for (const auto& candidate : candidates) {
        if (!candidate.filter) continue;
        const SqlQuery count = buildCountQuery(query, *candidate.filter, plannerSampleLimit_);
        std::unique_ptr<SqlStatement> statement = borrow(count.sql);
        statement->bindAll(count.parameters);
        const std::int64_t entries = statement->step() ? statement->integer(0) : 0;
        giveBack(count.sql, std::move(statement));
        if (!best || entries < bestCount) {
            best = candidate;
            bestCount = entries;
        }
        if (entries == 0) break;
    }
    const bool selective = best && bestCount < plannerSampleLimit_;
    if (!selective && query.limit) {
        for (const auto& candidate : candidates) {
            if (candidate.drivesFirstOrder) return candidate;
        }
    }
    return best ? *best : candidates.front();
}

std::vector<Document> SqliteEngine::runIndexScan(const Query& query, const IndexScan& scan) {
    const ResultOrder order = resultOrder(query);
    const std::string parent = query.collection.toString();
    const auto wanted = query.limit ? static_cast<std::size_t>(*query.limit) : SIZE_MAX;
    // One cursor per range. Within a range the keys after its prefix are in result order, and
    // they compare the same way across ranges, so the ranges merge by those bytes and only the
    // documents the result takes are read.
    struct Cursor {
        std::unique_ptr<SqlStatement> statement;
        std::size_t prefixLength = 0;
        std::string suffix;
        bool live = false;
        void advance() {
            live = statement->step();
            if (live) suffix.assign(statement->view(4).substr(prefixLength));
        }
    };
    std::vector<Cursor> cursors;
    cursors.reserve(scan.prefixes.size());
    for (const auto& prefix : scan.prefixes) {
        std::string high = scan.upper ? prefix + *scan.upper : prefixSuccessor(prefix);
        // Every key starts with a field's kind tag, plain or inverted, and none of those is 0xFF.
        if (high.empty()) high = "\xFF";
        Cursor cursor;
        cursor.statement = borrow(scan.reverse ? scanDescending : scanAscending);
        cursor.prefixLength = prefix.size();
        cursor.statement->bindAll({indexIds_[scan.index], parent, SqlBlob{prefix + scan.lower.value_or(std::string())},
                                   SqlBlob{std::move(high)}});
        cursor.advance();
        cursors.push_back(std::move(cursor));
    }
    std::vector<Document> documents;
    std::set<std::string> seen;
    while (documents.size() < wanted) {
        Cursor* next = nullptr;
        for (auto& cursor : cursors) {
            if (!cursor.live) continue;
            if (!next || (scan.reverse ? cursor.suffix > next->suffix : cursor.suffix < next->suffix)) next = &cursor;
        }
        if (!next) break;
        std::string path = next->statement->text(0);
        if (seen.insert(path).second) {
            Document document = readDocument(ResourcePath::parseDocument(path), next->statement->view(1),
                                             next->statement->integer(2), next->statement->integer(3));
            // The range only narrows the scan; "!=", strict bounds and later order fields decide here.
            if (matchesQuery(query, order, document)) documents.push_back(std::move(document));
        }
        next->advance();
    }
    for (auto& cursor : cursors) giveBack(scan.reverse ? scanDescending : scanAscending, std::move(cursor.statement));
    return documents;
}

void SqliteEngine::leaveFieldsUnindexed(const std::vector<ResourcePath>& collections) {
    for (const auto& collection : collections) unindexed_.insert(collection.toString());
}

std::optional<std::string> SqliteEngine::indexUsedBy(const Query& query) const {
    if (!needsCompositeIndex(query)) return std::nullopt;
    const auto scan = planIndexScan(query, indexes_);
    if (!scan) return std::nullopt;
    return indexes_[scan->index].name;
}

std::vector<std::pair<std::int64_t, std::string>> SqliteEngine::compositeEntries(const Document& document) const {
    std::vector<std::pair<std::int64_t, std::string>> entries;
    const auto covering = indexesByCollection_.find(document.path.parent().lastSegment());
    if (covering == indexesByCollection_.end()) return entries;
    for (const std::size_t i : covering->second) {
        for (auto& key : indexEntryKeys(indexes_[i], document)) entries.emplace_back(indexIds_[i], std::move(key));
    }
    return entries;
}

void SqliteEngine::writeIndexEntries(const Document& document) {
    const std::string parent = document.path.parent().toString();
    const std::string path = document.path.toString();
    const StatementUse insert = cached(insertEntry);
    for (auto& [id, key] : compositeEntries(document)) {
        insert->bindAll({id, parent, SqlBlob{std::move(key)}, path});
        insert->run();
    }
}

void SqliteEngine::useIndexes(const std::vector<IndexDefinition>& definitions) {
    if (writing_) fail(ErrorCode::internal, "Indexes change outside write transactions.");
    std::vector<PreparedIndex> declared;
    std::set<std::string> names;
    for (const auto& definition : definitions) {
        PreparedIndex index = prepareIndex(definition);
        if (names.insert(index.name).second) declared.push_back(std::move(index));
    }

    std::map<std::string, std::int64_t> stored;
    {
        SqlStatement list(db_, "SELECT id, definition FROM composite_indexes");
        while (list.step()) stored[list.text(1)] = list.integer(0);
    }
    std::vector<std::int64_t> ids;
    std::vector<std::size_t> missing;
    Transaction transaction(*this);
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const auto found = stored.find(declared[i].name);
        if (found != stored.end()) {
            ids.push_back(found->second);
            stored.erase(found);
            continue;
        }
        SqlStatement add(db_, "INSERT INTO composite_indexes (definition) VALUES (?)");
        add.bind(1, declared[i].name);
        add.run();
        ids.push_back(sqlite3_last_insert_rowid(db_));
        missing.push_back(i);
    }
    for (const auto& [name, id] : stored) {
        for (const char* sql :
             {"DELETE FROM composite_entries WHERE index_id = ?", "DELETE FROM composite_indexes WHERE id = ?"}) {
            SqlStatement drop(db_, sql);
            drop.bind(1, id);
            drop.run();
        }
    }

    const std::vector<PreparedIndex> previous = std::exchange(indexes_, declared);
    const std::vector<std::int64_t> previousIds = std::exchange(indexIds_, ids);
    auto previousByCollection = std::move(indexesByCollection_);
    indexesByCollection_.clear();
    try {
        if (!missing.empty()) {
            // Builds only the new indexes, over every collection they cover.
            for (const std::size_t i : missing) indexesByCollection_[declared[i].definition.collectionId].push_back(i);
            SqlStatement all(db_, "SELECT path, fields, create_time, update_time FROM documents");
            while (all.step()) {
                const ResourcePath path = ResourcePath::parseDocument(all.text(0));
                if (!indexesByCollection_.count(path.parent().lastSegment())) continue;
                writeIndexEntries(readDocument(path, all.view(1), all.integer(2), all.integer(3)));
            }
        }
        transaction.commit(lastCommitTime());
    } catch (...) {
        indexes_ = previous;
        indexIds_ = previousIds;
        indexesByCollection_ = std::move(previousByCollection);
        throw;
    }
    indexesByCollection_.clear();
    for (std::size_t i = 0; i < indexes_.size(); ++i)
        indexesByCollection_[indexes_[i].definition.collectionId].push_back(i);
    reported_.clear();
}

std::unique_ptr<WriteTransaction> SqliteEngine::beginWrite() {
    if (writing_) fail(ErrorCode::internal, "The store runs one write transaction at a time.");
    return std::make_unique<Transaction>(*this);
}

void SqliteEngine::keepTenantBytes() {
    // store_meta: the documents' tenants and totals (their index rows counted) are kept
    constexpr const char* recorded = "tenantStoredBytes";
    if (hasMark(db_, recorded)) return;
    Transaction transaction(*this);
    {
        SqlStatement columns(db_, "SELECT 1 FROM pragma_table_info('documents') WHERE name = 'tenant'");
        if (!columns.step()) {
            execSql(db_, "ALTER TABLE documents ADD COLUMN tenant TEXT NOT NULL DEFAULT ''");
            execSql(db_, "ALTER TABLE documents ADD COLUMN bytes INTEGER NOT NULL DEFAULT 0");
        }
    }
    {
        // Stores written before tenants were kept: each document counts toward the tenant it names;
        // who wrote the others is not known, so they count toward no one.
        SqlStatement all(db_, "SELECT path, fields FROM documents");
        SqlStatement set(db_, "UPDATE documents SET tenant = ?, bytes = ? WHERE path = ?");
        while (all.step()) {
            const std::string path = all.text(0);
            const Document document = readDocument(ResourcePath::parseDocument(path), all.view(1), 0, 0);
            set.reset();
            set.bindAll({tenants_.keyOf(document.path, document.fields, {}, {}),
                         static_cast<std::int64_t>(storedSize(document.path, document.fields)), path});
            set.run();
        }
    }
    execSql(db_, "DELETE FROM tenant_bytes");
    execSql(db_,
            "INSERT INTO tenant_bytes (tenant, bytes) SELECT tenant, SUM(bytes) FROM documents WHERE tenant <> '' "
            "GROUP BY tenant");
    setMark(db_, recorded);
    transaction.commit(lastCommitTime());
}

void SqliteEngine::dropOverlongIndexRows() {
    constexpr const char* done = "indexKeyBound";  // store_meta: no single-field row passes maxIndexKeyBytes
    if (hasMark(db_, done)) return;
    // A single-field row's key is one value's key, so its length tells the rows written before
    // long values went unindexed. (Composite entries need no such pass: an index scan checks
    // every document it reads against the query.)
    Transaction transaction(*this);
    for (const char* sql :
         {"DELETE FROM field_index WHERE length(key) > ?", "DELETE FROM array_index WHERE length(key) > ?"}) {
        SqlStatement drop(db_, sql);
        drop.bind(1, static_cast<std::int64_t>(maxIndexKeyBytes));
        drop.run();
    }
    setMark(db_, done);
    transaction.commit(lastCommitTime());
}

int SqliteEngine::afterCommit(void* engine, sqlite3*, const char*, int logFrames) {
    auto& self = *static_cast<SqliteEngine*>(engine);
    self.logFrames_ = logFrames;
    // Copies the log's pages into the file and syncs both, inside the commit that crosses the
    // threshold; the next commit starts the log over from its beginning. While a copy ahead
    // still runs, commits less than checkpointSlackFrames past the threshold leave the
    // checkpoint to a later commit instead of waiting: once the copy is done, little is left.
    try {
        if (logFrames < checkpointFrames) {
            self.precopy(logFrames);
            return SQLITE_OK;
        }
        std::unique_lock checkpointing(self.checkpointing_, std::try_to_lock);
        if (!checkpointing.owns_lock()) {
            if (logFrames < checkpointFrames + checkpointSlackFrames) return SQLITE_OK;
            checkpointing.lock();
        }
        self.checkpoint(SQLITE_CHECKPOINT_PASSIVE);
    } catch (...) {
        // Only telling of a partial checkpoint, or starting the copying thread, can throw, and
        // nothing may leave SQLite's hook: the commit is durable, and the next commit tries again.
    }
    return SQLITE_OK;
}

void SqliteEngine::precopy(int logFrames) {
    if (logFrames < precopyAskedAt_) precopyAskedAt_ = 0;  // the log started over
    // A short log costs the checkpoint little, and close to the threshold the checkpoint comes
    // soon: a copy then would only hold it up.
    if (logFrames >= precopyFromFrames && logFrames - precopyAskedAt_ >= precopyFrames &&
        logFrames < checkpointFrames - precopyFrames) {
        if (!precopy_) precopy_ = std::make_unique<LogPrecopy>(file_, checkpointing_);
        precopy_->request();
        precopyAskedAt_ = logFrames;
    }
    if (!precopy_ || !partialCheckpoint_) return;
    if (std::string failure = precopy_->takeFailure(); !failure.empty()) {
        LogCheckpoint failed;
        failed.error = std::move(failure);
        partialCheckpoint_(failed);
    }
}

SqliteEngine::LogCheckpoint SqliteEngine::checkpoint(int mode) {
    LogCheckpoint done;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, mode, &done.logFrames, &done.copiedFrames) != SQLITE_OK) {
        done.error = sqlite3_errmsg(db_);
    }
    if (done.whole()) {
        if (mode == SQLITE_CHECKPOINT_TRUNCATE) logFrames_ = 0;
    } else if (partialCheckpoint_) {
        partialCheckpoint_(done);
    }
    return done;
}

bool SqliteEngine::truncateLogWhenIdle() {
    const bool idle = commits_ == commitsSeen_;
    commitsSeen_ = commits_;
    if (!idle || writing_ || logFrames_ == 0) return false;
    // A reader on another connection would make the checkpoint wait for it: it goes on without.
    sqlite3_busy_timeout(db_, 0);
    const std::lock_guard checkpointing(checkpointing_);
    const LogCheckpoint done = checkpoint(SQLITE_CHECKPOINT_TRUNCATE);
    sqlite3_busy_timeout(db_, busyTimeoutMillis);
    return done.whole();
}

std::int64_t SqliteEngine::tenantBytes(const std::string& tenant) {
    const StatementUse statement = cached(loadTenantBytes);
    statement->bind(1, tenant);
    return statement->step() ? statement->integer(0) : 0;
}

Timestamp SqliteEngine::lastCommitTime() {
    const StatementUse statement = cached(loadCommitTime);
    return Timestamp{statement->step() ? statement->integer(0) : 0};
}

}  // namespace velmorant::store
