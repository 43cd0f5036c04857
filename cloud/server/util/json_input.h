#pragma once
// The one way JSON from outside (request bodies, socket messages, token parts, query parameters)
// becomes a value: a linear pre-scan refuses deep nesting before the parser, whose recursion and
// whose value's destruction would otherwise follow a hostile document's depth.

#include <nlohmann/json.hpp>

#include <string_view>

namespace velmorant::server {

inline constexpr int kMaxJsonDepth = 64;

// Whether brackets outside strings nest at most `maxDepth` levels. Reads each byte once and
// stops at the first level past the limit; says nothing else about the text's validity.
bool nestsWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// The parsed value, or a discarded one (is_discarded()) when the text is not JSON or nests deeper
// than `maxDepth`. Never uses the parser's callback, whose cost grows with the square of an
// object's size.
nlohmann::json parseUntrustedJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace velmorant::server
