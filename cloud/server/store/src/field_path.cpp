#include "velmorant/store/field_path.h"

#include "velmorant/store/store_error.h"

namespace velmorant::store {

namespace {

bool isSimpleName(std::string_view segment) {
    if (segment.empty() || (segment[0] >= '0' && segment[0] <= '9')) return false;
    for (const char c : segment) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

[[noreturn]] void badPath(std::string_view text, std::string_view why) {
    fail(ErrorCode::invalidArgument, "The field path \"" + std::string(text) + "\" " + std::string(why));
}

}  // namespace

void checkFieldName(std::string_view name) {
    if (name.empty()) fail(ErrorCode::invalidArgument, "A field name is empty.");
    if (!isValidUtf8(name)) fail(ErrorCode::invalidArgument, "A field name is not valid UTF-8.");
    if (name.size() > 1500) fail(ErrorCode::invalidArgument, "A field name is longer than 1500 bytes.");
    if (name.size() >= 4 && name.starts_with("__") && name.ends_with("__")) {
        fail(ErrorCode::invalidArgument, "The field name \"" + std::string(name) + "\" is reserved.");
    }
}

FieldPath::FieldPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
    for (const auto& segment : segments_) checkFieldName(segment);
}

FieldPath FieldPath::parse(std::string_view text) {
    if (text.empty()) badPath(text, "is empty.");
    std::vector<std::string> segments;
    std::size_t i = 0;
    while (true) {
        std::string segment;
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
                    if (i >= text.size()) badPath(text, "ends inside an escape.");
                    segment += text[i++];
                } else {
                    segment += c;
                }
            }
            if (!closed) badPath(text, "has an unclosed backtick.");
        } else {
            while (i < text.size() && text[i] != '.') {
                if (text[i] == '`' || text[i] == '\\') badPath(text, "has a backtick or backslash outside quotes.");
                segment += text[i++];
            }
        }
        if (segment.empty()) badPath(text, "has an empty segment.");
        segments.push_back(std::move(segment));
        if (i == text.size()) break;
        if (text[i] != '.') badPath(text, "has text after a quoted segment.");
        ++i;
        if (i == text.size()) badPath(text, "ends with a dot.");
    }
    return FieldPath(std::move(segments));
}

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
