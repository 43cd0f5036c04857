#pragma once
// Small readers of stored documents shared by the app's rules and duties.

#include <velmorant/store/access_rules.h>
#include <velmorant/store/document.h>
#include <velmorant/store/storage_engine.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmorant::server {

// The top-level field `key`, or null when the document lacks it.
const store::Value* fieldOf(const store::Document& document, const std::string& key);
// The top-level field `key` when it is text; `fallback` otherwise.
std::string textOf(const store::Document& document, const std::string& key, const std::string& fallback = {});
// Present and text.
bool isText(const store::Value* value);
// Absent or null.
bool isAbsentOrNull(const store::Value* value);
// Present and null.
bool isStoredNull(const store::Value* value);
// Absent, null or text.
bool isTextOrNull(const store::Value* value);
// Text with something besides blanks.
bool isNonBlankText(const store::Value* value);
// A stored number as a whole number (truncated toward zero); none for anything else or out of range.
std::optional<std::int64_t> wholeNumber(const store::Value* value);
// collection/id, or none when `id` is empty, names no document or the document does not exist.
std::optional<store::Document> documentIn(store::DocumentReader& reader, const char* collection, const std::string& id);
// A timestamp equal to the commit's own time (what a client's server timestamp becomes).
bool isServerTime(const store::Value* value, const store::Document& written);
// The field `key` of `written` is the commit's own time.
bool isServerTimeField(const store::Document& written, const std::string& key);
// An order's approval map's stored word ("pending", "approved", ...), "" when unreadable.
std::string approvalWord(const store::Document& order);
// Both absent, or both present with the same stored form.
bool sameValue(const store::Value* a, const store::Value* b);
// Every top-level field name of either document.
std::set<std::string> fieldNames(const store::Document& a, const store::Document& b);
// The length of UTF-8 text in UTF-16 code units, as the app counts text.
std::size_t utf16Length(std::string_view utf8);

// The longest texts of one collection's fields, in UTF-16 code units: a bound on a map or list
// field holds for every text inside it. A field copied from another keeps a bound at least its
// source's.
using TextBounds = std::map<std::string, std::size_t, std::less<>>;
inline constexpr std::size_t kNameLength = 200;    // names, labels, phones, words
inline constexpr std::size_t kLabelLength = 1000;  // a vehicle's label: brand, model and plate
inline constexpr std::size_t kNoteLength = 20000;  // notes, descriptions, comments

using WriteRule = std::function<bool(const store::WriteRequest&)>;
// `allow`, then `bounds` on the fields the write changes (so a stored document with a longer
// text stays editable): a text past its bound refuses the commit with "invalid-argument" naming
// the field and its bound.
WriteRule withTextBounds(const TextBounds& bounds, WriteRule allow);

}  // namespace velmorant::server
