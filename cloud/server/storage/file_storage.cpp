/*
 * Stores uploaded files as bytes in one folder with their metadata in SQLite, and keeps the two
 * consistent across crashes through the storage_unreferenced table. A bytes name is entered there
 * before its bytes exist. It leaves the table only in the transaction that makes storage_files
 * name it, and that same transaction enters the name being replaced. Opening the storage discards
 * every name still listed, and discard deletes a name's row only after its bytes are gone. A
 * ledger, storage_received, counts each upload per uploader within kUploadAllowanceWindowMicros,
 * and receivedInWindow sums it.
 */
#include "storage/file_storage.h"

#include "storage/synced_files.h"
#include "util/crypto.h"
#include "util/log.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace velmorant::server {

namespace {

// Commits made while one lives wait until the database's log is on the disk: what they stop
// naming is removed next, so they must never come back after a power cut.
class FlushedCommits {
public:
    // The reading statement lives in its own scope, so it is finished before the setting is
    // changed. An unreadable setting throws before anything is changed.
    explicit FlushedCommits(SqliteDatabase& db) : db_(db) {
        {
            auto current = db_.prepare("PRAGMA synchronous");
            if (!current.step()) throw SqliteError("cannot read the database's synchronous setting");
            previous_ = current.integer(0);
        }
        db_.exec("PRAGMA synchronous=FULL");
    }
    // A restore failure is logged rather than thrown, because an exception leaving a destructor
    // would terminate the program.
    ~FlushedCommits() {
        try {
            db_.exec("PRAGMA synchronous=" + std::to_string(previous_));
        } catch (const std::exception& error) {
            logError(std::string("cannot restore the database's synchronous setting: ") + error.what());
        }
    }
    FlushedCommits(const FlushedCommits&) = delete;
    FlushedCommits& operator=(const FlushedCommits&) = delete;

private:
    SqliteDatabase& db_;
    std::int64_t previous_ = 0;
};

bool hasColumn(SqliteDatabase& db, const char* table, const char* column) {
    auto statement = db.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
    statement.bind(1, table).bind(2, column);
    return statement.step() && statement.integer(0) > 0;
}

bool hasTable(SqliteDatabase& db, const char* table) {
    auto statement = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    statement.bind(1, table);
    return statement.step() && statement.integer(0) > 0;
}

}  // namespace

FileStorage::FileStorage(SqliteDatabase& db, std::filesystem::path folder) : db_(db), folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    std::error_code ignored;
    // A failure to narrow the folder to owner-only permissions does not stop the storage from
    // opening.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    prepareTables();
    // What a crash left named by no metadata: new bytes whose metadata never committed, old bytes
    // whose removal never ran.
    std::vector<std::string> leftovers;
    {
        // The names are collected before any is discarded, because discard deletes rows from the
        // table this statement is reading.
        auto statement = db_.prepare("SELECT name FROM storage_unreferenced");
        while (statement.step()) leftovers.push_back(statement.text(0));
    }
    for (const auto& name : leftovers) discard(name);
}

void FileStorage::prepareTables() {
    SqliteTransaction transaction(db_);
    // bytes_name: the name of the bytes in the folder; empty for files stored before names had a
    // suffix, whose bytes are at the digest of their path.
    db_.exec(
        "CREATE TABLE IF NOT EXISTS storage_files ("
        " path TEXT PRIMARY KEY, content_type TEXT NOT NULL, size INTEGER NOT NULL, token TEXT NOT NULL,"
        " metadata TEXT NOT NULL, created INTEGER NOT NULL, updated INTEGER NOT NULL, uploader TEXT NOT NULL,"
        " bytes_name TEXT NOT NULL DEFAULT '')");
    // CREATE TABLE IF NOT EXISTS leaves an older table as it was, so the column is added here when
    // it is missing.
    if (!hasColumn(db_, "storage_files", "bytes_name"))
        db_.exec("ALTER TABLE storage_files ADD COLUMN bytes_name TEXT NOT NULL DEFAULT ''");
    db_.exec("CREATE INDEX IF NOT EXISTS storage_files_by_uploader ON storage_files (uploader, updated)");
    db_.exec("CREATE TABLE IF NOT EXISTS storage_unreferenced (name TEXT PRIMARY KEY)");
    // One row per upload received in the allowance window, stored or refused once it arrived:
    // replacing a file counts again.
    const bool newLedger = !hasTable(db_, "storage_received");
    db_.exec(
        "CREATE TABLE IF NOT EXISTS storage_received (uploader TEXT NOT NULL, received INTEGER NOT NULL,"
        " size INTEGER NOT NULL)");
    db_.exec("CREATE INDEX IF NOT EXISTS storage_received_by_uploader ON storage_received (uploader, received)");
    db_.exec("CREATE INDEX IF NOT EXISTS storage_received_by_time ON storage_received (received)");
    // Counts the files updated in (newest − window, newest]. With no files MAX is NULL, the
    // comparison is never true, and nothing is inserted.
    if (newLedger) {
        // A folder from before the ledger: its files of the last window (up to the newest) count.
        db_.prepare(
               "INSERT INTO storage_received (uploader, received, size) SELECT uploader, updated, size FROM "
               "storage_files"
               " WHERE updated > (SELECT MAX(updated) FROM storage_files) - ?1")
            .bind(1, kUploadAllowanceWindowMicros)
            .run();
    }
    transaction.commit();
}

StoredFile FileStorage::put(const std::string& path, const std::string& contentType,
                            const std::filesystem::path& received, std::int64_t size,
                            const nlohmann::json& customMetadata, const std::string& uploaderUid,
                            std::int64_t nowMicros) {
    const auto existing = locate(path);
    // A replacement keeps the path and creation time of the file it replaces; a new file starts
    // with its creation and update times both set to now.
    StoredFile file = existing ? existing->file : StoredFile{path, {}, 0, {}, {}, nowMicros, nowMicros, {}};
    file.contentType = contentType;
    file.size = size;
    file.downloadToken = randomToken();
    file.customMetadata = customMetadata;
    file.updatedMicros = nowMicros;
    file.uploaderUid = uploaderUid;

    // The path's digest plus 16 random hex digits, so a replacement's bytes never overwrite the
    // bytes the current metadata still names.
    const std::string bytesName = tokenDigest(path) + "." + randomCode("0123456789abcdef", 16);
    // Recorded before the bytes get the name, so a crash before the metadata commits leaves
    // nothing that the next open does not remove.
    db_.prepare("INSERT INTO storage_unreferenced (name) VALUES (?1)").bind(1, bytesName).run();
    reached(PutStep::intentRecorded);
    try {
        // The data is synced, then renamed, then the folder is synced, so the new name is on disk
        // before the metadata that points at it commits.
        syncFile(received);
        std::filesystem::rename(received, folder_ / bytesName);
        syncFolder(folder_);
        reached(PutStep::newBytesDurable);
        commitMetadata(file, bytesName, existing ? existing->bytesName : std::string());
    } catch (...) {
        // Any failure before the commit removes the new bytes and their row. Removing bytes that
        // were never renamed into place is not an error, so the row still goes.
        discard(bytesName);
        throw;
    }
    reached(PutStep::metadataCommitted);
    // The old bytes go only after the metadata names the new ones. If their removal fails, the
    // name stays listed and the next open tries again.
    if (existing) discard(existing->bytesName);
    return file;
}

void FileStorage::commitMetadata(const StoredFile& file, const std::string& bytesName,
                                 const std::string& replacedName) {
    // Declared before the transaction, so it outlives it: the commit runs under FULL, and the
    // previous setting is restored afterwards.
    FlushedCommits flushed(db_);
    SqliteTransaction transaction(db_);
    // On conflict, created (?6) is not updated, so a replaced file keeps its first creation time.
    db_.prepare(
           "INSERT INTO storage_files (path, content_type, size, token, metadata, created, updated, uploader,"
           " bytes_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(path) DO UPDATE SET"
           " content_type = ?2, size = ?3, token = ?4, metadata = ?5, updated = ?7, uploader = ?8, bytes_name = ?9")
        .bind(1, file.path)
        .bind(2, file.contentType)
        .bind(3, file.size)
        .bind(4, file.downloadToken)
        .bind(5, file.customMetadata.dump())
        .bind(6, file.createdMicros)
        .bind(7, file.updatedMicros)
        .bind(8, file.uploaderUid)
        .bind(9, bytesName)
        .run();
    db_.prepare("DELETE FROM storage_unreferenced WHERE name = ?1").bind(1, bytesName).run();
    if (!replacedName.empty())
        db_.prepare("INSERT OR IGNORE INTO storage_unreferenced (name) VALUES (?1)").bind(1, replacedName).run();
    // The ledger row commits in the same transaction as the metadata, so a stored upload is always
    // counted.
    enterReceived(file.uploaderUid, file.size, file.updatedMicros);
    transaction.commit();
}

void FileStorage::countReceived(const std::string& uploaderUid, std::int64_t size, std::int64_t nowMicros) {
    SqliteTransaction transaction(db_);
    enterReceived(uploaderUid, size, nowMicros);
    transaction.commit();
}

void FileStorage::enterReceived(const std::string& uploaderUid, std::int64_t size, std::int64_t nowMicros) {
    db_.prepare("INSERT INTO storage_received (uploader, received, size) VALUES (?1, ?2, ?3)")
        .bind(1, uploaderUid)
        .bind(2, nowMicros)
        .bind(3, size)
        .run();
    // Rows at or before now − window are pruned; receivedInWindow counts only those strictly after
    // that point, so the two agree.
    db_.prepare("DELETE FROM storage_received WHERE received <= ?1")
        .bind(1, nowMicros - kUploadAllowanceWindowMicros)
        .run();
}

void FileStorage::discard(const std::string& bytesName) {
    std::error_code error;
    // With an error code, a file that is already gone is not an error, and its row is removed.
    std::filesystem::remove(folder_ / bytesName, error);
    try {
        if (error) throw std::system_error(error);
        db_.prepare("DELETE FROM storage_unreferenced WHERE name = ?1").bind(1, bytesName).run();
    } catch (const std::exception& failure) {
        logError("cannot remove the stored bytes " + bytesName + " that no file names (" + failure.what() +
                 "); the storage tries again when it next opens");
    }
}

std::optional<FileStorage::Located> FileStorage::locate(const std::string& path) {
    auto statement = db_.prepare(
        "SELECT content_type, size, token, metadata, created, updated, uploader, bytes_name FROM storage_files"
        " WHERE path = ?1");
    statement.bind(1, path);
    if (!statement.step()) return std::nullopt;
    std::string bytesName = statement.text(7);
    return Located{StoredFile{path, statement.text(0), statement.integer(1), statement.text(2),
                              nlohmann::json::parse(statement.text(3)), statement.integer(4), statement.integer(5),
                              statement.text(6)},
                   bytesName.empty() ? tokenDigest(path) : std::move(bytesName)};
}

std::optional<StoredFile> FileStorage::find(const std::string& path) {
    auto located = locate(path);
    if (!located) return std::nullopt;
    return std::move(located->file);
}

FileStorage::Tally FileStorage::receivedInWindow(const std::string& uploaderUid, std::int64_t nowMicros) {
    auto statement = db_.prepare(
        "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM storage_received WHERE uploader = ?1 AND received > ?2");
    statement.bind(1, uploaderUid).bind(2, nowMicros - kUploadAllowanceWindowMicros);
    if (!statement.step()) return {};
    // COUNT and COALESCE give one row of numbers even when the uploader has no rows: {0, 0}.
    return {statement.integer(0), statement.integer(1)};
}

std::int64_t FileStorage::bytesUnder(const std::string& prefix) {
    if (prefix.empty()) throw std::invalid_argument("bytesUnder needs a folder");
    // The paths in [prefix, prefix with its last byte raised): a range of the primary key.
    std::string end = prefix;
    // For "a/" the end is "a0" ('/' + 1), so the range covers exactly the paths beginning with
    // "a/".
    end.back() = static_cast<char>(end.back() + 1);
    auto statement = db_.prepare("SELECT COALESCE(SUM(size), 0) FROM storage_files WHERE path >= ?1 AND path < ?2");
    statement.bind(1, prefix).bind(2, end);
    return statement.step() ? statement.integer(0) : 0;
}

std::optional<std::string> FileStorage::readWithToken(const std::string& path, const std::string& token,
                                                      StoredFile& file) {
    auto found = locate(path);
    // The comparison runs also for a missing file, so timing tells nothing about which paths exist.
    const bool matches = constantTimeEquals(found ? found->file.downloadToken : std::string(43, '-'), token);
    // An empty token is refused even when it matches.
    if (!found || !matches || token.empty()) return std::nullopt;
    std::ifstream in(folder_ / found->bytesName, std::ios::binary);
    // Metadata whose bytes cannot be opened throws instead of answering as if the file did not
    // exist.
    if (!in) throw std::runtime_error("a stored file is missing from the storage folder");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The caller's file is filled only when the bytes are returned.
    file = std::move(found->file);
    return bytes.str();
}

}  // namespace velmorant::server
