#include "storage/file_storage.h"

#include "util/crypto.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace velmorant::server {

FileStorage::FileStorage(SqliteDatabase& db, std::filesystem::path folder) : db_(db), folder_(std::move(folder)) {
    db_.exec(
        "CREATE TABLE IF NOT EXISTS storage_files ("
        " path TEXT PRIMARY KEY, content_type TEXT NOT NULL, size INTEGER NOT NULL, token TEXT NOT NULL,"
        " metadata TEXT NOT NULL, created INTEGER NOT NULL, updated INTEGER NOT NULL, uploader TEXT NOT NULL)");
    db_.exec("CREATE INDEX IF NOT EXISTS storage_files_by_uploader ON storage_files (uploader, updated)");
    std::filesystem::create_directories(folder_);
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
}

std::filesystem::path FileStorage::fileFor(const std::string& path) const { return folder_ / tokenDigest(path); }

StoredFile FileStorage::put(const std::string& path, const std::string& contentType,
                            const std::filesystem::path& received, std::int64_t size,
                            const nlohmann::json& customMetadata, const std::string& uploaderUid,
                            std::int64_t nowMicros) {
    StoredFile file;
    if (auto existing = find(path))
        file = std::move(*existing);
    else
        file = {path, {}, 0, {}, {}, nowMicros, nowMicros, {}};
    file.contentType = contentType;
    file.size = size;
    file.downloadToken = randomToken();
    file.customMetadata = customMetadata;
    file.updatedMicros = nowMicros;
    file.uploaderUid = uploaderUid;

    // The metadata commits first and the bytes move in after: a commit that fails leaves the old
    // file whole (bytes and metadata), where renaming first would pair new bytes with old metadata.
    db_.exec("BEGIN IMMEDIATE");
    try {
        db_.prepare(
               "INSERT INTO storage_files (path, content_type, size, token, metadata, created, updated, uploader)"
               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(path) DO UPDATE SET content_type = ?2, size = ?3,"
               " token = ?4, metadata = ?5, updated = ?7, uploader = ?8")
            .bind(1, path)
            .bind(2, file.contentType)
            .bind(3, file.size)
            .bind(4, file.downloadToken)
            .bind(5, file.customMetadata.dump())
            .bind(6, file.createdMicros)
            .bind(7, file.updatedMicros)
            .bind(8, file.uploaderUid)
            .run();
        db_.exec("COMMIT");
    } catch (...) {
        db_.exec("ROLLBACK");
        throw;
    }
    std::filesystem::rename(received, fileFor(path));
    return file;
}

std::optional<StoredFile> FileStorage::find(const std::string& path) {
    auto statement = db_.prepare(
        "SELECT content_type, size, token, metadata, created, updated, uploader FROM storage_files WHERE path = ?1");
    statement.bind(1, path);
    if (!statement.step()) return std::nullopt;
    return StoredFile{path,
                      statement.text(0),
                      statement.integer(1),
                      statement.text(2),
                      nlohmann::json::parse(statement.text(3)),
                      statement.integer(4),
                      statement.integer(5),
                      statement.text(6)};
}

FileStorage::Tally FileStorage::uploadedSince(const std::string& uploaderUid, std::int64_t sinceMicros) {
    auto statement =
        db_.prepare("SELECT COUNT(*), COALESCE(SUM(size), 0) FROM storage_files WHERE uploader = ?1 AND updated > ?2");
    statement.bind(1, uploaderUid).bind(2, sinceMicros);
    if (!statement.step()) return {};
    return {statement.integer(0), statement.integer(1)};
}

std::int64_t FileStorage::bytesUnder(const std::string& prefix) {
    if (prefix.empty()) throw std::invalid_argument("bytesUnder needs a folder");
    // The paths in [prefix, prefix with its last byte raised): a range of the primary key.
    std::string end = prefix;
    end.back() = static_cast<char>(end.back() + 1);
    auto statement = db_.prepare("SELECT COALESCE(SUM(size), 0) FROM storage_files WHERE path >= ?1 AND path < ?2");
    statement.bind(1, prefix).bind(2, end);
    return statement.step() ? statement.integer(0) : 0;
}

std::optional<std::string> FileStorage::readWithToken(const std::string& path, const std::string& token,
                                                      StoredFile& file) {
    auto found = find(path);
    // The comparison runs also for a missing file, so timing tells nothing about which paths exist.
    const bool matches = constantTimeEquals(found ? found->downloadToken : std::string(43, '-'), token);
    if (!found || !matches || token.empty()) return std::nullopt;
    std::ifstream in(fileFor(path), std::ios::binary);
    if (!in) throw std::runtime_error("a stored file is missing from the storage folder");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    file = std::move(*found);
    return bytes.str();
}

}  // namespace velmorant::server
