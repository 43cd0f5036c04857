#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace velmorant::store {

// Copies a WAL-mode file's log into the file ahead of the engine's own checkpoint, on a thread
// and a connection of its own: the copy syncs the log's pages to disk, which is most of a
// checkpoint's time, so the checkpoint in the commit that crosses the threshold only has the
// pages written since the last copy left to sync and copy. Copies never wait for readers or the
// writer (passive), and hold `checkpointing` while they run, so they never meet another
// checkpoint of this process. Stops and closes its connection on destruction.
class LogPrecopy {
public:
    LogPrecopy(std::string file, std::mutex& checkpointing);
    ~LogPrecopy();
    LogPrecopy(const LogPrecopy&) = delete;
    LogPrecopy& operator=(const LogPrecopy&) = delete;

    // Asks for one more copy; asks made while one runs are answered by a single copy after it.
    void request();
    // SQLite's message for the last copy that could not run (its connection could not open, or
    // the copy failed), empty when there is none; taking it clears it.
    std::string takeFailure();

private:
    void run();
    void copyOnce();

    std::string file_;
    std::mutex& checkpointing_;
    sqlite3* db_ = nullptr;  // the thread's own
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace velmorant::store
