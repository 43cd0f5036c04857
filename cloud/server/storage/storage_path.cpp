/*
 * Checks a storage path without rewriting it. The whole text goes through a UTF-8 decoder first,
 * then a byte scan for backslashes and control characters, then a walk over its "/" segments. The
 * first problem found throws "invalid-argument" through refusePath, so a path with several faults
 * reports only the earliest.
 */
#include "storage/storage_path.h"

#include "velmorant/store/store_error.h"

namespace velmorant::server {

namespace {

bool isValidUtf8Path(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4. A continuation byte or 0xF8 and above as a lead gives 0 and is refused.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, surrogates and code points past 0x10FFFF. For example, C0 80
        // decodes to 0, which is below 0x80 for length 2.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

[[noreturn]] void refusePath(const std::string& why) {
    store::fail(store::ErrorCode::invalidArgument, "The file path " + why + ".");
}

}  // namespace

std::string checkedStoragePath(std::string_view path) {
    if (path.empty()) refusePath("is empty");
    if (path.size() > maxStoragePathBytes) refusePath("is longer than 1024 bytes");
    if (path.front() == '/') refusePath("is absolute");
    if (!isValidUtf8Path(path)) refusePath("is not valid UTF-8");
    for (const char c : path) {
        if (c == '\\') refusePath("holds a backslash");
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) refusePath("holds a control character");
    }
    std::size_t start = 0;
    // The "<=" also visits the segment after a trailing slash. For "a/", the first pass takes "a"
    // and sets start to 2. The second pass finds no slash, so end is 2, the segment is empty, and
    // the path is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) refusePath("has an empty segment");
        if (segment == "." || segment == "..") refusePath("has a \".\" or \"..\" segment");
        start = end + 1;
    }
    return std::string(path);
}

}  // namespace velmorant::server
