/*
 * Opens a path read-only, flushes it with fsync and closes it, throwing std::system_error carrying
 * the failing call's errno; files refuse a final symlink, folders must be directories.
 */
#include "storage/synced_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace velmorant::server {

namespace {

void sync(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced) throw std::system_error(error, std::generic_category(), "cannot flush " + path.string());
}

}  // namespace

// O_NOFOLLOW makes open fail on a symlink rather than flush its target.
void syncFile(const std::filesystem::path& file) { sync(file, O_NOFOLLOW); }

void syncFolder(const std::filesystem::path& folder) { sync(folder, O_DIRECTORY); }

}  // namespace velmorant::server
