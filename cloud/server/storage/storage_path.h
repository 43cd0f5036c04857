#pragma once
#include <string>
#include <string_view>

namespace velmorant::server {

inline constexpr std::size_t maxStoragePathBytes = 1024;

// Checks the path of a stored file and returns it as stored: relative, "/"-separated segments that
// are never empty, "." or "..", with no backslash or control character, valid UTF-8, at most 1024
// bytes. Anything else is refused with store::StoreError "invalid-argument"; nothing is rewritten,
// so two spellings never name one file.
std::string checkedStoragePath(std::string_view path);

}  // namespace velmorant::server
