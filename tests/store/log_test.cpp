// The store's write-ahead log stays bounded under endless rewrites: every read leaves the
// connection without a snapshot, so each checkpoint copies the whole log and the log starts over.

#include "store_fixture.h"

#include <QTest>
#include <cstdint>
#include <filesystem>
#include <sqlite3.h>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

const ResourcePath item = docPath("dealerships/d1/orders/o1/items/i1");

std::uintmax_t logBytes(const std::string& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file + "-wal", error);
    return error ? 0 : bytes;
}

// A second connection to the store's file, as a backup tool or an operator's shell opens one.
class OutsideConnection {
public:
    explicit OutsideConnection(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open the store from outside: %s", sqlite3_errmsg(db_));
    }
    ~OutsideConnection() {
        if (read_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    OutsideConnection(const OutsideConnection&) = delete;
    OutsideConnection& operator=(const OutsideConnection&) = delete;

    // PRAGMA wal_checkpoint: the log's frames and how many of them the file has.
    std::pair<int, int> checkpoint() {
        int log = -1;
        int copied = -1;
        // A connection knows the file is in WAL mode once it has read it.
        sqlite3_exec(db_, "SELECT count(*) FROM documents", nullptr, nullptr, nullptr);
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) != SQLITE_OK)
            qFatal("an outside checkpoint failed: %s", sqlite3_errmsg(db_));
        return {log, copied};
    }
    // Holds a read of the file as it is now, until the connection closes.
    void holdRead() {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "SELECT count(*) FROM documents", nullptr, nullptr, nullptr);
        read_ = true;
    }

private:
    sqlite3* db_ = nullptr;
    bool read_ = false;
};

// One line item's quantity changed `times` times, each change read back (as a listener and the
// next commit's check read it), with the tenant's bytes and the newest commit time read between.
void rewrite(StoreFixture& fixture, int times) {
    for (int i = 0; i < times; ++i) {
        fixture.now.micros += 1000;
        fixture.store().commit(
            {{Write::set(item, {{"quantity", Value{std::int64_t(i)}}, {"dealershipId", "d1"}})}, {}});
        QCOMPARE(fixture.store().get(item)->fields.at("quantity").asInteger(), std::int64_t(i));
        fixture.store().engine().tenantBytes("dealership:d1");
        fixture.store().engine().lastCommitTime();
    }
}

// A rewrite of a small document logs four pages or more (its row, its index rows, the tenant's
// total, the newest commit time): these pass the checkpoint threshold twice.
constexpr int rewritesPastThreshold = SqliteEngine::checkpointFrames / 2;
// The log never holds much more than the threshold's pages (4 KiB each) and one commit.
constexpr std::uintmax_t logBound = std::uintmax_t(SqliteEngine::checkpointFrames + 100) * 4096;

}  // namespace

class StoreLogTest : public QObject {
    Q_OBJECT
private slots:
    void rewritesKeepTheLogBounded() {
        StoreFixture fixture;
        fixture.store().commit({{Write::set(item, {{"quantity", 0}, {"dealershipId", "d1"}})}, {}});
        fixture.reopen();  // the store's own reads at open leave nothing behind either
        std::uintmax_t largest = 0;
        for (int round = 0; round < 4; ++round) {
            rewrite(fixture, rewritesPastThreshold / 4);
            largest = std::max(largest, logBytes(fixture.file()));
        }
        QVERIFY2(largest <= logBound, qPrintable(QString("the log reached %1 bytes").arg(largest)));
        rewrite(fixture, 10);  // the log holds frames past the last checkpoint
        OutsideConnection outside(fixture.file());
        const auto [log, copied] = outside.checkpoint();
        QVERIFY(log > 0);
        QCOMPARE(copied, log);
    }

    // Below the threshold the log is copied into the file ahead, off the commits' thread: the
    // file takes in the pages that so far only the log held, while no commit comes.
    void theLogIsCopiedAheadOfTheCheckpoint() {
        StoreFixture fixture;
        fixture.store().commit({{Write::set(item, {{"quantity", 0}, {"dealershipId", "d1"}})}, {}});
        const std::uintmax_t before = std::filesystem::file_size(fixture.file());
        rewrite(fixture, SqliteEngine::precopyFromFrames / 4 + 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::file_size(fixture.file()) > before, 30'000);
        QVERIFY(logBytes(fixture.file()) < std::uintmax_t(SqliteEngine::checkpointFrames) * 4096);
        fixture.reopen();  // the copying stops with the engine, which still checkpoints on close
        QCOMPARE(logBytes(fixture.file()), std::uintmax_t(0));
        QCOMPARE(fixture.store().get(item)->fields.at("quantity").asInteger(),
                 std::int64_t(SqliteEngine::precopyFromFrames / 4));
    }

    // An outside reader holds a checkpoint back: the engine says so; once it is gone, the idle
    // truncation empties the log, and does nothing while commits keep coming.
    void aHeldBackCheckpointIsToldAndTheIdleLogIsEmptied() {
        StoreFixture fixture;
        fixture.store().commit({{Write::set(item, {{"quantity", 0}, {"dealershipId", "d1"}})}, {}});
        std::vector<SqliteEngine::LogCheckpoint> partial;
        auto& engine = dynamic_cast<SqliteEngine&>(fixture.store().engine());
        engine.reportPartialCheckpoints([&](const SqliteEngine::LogCheckpoint& done) { partial.push_back(done); });
        {
            OutsideConnection reader(fixture.file());
            reader.holdRead();
            rewrite(fixture, rewritesPastThreshold);
            QVERIFY(!partial.empty());
            QVERIFY(partial.front().copiedFrames < partial.front().logFrames);
            QVERIFY(!engine.truncateLogWhenIdle());  // commits came since the last look
            const std::size_t told = partial.size();
            QVERIFY(!engine.truncateLogWhenIdle());  // idle, but the reader holds the log
            QCOMPARE(partial.size(), told + 1);
        }
        QVERIFY(logBytes(fixture.file()) > 0);
        QVERIFY(engine.truncateLogWhenIdle());
        QCOMPARE(logBytes(fixture.file()), std::uintmax_t(0));
        QVERIFY(!engine.truncateLogWhenIdle());  // nothing left to empty
        rewrite(fixture, 1);
        QVERIFY(!engine.truncateLogWhenIdle());
        QVERIFY(engine.truncateLogWhenIdle());
        QCOMPARE(fixture.store().get(item)->fields.at("quantity").asInteger(), std::int64_t(0));
    }
};

QTEST_GUILESS_MAIN(StoreLogTest)
#include "log_test.moc"
