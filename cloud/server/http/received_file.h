#pragma once
// A request body the listener writes to a temporary file instead of memory. The file is removed
// with the last holder (also a body that never arrived whole), unless a route moved it away first
// (the storage renames it into place).

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace velmorant::server {

class ReceivedFile {
public:
    explicit ReceivedFile(std::filesystem::path path) : path_(std::move(path)) {}
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;
    ~ReceivedFile() {
        std::error_code gone;  // already moved into place, or never made: nothing to do
        std::filesystem::remove(path_, gone);
    }

    const std::filesystem::path& path() const { return path_; }
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t size) { size_ = size; }

private:
    std::filesystem::path path_;
    std::int64_t size_ = 0;
};

}  // namespace velmorant::server
