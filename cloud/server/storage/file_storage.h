#pragma once
#include "util/sqlite.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmorant::server {

// How far back an account's uploads count against its daily allowance.
inline constexpr std::int64_t kUploadAllowanceWindowMicros = std::int64_t(24) * 60 * 60 * 1'000'000;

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
// <folder>/<digest of the path>.<random suffix> (so no path text ever reaches the file system;
// files stored before the suffix keep the digest alone). A store is whole at every step: the new
// bytes are flushed to the disk under a name of their own before the metadata naming them
// commits, and the bytes they replace are removed only after, so a crash leaves the old file or
// the new one. Names that a crash may leave without metadata are recorded before they exist and
// removed when the storage next opens. Each store also enters what its account sent in a ledger
// of the last day's uploads, which the daily allowance counts. Belongs to the I/O thread.
class FileStorage final : public StoredFileReader {
public:
    FileStorage(SqliteDatabase& db, std::filesystem::path folder);

    // Stores the bytes of `received` (moved into place; a file of the same disk), replacing any
    // file at the path. Every store makes a new download token, so addresses of replaced bytes
    // stop serving.
    StoredFile put(const std::string& path, const std::string& contentType, const std::filesystem::path& received,
                   std::int64_t size, const nlohmann::json& customMetadata, const std::string& uploaderUid,
                   std::int64_t nowMicros);
    std::optional<StoredFile> find(const std::string& path) override;
    // What `uploaderUid` stored in the allowance window before `nowMicros`, replacements included:
    // how many uploads, and their bytes.
    struct Tally {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    Tally receivedInWindow(const std::string& uploaderUid, std::int64_t nowMicros);
    // Enters an upload of `size` bytes that arrived from `uploaderUid` and was refused, not stored:
    // it counts toward the allowance as a stored one does.
    void countReceived(const std::string& uploaderUid, std::int64_t size, std::int64_t nowMicros);
    // The bytes of the files whose paths start with `prefix` (a folder, "dealerships/d1/").
    std::int64_t bytesUnder(const std::string& prefix);
    // The bytes when the token is the file's download token; none otherwise, also for a missing file.
    std::optional<std::string> readWithToken(const std::string& path, const std::string& token, StoredFile& file);

    // The steps of a store, in order; the hook runs as each is reached (tests stop the process there).
    enum class PutStep { intentRecorded, newBytesDurable, metadataCommitted };
    void onStep(std::function<void(PutStep)> hook) { stepHook_ = std::move(hook); }

private:
    struct Located {
        StoredFile file;
        std::string bytesName;  // the name of its bytes in the folder
    };
    std::optional<Located> locate(const std::string& path);
    void prepareTables();
    void commitMetadata(const StoredFile& file, const std::string& bytesName, const std::string& replacedName);
    // One row of the ledger, and the rows past the window gone; within the caller's transaction.
    void enterReceived(const std::string& uploaderUid, std::int64_t size, std::int64_t nowMicros);
    // Removes bytes no metadata names, then their record; what fails is logged and left for the next open.
    void discard(const std::string& bytesName);
    void reached(PutStep step) const {
        if (stepHook_) stepHook_(step);
    }

    SqliteDatabase& db_;
    std::filesystem::path folder_;
    std::function<void(PutStep)> stepHook_;
};

}  // namespace velmorant::server
