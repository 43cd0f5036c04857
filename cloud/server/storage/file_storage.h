#pragma once
#include "util/sqlite.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmorant::server {

struct StoredFile {
    std::string path;
    std::string contentType;
    std::int64_t size = 0;
    std::string downloadToken;
    nlohmann::json customMetadata = nlohmann::json::object();  // text → text
    std::int64_t createdMicros = 0;
    std::int64_t updatedMicros = 0;
    std::string uploaderUid;  // who uploaded the current bytes
};

// Stored files' metadata by checked path, for rules that check a download address.
class StoredFileReader {
public:
    virtual ~StoredFileReader() = default;
    virtual std::optional<StoredFile> find(const std::string& path) = 0;
};

// Files by checked path: metadata and the download token in the service database, bytes in
// <folder>/<digest of the path> (so no path text ever reaches the file system). The bytes arrive
// whole in a file of the same disk; the metadata commits, then that file is renamed into place, so
// a failed upload never leaves a file half written nor new bytes under old metadata. Belongs to
// the I/O thread.
class FileStorage final : public StoredFileReader {
public:
    FileStorage(SqliteDatabase& db, std::filesystem::path folder);

    // Stores the bytes of `received` (moved into place), replacing any file at the path. Every
    // store makes a new download token, so addresses of replaced bytes stop serving.
    StoredFile put(const std::string& path, const std::string& contentType, const std::filesystem::path& received,
                   std::int64_t size, const nlohmann::json& customMetadata, const std::string& uploaderUid,
                   std::int64_t nowMicros);
    std::optional<StoredFile> find(const std::string& path) override;
    // The files `uploaderUid` last wrote after `sinceMicros`: how many, and their bytes.
    struct Tally {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    Tally uploadedSince(const std::string& uploaderUid, std::int64_t sinceMicros);
    // The bytes of the files whose paths start with `prefix` (a folder, "dealerships/d1/").
    std::int64_t bytesUnder(const std::string& prefix);
    // The bytes when the token is the file's download token; none otherwise, also for a missing file.
    std::optional<std::string> readWithToken(const std::string& path, const std::string& token, StoredFile& file);

private:
    std::filesystem::path fileFor(const std::string& path) const;

    SqliteDatabase& db_;
    std::filesystem::path folder_;
};

}  // namespace velmorant::server
