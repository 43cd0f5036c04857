#pragma once
// Small readers of stored documents shared by the app's rules and duties.

#include <velmorant/store/document.h>

#include <set>
#include <string>
#include <string_view>

namespace velmorant::server {

// The top-level field `key`, or null when the document lacks it.
const store::Value* fieldOf(const store::Document& document, const std::string& key);
// The top-level field `key` when it is text; `fallback` otherwise.
std::string textOf(const store::Document& document, const std::string& key, const std::string& fallback = {});
// Both absent, or both present with the same stored form.
bool sameValue(const store::Value* a, const store::Value* b);
// Every top-level field name of either document.
std::set<std::string> fieldNames(const store::Document& a, const store::Document& b);
// The length of UTF-8 text in UTF-16 code units, as the app counts text.
std::size_t utf16Length(std::string_view utf8);

}  // namespace velmorant::server
