/*
 * Parses, validates, builds and orders slash-separated resource paths, and makes random document
 * IDs. checkSegment checks every segment both when a whole path is parsed and when child adds one,
 * so paths built through these functions hold only valid segments. parseDocument and
 * parseCollection add a kind check on top of parse.
 */
#include "velmorant/store/resource_path.h"

#include "velmorant/store/store_error.h"
#include "velmorant/store/value.h"

#include <random>

namespace velmorant::store {

namespace {

constexpr std::size_t maxPathBytes = 6144;
constexpr std::size_t maxSegmentBytes = 1500;

// `path` appears only in the error messages. The checks run in order, so the first broken rule
// decides which message is given.
void checkSegment(std::string_view segment, std::string_view path) {
    const std::string quotedPath = store::quoted(path);
    if (segment.empty()) fail(ErrorCode::invalidArgument, "The path " + quotedPath + " has an empty segment.");
    if (segment.find('/') != std::string_view::npos) {
        fail(ErrorCode::invalidArgument, "The segment " + quotedPath + " holds a \"/\".");
    }
    if (segment == "." || segment == "..") {
        fail(ErrorCode::invalidArgument, "The path " + quotedPath + " has a segment \".\" or \"..\".");
    }
    if (segment.size() > maxSegmentBytes) {
        fail(ErrorCode::invalidArgument, "A segment of the path " + quotedPath + " is longer than 1500 bytes.");
    }
    // Segments that both start and end with "__" are reserved; the size test keeps "__" and "___"
    // from matching through overlapping ends.
    if (segment.size() >= 4 && segment.starts_with("__") && segment.ends_with("__")) {
        fail(ErrorCode::invalidArgument, "The path " + quotedPath + " uses a reserved segment.");
    }
    if (!isValidUtf8(segment)) fail(ErrorCode::invalidArgument, "The path is not valid UTF-8.");
}

}  // namespace

ResourcePath ResourcePath::parse(std::string_view text) {
    // The length limit applies to the whole text before any splitting; empty text gives the root
    // path with no segments.
    if (text.size() > maxPathBytes) fail(ErrorCode::invalidArgument, "The path is longer than 6144 bytes.");
    std::vector<std::string> segments;
    if (text.empty()) return ResourcePath{};
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        // A leading, trailing or doubled slash yields an empty segment, which checkSegment
        // refuses.
        const std::string_view segment =
            text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
        checkSegment(segment, text);
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return ResourcePath{std::move(segments)};
}

ResourcePath ResourcePath::parseDocument(std::string_view text) {
    ResourcePath path = parse(text);
    if (!path.isDocument()) {
        fail(ErrorCode::invalidArgument, store::quoted(text) + " is not a document path.");
    }
    return path;
}

ResourcePath ResourcePath::parseCollection(std::string_view text) {
    ResourcePath path = parse(text);
    if (!path.isCollection()) {
        fail(ErrorCode::invalidArgument, store::quoted(text) + " is not a collection path.");
    }
    return path;
}

ResourcePath ResourcePath::parent() const {
    // The root's parent is the root itself.
    if (segments_.empty()) return {};
    return ResourcePath{std::vector<std::string>(segments_.begin(), segments_.end() - 1)};
}

ResourcePath ResourcePath::child(std::string_view segment) const {
    checkSegment(segment, segment);
    auto segments = segments_;
    segments.emplace_back(segment);
    return ResourcePath{std::move(segments)};
}

std::string ResourcePath::toString() const {
    std::string text;
    for (const auto& segment : segments_) {
        if (!text.empty()) text += '/';
        text += segment;
    }
    return text;
}

// Compares segment by segment rather than as joined text. "a" against "a-b" gives -1 because "a"
// is a prefix, even though the string "a/b" sorts after "a-b" since '/' follows '-'. A path always
// sorts before its own descendants.
int ResourcePath::compare(const ResourcePath& other) const {
    for (std::size_t i = 0; i < segments_.size() && i < other.segments_.size(); ++i) {
        const int c = segments_[i].compare(other.segments_[i]);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (segments_.size() == other.segments_.size()) return 0;
    return segments_.size() < other.segments_.size() ? -1 : 1;
}

std::string newDocumentId() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread has its own generator, seeded once from eight random_device draws.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // Twenty characters, each drawn uniformly from the 62-character alphabet.
    std::string id(20, ' ');
    for (char& c : id) c = alphabet[pick(generator)];
    return id;
}

}  // namespace velmorant::store
