/*
 * Runs the copies on a worker thread that the constructor starts and the destructor stops and
 * joins. The thread sleeps on wake_ until request sets requested_ or the destructor sets
 * stopping_, both under mutex_. Each wake clears the request and runs copyOnce, which opens the
 * connection on first use and keeps it afterwards. Failures wait in failure_, under mutex_, for
 * takeFailure.
 */
#include "log_precopy.h"

#include <sqlite3.h>
#include <utility>

namespace velmorant::store {

LogPrecopy::LogPrecopy(std::string file, std::mutex& checkpointing)
    : file_(std::move(file)), checkpointing_(checkpointing), thread_([this] { run(); }) {}

LogPrecopy::~LogPrecopy() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LogPrecopy::request() {
    {
        const std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

std::string LogPrecopy::takeFailure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failure_, {});
}

void LogPrecopy::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The predicate also catches a request made before the thread began waiting.
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            // Stopping wins over a pending request, which is then dropped.
            if (stopping_) break;
            requested_ = false;
        }
        copyOnce();
    }
    // Closing a null connection is a no-op in SQLite, so this also holds when no connection was
    // ever opened.
    sqlite3_close(db_);
}

void LogPrecopy::copyOnce() {
    std::string failure;
    if (!db_) {
        // NOMUTEX is enough because only this thread uses the connection.
        if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            // A connection finds the file in WAL mode once it has read it.
            sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // SQLite leaves the handle null only when it cannot allocate one; on other failures a
            // handle exists and must be closed.
            failure = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    if (db_) {
        const std::lock_guard checkpointing(checkpointing_);
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // Busy: an outside connection checkpoints; the engine's own checkpoint copies what is left.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) failure = sqlite3_errmsg(db_);
    }
    if (!failure.empty()) {
        const std::lock_guard lock(mutex_);
        // A later failure replaces an earlier one that was not taken, and a successful copy leaves
        // a stored failure in place.
        failure_ = "Copying the store's log ahead failed: " + failure;
    }
}

}  // namespace velmorant::store
