/*
 * Works out the per-user folders from environment variables, taking each only when it is set,
 * non-empty and absolute, and falling back otherwise.
 */
#include "velmorant/engine/single_instance.h"

#include <cstdlib>

namespace velmorant::engine {
namespace {

// Gives an empty path for an unset, empty or relative value, so callers test empty() to fall back.
std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path perUserApplicationFolder() {
#ifdef _WIN32
    std::filesystem::path base = absoluteFromEnvironment("APPDATA");
#else
    std::filesystem::path base = absoluteFromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
        const char* home = std::getenv("HOME");
        // With HOME unset too, the base becomes /.local/share.
        base = std::filesystem::path(home ? home : "/") / ".local" / "share";
    }
#endif
    return (base / "com.velmorant" / "Velmorant").lexically_normal();
}

std::filesystem::path perUserRuntimeFolder() {
#ifdef _WIN32
    std::filesystem::path base = absoluteFromEnvironment("TEMP");
#else
    std::filesystem::path base = absoluteFromEnvironment("XDG_RUNTIME_DIR");
#endif
    // An unusable variable falls back to the standard library's temporary folder.
    if (base.empty()) base = std::filesystem::temp_directory_path();
    return base.lexically_normal();
}

}  // namespace velmorant::engine
