#pragma once
// Flushing to the disk what a rename or removal depends on, so a crash or power cut never finds a
// name whose bytes were still in memory.

#include <filesystem>

namespace velmorant::server {

// Writes a file's bytes through to the disk; throws std::system_error when the disk refuses.
void syncFile(const std::filesystem::path& file);
// Writes a folder's entries (names made, renamed or removed in it) through to the disk; throws
// std::system_error when the disk refuses.
void syncFolder(const std::filesystem::path& folder);

}  // namespace velmorant::server
