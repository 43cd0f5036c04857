#pragma once
#include "velmorant/store/value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::store {

// Bounds on a whole field path (a query's, a write's mask or transform, and the path of every
// nested map key of a stored value): index rows, plans and logs hold paths whole.
inline constexpr std::size_t maxFieldPathBytes = 1500;
inline constexpr std::size_t maxFieldPathSegments = 20;

// A path to a field inside a document: "notificationPrefs.chat". A segment holding a dot, a
// backtick or a backslash is written between backticks with "\`" and "\\" escapes:
// "fcmTokens.`a.b`". Every segment is a non-empty field name that is not "__reserved__"; a path
// has at most maxFieldPathSegments segments and its canonical text at most maxFieldPathBytes.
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

// Throws invalid-argument, without quoting the path, when a path of `segments` segments whose
// canonical text takes `textBytes` bytes is past the bounds.
void checkFieldPathSize(std::size_t segments, std::size_t textBytes);
// Checks the path of every map key in `fields`, nested ones too, against the bounds.
void checkFieldPaths(const Map& fields);

// Checks a field name (a map key at any level): non-empty, valid UTF-8, not "__reserved__".
void checkFieldName(std::string_view name);

// The value at a path, or null when a segment is missing or a non-map lies on the way.
const Value* findField(const Map& fields, const FieldPath& path);
// Sets the value at a path, making maps on the way and replacing any non-map there.
void setField(Map& fields, const FieldPath& path, Value value);
// Removes the value at a path; nothing happens when it is not there.
void deleteField(Map& fields, const FieldPath& path);

}  // namespace velmorant::store
