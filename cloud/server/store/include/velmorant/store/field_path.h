#pragma once
#include "velmorant/store/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmorant::store {

// A path to a field inside a document: "notificationPrefs.chat". A segment holding a dot, a
// backtick or a backslash is written between backticks with "\`" and "\\" escapes:
// "fcmTokens.`a.b`". Every segment is a non-empty field name that is not "__reserved__".
class FieldPath {
public:
    FieldPath() = default;
    explicit FieldPath(std::vector<std::string> segments);

    // Throws invalid-argument for an empty or malformed path.
    static FieldPath parse(std::string_view text);

    const std::vector<std::string>& segments() const { return segments_; }
    bool empty() const { return segments_.empty(); }
    // The canonical text: simple names bare, any other segment quoted.
    std::string toString() const;
    // True when this path equals other or holds it ("a" holds "a.b").
    bool isPrefixOf(const FieldPath& other) const;
    FieldPath child(std::string segment) const;

    bool operator==(const FieldPath&) const = default;
    auto operator<=>(const FieldPath& other) const { return segments_ <=> other.segments_; }

private:
    std::vector<std::string> segments_;
};

// Checks a field name (a map key at any level): non-empty, valid UTF-8, not "__reserved__".
void checkFieldName(std::string_view name);

// The value at a path, or null when a segment is missing or a non-map lies on the way.
const Value* findField(const Map& fields, const FieldPath& path);
// Sets the value at a path, making maps on the way and replacing any non-map there.
void setField(Map& fields, const FieldPath& path, Value value);
// Removes the value at a path; nothing happens when it is not there.
void deleteField(Map& fields, const FieldPath& path);

}  // namespace velmorant::store
