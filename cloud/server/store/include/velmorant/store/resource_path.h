#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::store {

// A slash-separated path of a collection ("dealerships/d1/members") or a document
// ("dealerships/d1/members/u1"); the root is the empty path. Segments are never empty, ".", ".."
// or "__reserved__", hold no "/" and are valid UTF-8.
class ResourcePath {
public:
    ResourcePath() = default;

    // Throws invalid-argument for a malformed path. The empty text is the root.
    static ResourcePath parse(std::string_view text);
    static ResourcePath parseDocument(std::string_view text);
    static ResourcePath parseCollection(std::string_view text);

    const std::vector<std::string>& segments() const { return segments_; }
    bool isRoot() const { return segments_.empty(); }
    bool isDocument() const { return !segments_.empty() && segments_.size() % 2 == 0; }
    bool isCollection() const { return segments_.size() % 2 == 1; }

    // The collection that holds a document, or the document that holds a collection.
    ResourcePath parent() const;
    const std::string& lastSegment() const { return segments_.back(); }
    ResourcePath child(std::string_view segment) const;

    std::string toString() const;

    bool operator==(const ResourcePath&) const = default;
    // Segment by segment, each by its UTF-8 bytes.
    int compare(const ResourcePath& other) const;

private:
    explicit ResourcePath(std::vector<std::string> segments) : segments_(std::move(segments)) {}
    std::vector<std::string> segments_;
};

// A fresh 20-character document id from a cryptographically seeded generator.
std::string newDocumentId();

}  // namespace velmorant::store
