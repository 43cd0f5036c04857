/*
 * Parses outside JSON in two passes. A byte scan counts bracket depth outside strings and refuses
 * text nested past maxDepth; then nlohmann parses without exceptions, giving a discarded value on
 * any failure.
 */
#include "util/json_input.h"

namespace velmorant::server {

bool nestsWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash escapes the next byte, so \" does not end the string, and brackets
            // inside strings never count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // With maxDepth 2, "[[[" fails at the third opener.
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            // An unbalanced closer makes the text invalid; the parser says so.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

nlohmann::json parseUntrustedJson(std::string_view text, int maxDepth) {
    if (!nestsWithin(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace velmorant::server
