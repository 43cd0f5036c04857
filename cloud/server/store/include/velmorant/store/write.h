#pragma once
#include "velmorant/store/document.h"
#include "velmorant/store/field_path.h"
#include "velmorant/store/resource_path.h"
#include "velmorant/store/value.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

enum class TransformKind {
    serverTimestamp,  // the commit time
    increment,        // adds a number; integers stay integers (saturating), any real makes a real
    arrayUnion,       // appends each element not already present (deep equality)
    arrayRemove,      // removes every element equal to one given
};

struct FieldTransform {
    FieldPath field;
    TransformKind kind;
    Value operand;  // the number to add, or the array of elements
};

// Conditions on the stored document before a write; a failed one fails the whole commit.
struct Precondition {
    std::optional<bool> exists;           // false: "already-exists"; true: "not-found"
    std::optional<Timestamp> updateTime;  // the document's version must be this: "failed-precondition"
};

// One write of a commit. Without a mask the fields replace the document (set). With a mask only
// the listed paths change: each takes its value from the fields, or is deleted when the fields
// do not hold it (merge, update, delete-field); a map value replaces the whole field. Transforms
// apply afterwards, in order.
struct Write {
    ResourcePath path;
    bool isDelete = false;
    Map fields;
    std::optional<std::vector<FieldPath>> mask;
    std::vector<FieldTransform> transforms;
    Precondition precondition;

    static Write set(ResourcePath path, Map fields);
    // Set with merge: the mask is every leaf of the fields (an empty map counts as a leaf).
    static Write merge(ResourcePath path, Map fields);
    // Update: fails with "not-found" when the document does not exist.
    static Write update(ResourcePath path, Map fields, std::vector<FieldPath> mask);
    static Write remove(ResourcePath path);
};

// A document a transaction read: its version then, or none when it did not exist.
struct ReadVersion {
    ResourcePath path;
    std::optional<Timestamp> updateTime;
};

struct CommitRequest {
    std::vector<Write> writes;
    // The commit fails with "aborted" when any of these changed since it was read.
    std::vector<ReadVersion> reads;
    // Empty, or a key that makes the commit apply at most once: the store keeps it with the commit,
    // and a commit whose key it holds writes nothing and answers with the first one's commit time
    // (a client resending a commit whose answer it lost). A document id.
    std::string writeId = {};
    // The verified account that asked for the commit; empty for the service's own commits. Server
    // duties group and pace their entries by it.
    std::string writerUid = {};
};

inline constexpr std::size_t maxWritesPerCommit = 500;

struct WriteResult {
    // The document's version after the commit; none when the commit left it deleted.
    std::optional<Timestamp> updateTime;
    // The value each transform left, in order.
    std::vector<Value> transformResults;
};

// A document the commit changed: before and after (none where it did not exist).
struct DocumentChange {
    ResourcePath path;
    std::optional<Document> before;
    std::optional<Document> after;
};

struct CommitResult {
    Timestamp commitTime;
    std::vector<WriteResult> writeResults;
    // One entry per document whose stored state changed, in the order first written.
    std::vector<DocumentChange> changes;
    // The request's writerUid.
    std::string writerUid = {};
};

// Every leaf path of a map: what a merge writes.
std::vector<FieldPath> leafPaths(const Map& fields);

}  // namespace velmorant::store
