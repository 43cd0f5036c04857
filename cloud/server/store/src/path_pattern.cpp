/*
 * Splits slash-separated route patterns into segments and matches request segments against them,
 * binding each "{name}" segment's text to that name. matchPathPattern takes the output of
 * splitPathPattern and compares it position by position.
 */
#include "velmorant/store/path_pattern.h"

#include <algorithm>

namespace velmorant::store {

// A segment needs at least one character between the braces, so "{}" stays a literal segment.
bool isPathWildcard(const std::string& segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

std::vector<std::string> splitPathPattern(const std::string& pattern) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    // "<=" keeps empty segments: "" gives one empty segment, and "a/" gives "a" and "".
    while (start <= pattern.size()) {
        const std::size_t end = std::min(pattern.find('/', start), pattern.size());
        segments.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::optional<std::map<std::string, std::string>> matchPathPattern(const std::vector<std::string>& pattern,
                                                                   const std::vector<std::string>& segments) {
    if (segments.size() != pattern.size()) return std::nullopt;
    std::map<std::string, std::string> parameters;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (isPathWildcard(pattern[i])) {
            parameters[pattern[i].substr(1, pattern[i].size() - 2)] = segments[i];
        } else if (pattern[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}

}  // namespace velmorant::store
