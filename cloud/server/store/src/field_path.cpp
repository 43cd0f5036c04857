/*
 * Parses, validates and prints dotted field paths, and uses them to read, write and delete values
 * inside nested maps. Every FieldPath is built through its constructor, so parse and child both
 * end in the same checks: each segment must pass checkFieldName, and the whole path must fit the
 * segment and byte limits. Byte counts are those of the canonical text that toString writes, in
 * which a segment that is not a simple name is backquoted and its backticks and backslashes are
 * escaped. textBytes computes that length without building the text.
 */
#include "velmorant/store/field_path.h"

#include "velmorant/store/store_error.h"

namespace velmorant::store {

namespace {

// A simple name is ASCII letters, digits and underscores, not led by a digit: "a_1" qualifies but
// "1a" and "a-b" do not. Only such segments are written unquoted.
bool isSimpleName(std::string_view segment) {
    if (segment.empty() || (segment[0] >= '0' && segment[0] <= '9')) return false;
    for (const char c : segment) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The path is not quoted back: it may be as long as the request that carried it.
[[noreturn]] void badPath(std::string_view why) {
    fail(ErrorCode::invalidArgument, "A field path " + std::string(why));
}

// The bytes a segment takes in the canonical text: quoted with escapes unless a simple name.
std::size_t textBytes(std::string_view segment) {
    if (isSimpleName(segment)) return segment.size();
    // Two backticks plus one backslash per escaped byte: "a`b" takes 3 + 2 + 1 = 6 bytes, the
    // length of its quoted form with one escape.
    std::size_t bytes = segment.size() + 2;
    for (const char c : segment) {
        if (c == '`' || c == '\\') ++bytes;
    }
    return bytes;
}

// Checks the map keys below a path of `segments` segments whose text takes `bytes` bytes.
void checkNestedPaths(const Map& fields, std::size_t segments, std::size_t bytes) {
    for (const auto& [name, value] : fields) {
        // One byte for the joining dot, except at the top level: key "b" under key "a" gives 1 + 1
        // + 1 = 3, the length of a.b.
        const std::size_t pathBytes = bytes + (segments > 0 ? 1 : 0) + textBytes(name);
        checkFieldPathSize(segments + 1, pathBytes);
        // Only maps are descended into; array elements add no path segments.
        if (value.kind() == Value::Kind::map) checkNestedPaths(value.asMap(), segments + 1, pathBytes);
    }
}

}  // namespace

// Both limits are inclusive: a path of exactly maxFieldPathSegments segments or exactly
// maxFieldPathBytes bytes passes.
void checkFieldPathSize(std::size_t segments, std::size_t textBytes) {
    if (segments > maxFieldPathSegments) {
        badPath("has more than " + std::to_string(maxFieldPathSegments) + " segments (nested map keys count too).");
    }
    if (textBytes > maxFieldPathBytes) {
        badPath("is longer than " + std::to_string(maxFieldPathBytes) + " bytes (nested map keys count too).");
    }
}

// Treats every key of `fields`, at every depth, as a path from the top, and refuses the map if any
// of those paths is too deep or too long.
void checkFieldPaths(const Map& fields) { checkNestedPaths(fields, 0, 0); }

void checkFieldName(std::string_view name) {
    if (name.empty()) fail(ErrorCode::invalidArgument, "A field name is empty.");
    if (!isValidUtf8(name)) fail(ErrorCode::invalidArgument, "A field name is not valid UTF-8.");
    if (name.size() > 1500) fail(ErrorCode::invalidArgument, "A field name is longer than 1500 bytes.");
    // The size test keeps "__" and "___" allowed, since their leading and trailing pairs overlap;
    // "____" is reserved.
    if (name.size() >= 4 && name.starts_with("__") && name.ends_with("__")) {
        fail(ErrorCode::invalidArgument, "A field name of the form __name__ is reserved.");
    }
}

FieldPath::FieldPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
    // Starts with one byte per joining dot. An empty segment list counts 0 bytes and passes every
    // check.
    std::size_t bytes = segments_.empty() ? 0 : segments_.size() - 1;
    for (const auto& segment : segments_) {
        checkFieldName(segment);
        bytes += textBytes(segment);
    }
    checkFieldPathSize(segments_.size(), bytes);
}

FieldPath FieldPath::parse(std::string_view text) {
    if (text.empty()) badPath("is empty.");
    // Quotes and escapes at most double a path's canonical text: longer text cannot make a path
    // that fits, and is refused before it is split.
    if (text.size() > 2 * maxFieldPathBytes + 3 * maxFieldPathSegments) checkFieldPathSize(0, text.size());
    std::vector<std::string> segments;
    std::size_t i = 0;
    while (true) {
        std::string segment;
        // Inside backticks a backslash takes the next byte literally, whatever it is, and the
        // first unescaped backtick closes the segment.
        if (i < text.size() && text[i] == '`') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '`') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= text.size()) badPath("ends inside an escape.");
                    segment += text[i++];
                } else {
                    segment += c;
                }
            }
            if (!closed) badPath("has an unclosed backtick.");
        } else {
            // An unquoted segment runs up to the next dot or the end of the text.
            while (i < text.size() && text[i] != '.') {
                if (text[i] == '`' || text[i] == '\\') badPath("has a backtick or backslash outside quotes.");
                segment += text[i++];
            }
        }
        // Catches a leading dot, two dots in a row, and an empty quoted segment such as ``.
        if (segment.empty()) badPath("has an empty segment.");
        segments.push_back(std::move(segment));
        if (i == text.size()) break;
        // Only reached after a quoted segment, as in `a`b, since an unquoted segment stops only at
        // a dot or at the end.
        if (text[i] != '.') badPath("has text after a quoted segment.");
        ++i;
        if (i == text.size()) badPath("ends with a dot.");
    }
    return FieldPath(std::move(segments));
}

// The inverse of parse for canonical text: segment "a.b" comes out as `a.b`, so parsing the result
// gives back the same segments.
std::string FieldPath::toString() const {
    std::string text;
    for (const auto& segment : segments_) {
        if (!text.empty()) text += '.';
        if (isSimpleName(segment)) {
            text += segment;
            continue;
        }
        text += '`';
        for (const char c : segment) {
            if (c == '`' || c == '\\') text += '\\';
            text += c;
        }
        text += '`';
    }
    return text;
}

// A path counts as a prefix of itself, and the empty path is a prefix of every path.
bool FieldPath::isPrefixOf(const FieldPath& other) const {
    if (segments_.size() > other.segments_.size()) return false;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i] != other.segments_[i]) return false;
    }
    return true;
}

FieldPath FieldPath::child(std::string segment) const {
    auto segments = segments_;
    segments.push_back(std::move(segment));
    return FieldPath(std::move(segments));
}

// Each step looks the segment up in the current map. A missing key, or a non-map value before the
// last segment, yields null; an empty path also yields null.
const Value* findField(const Map& fields, const FieldPath& path) {
    const Map* current = &fields;
    const Value* found = nullptr;
    for (const auto& segment : path.segments()) {
        if (!current) return nullptr;
        const auto it = current->find(segment);
        if (it == current->end()) return nullptr;
        found = &it->second;
        current = found->kind() == Value::Kind::map ? &found->asMap() : nullptr;
    }
    return found;
}

// Creates each missing intermediate key, and replaces any intermediate value that is not a map
// with an empty map, losing the old value. The last segment is then assigned. The path needs at
// least one segment, because back() is taken.
void setField(Map& fields, const FieldPath& path, Value value) {
    Map* current = &fields;
    const auto& segments = path.segments();
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        Value& next = (*current)[segments[i]];
        if (next.kind() != Value::Kind::map) next = Map{};
        current = &next.asMap();
    }
    (*current)[segments.back()] = std::move(value);
}

// Leaves the map unchanged when an intermediate key is missing or not a map. It never removes the
// maps it walked through, even if they end up empty.
void deleteField(Map& fields, const FieldPath& path) {
    Map* current = &fields;
    const auto& segments = path.segments();
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const auto it = current->find(segments[i]);
        if (it == current->end() || it->second.kind() != Value::Kind::map) return;
        current = &it->second.asMap();
    }
    current->erase(segments.back());
}

}  // namespace velmorant::store
