#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

// "dealerships/{dealershipId}/orders/{orderId}" split at "/"; a "{name}" segment matches any one.
// True for a "{name}" segment.
bool isPathWildcard(const std::string& segment);
std::vector<std::string> splitPathPattern(const std::string& pattern);
// The wildcard values when the segments fit the pattern.
std::optional<std::map<std::string, std::string>> matchPathPattern(const std::vector<std::string>& pattern,
                                                                   const std::vector<std::string>& segments);

}  // namespace velmorant::store
