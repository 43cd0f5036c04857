#pragma once
#include "velmorant/store/index_plan.h"
#include "velmorant/store/storage_engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;

namespace velmorant::store {

class SqlStatement;
class StatementUse;
class LogPrecopy;
struct SqlDriver;

// Documents in one SQLite file in WAL mode, through a single connection that is the only writer;
// writes run in BEGIN IMMEDIATE transactions. Every field value (nested map fields included) and
// every array element is indexed by its order-preserving key, so filters and order-bys become
// index range scans; a query naming several fields reads a declared composite index when one
// serves it, and only the entries it returns. The engine belongs to one thread.
//
// No statement stays mid-result between calls, so a checkpoint copies the whole log: one runs
// after the commit that takes the log past checkpointFrames, and the log then starts over from
// its beginning (the -wal file keeps its size, it does not grow). truncateLogWhenIdle empties it.
// Before that, a thread of the engine's copies the log into the file ahead (LogPrecopy), so the
// checkpoint finds most of the log on disk already.
class SqliteEngine final : public StorageEngine {
public:
    // Opens or creates the file. Throws unavailable when it cannot be opened. The planner counts
    // up to plannerSampleLimit index entries per filter to find the most selective one. SQLite
    // keeps up to pageCacheKiB of the file's pages in memory (its own default is 2 MiB, which a
    // store of 100,000 documents outgrows: every query then reads pages from the kernel again).
    // `tenants` tells whose allowance each document counts toward (tenant.h).
    explicit SqliteEngine(const std::string& file, TenantOf tenants = {}, std::int64_t plannerSampleLimit = 1000,
                          std::int64_t pageCacheKiB = 64 * 1024);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    std::optional<Document> get(const ResourcePath& path) override;
    std::vector<Document> runQuery(const Query& query) override;
    std::unique_ptr<WriteTransaction> beginWrite() override;
    Timestamp lastCommitTime() override;
    void useIndexes(const std::vector<IndexDefinition>& definitions) override;
    void reportMissingIndexes(MissingIndexReporter reporter,
                              std::size_t maxShapes = defaultMissingIndexShapes) override {
        reporter_ = std::move(reporter);
        maxReported_ = maxShapes;
    }
    std::int64_t tenantBytes(const std::string& tenant) override;
    void setWritingAccount(std::string uid) override { writingAccount_ = std::move(uid); }
    const TenantOf& tenants() const override { return tenants_; }

    // Collections (full paths) whose documents get no single-field index rows: the server's own
    // bookkeeping, written and deleted with every commit yet never looked up by field. Queries
    // on them still answer the same, from a scan of the collection; rows written before stay
    // until their document is deleted. Call before the first write.
    void leaveFieldsUnindexed(const std::vector<ResourcePath>& collections);

    // Which declared index serves a query, for tests: its name, or none on the fallback plan.
    std::optional<std::string> indexUsedBy(const Query& query) const;

    // The log's frames (pages of 4 KiB) that start a checkpoint: 40 MiB of log (SQLite's own
    // default is 4 MiB), so one comes ten times more rarely and a page that many commits change
    // in between is copied once.
    static constexpr int checkpointFrames = 10'000;
    // Past precopyFromFrames of log (10 MiB), each precopyFrames of growth (2 MiB) asks for a
    // copy ahead of the checkpoint; the log may go checkpointSlackFrames (200 KiB) past the
    // threshold while one still runs.
    static constexpr int precopyFromFrames = checkpointFrames / 4;
    static constexpr int precopyFrames = checkpointFrames / 20;
    static constexpr int checkpointSlackFrames = checkpointFrames / 200;
    // What a checkpoint did: the frames the log held and how many of them the file has now, or
    // SQLite's message when it could not run.
    struct LogCheckpoint {
        int logFrames = 0;
        int copiedFrames = 0;
        std::string error;
        bool whole() const { return error.empty() && copiedFrames >= logFrames; }
    };
    // Told (on the engine's thread) of each checkpoint that leaves part of the log uncopied: a
    // reader of an older state of the file, on another connection, holds the rest back. A copy
    // ahead that failed is told at the next commit, with its error and no frames.
    void reportPartialCheckpoints(std::function<void(const LogCheckpoint&)> reporter) {
        partialCheckpoint_ = std::move(reporter);
    }
    // When no commit came since the previous call and the log holds frames, copies the whole log
    // into the file and truncates it to nothing, without waiting for other connections' readers
    // (when one holds it back, the checkpoint is reported and the next call tries again). True
    // when it emptied the log. The service calls it on a timer, so commits pay nothing for it.
    bool truncateLogWhenIdle();

private:
    class Transaction;
    // A prepared statement kept for the engine's life, reset for another use.
    StatementUse cached(const char* sql);
    // A prepared statement of a query plan, from those kept idle or new; several of one text may
    // be out at once (one per range of an index scan). giveBack resets it and keeps it.
    std::unique_ptr<SqlStatement> borrow(const std::string& sql);
    void giveBack(const std::string& sql, std::unique_ptr<SqlStatement> statement);
    SqlDriver chooseDriver(const Query& query);
    std::vector<Document> runIndexScan(const Query& query, const IndexScan& scan);
    // The composite index entries (index id, key) a document has under the declared indexes.
    std::vector<std::pair<std::int64_t, std::string>> compositeEntries(const Document& document) const;
    void writeIndexEntries(const Document& document);
    // Fills in each document's tenant and stored size (storedSize), and the tenants' totals, when
    // a store written before they were kept, or before index rows counted, opens (once).
    void keepTenantBytes();
    // Removes the single-field rows of values too long to index (isIndexed) that a store written
    // before they went unindexed holds (once).
    void dropOverlongIndexRows();
    // Runs after each commit with the frames the log holds (SQLite's hook).
    static int afterCommit(void* engine, sqlite3* db, const char* database, int logFrames);
    // Runs with checkpointing_ held.
    LogCheckpoint checkpoint(int mode);
    // After a commit below the threshold: asks for a copy ahead once the log grew by
    // precopyFrames since the last ask, and tells of the last one that failed.
    void precopy(int logFrames);

    sqlite3* db_ = nullptr;
    std::map<const char*, std::unique_ptr<SqlStatement>> statements_;
    std::unordered_map<std::string, std::vector<std::unique_ptr<SqlStatement>>> idle_;
    TenantOf tenants_;
    std::int64_t plannerSampleLimit_;
    bool writing_ = false;
    std::vector<PreparedIndex> indexes_;
    std::vector<std::int64_t> indexIds_;  // beside indexes_
    std::unordered_map<std::string, std::vector<std::size_t>> indexesByCollection_;
    MissingIndexReporter reporter_;
    std::set<std::string> unindexed_;
    // The shapes told of, by a hash of their description (a description may take kilobytes).
    std::unordered_set<std::size_t> reported_;
    std::size_t maxReported_ = defaultMissingIndexShapes;
    std::string writingAccount_;
    std::function<void(const LogCheckpoint&)> partialCheckpoint_;
    int logFrames_ = 0;         // the log's frames after the last commit
    int precopyAskedAt_ = 0;    // the log's frames at the last ask for a copy ahead
    std::mutex checkpointing_;  // held by each checkpoint of this process
    std::string file_;
    std::unique_ptr<LogPrecopy> precopy_;  // started at the first ask, stopped before the connection closes
    std::uint64_t commits_ = 0;            // since the engine opened
    std::uint64_t commitsSeen_ = 0;        // at the last truncateLogWhenIdle
};

}  // namespace velmorant::store
