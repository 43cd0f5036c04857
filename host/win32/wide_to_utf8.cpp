/*
 * Converts zero-terminated UTF-16 to UTF-8 in two passes, first measuring the result and then
 * filling it. Every failure gives the empty string.
 */
#include "wide_to_utf8.h"

#include <cwchar>
#include <windows.h>

namespace velmorant::win32 {

std::string WideToUtf8(const wchar_t* text) {
    if (!text) return {};
    // An explicit length keeps the terminator out of the result.
    const int units = static_cast<int>(wcsnlen(text, kMaxConvertedUnits));
    if (units == 0) return {};
    // WC_ERR_INVALID_CHARS makes invalid input fail rather than be replaced.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), bytes, nullptr, nullptr) == 0) {
        return {};
    }
    return utf8;
}

}  // namespace velmorant::win32
