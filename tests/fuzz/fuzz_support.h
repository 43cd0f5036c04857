#pragma once
// What the harnesses share: a scratch folder for the service's files that lives as long as the
// process, and the store's "no such input" failure kept apart from real faults.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velmorant::fuzz {

// A fresh folder under the system's temporary folder, removed at exit.
const std::filesystem::path& scratchFolder();

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velmorant::fuzz
