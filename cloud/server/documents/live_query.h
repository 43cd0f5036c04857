#pragma once
// One live query's result, shared by every target that listens to the same query: access is
// decided per target, but the result is the same whoever asks. Each commit is applied to it, and
// its changes encoded for the wire, once however many targets listen.

#include <velmorant/store/document_store.h>
#include <velmorant/store/query_view.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmorant::server {

// A snapshot's "changes" array and "readTime", encoded as JSON texts.
struct EncodedChanges {
    std::string changes;  // "[]" when the result did not change
    std::string readTime;
    bool empty = true;
};

EncodedChanges encodeChanges(const std::vector<store::ResultChange>& changes, store::Timestamp readTime);

class LiveQuery {
public:
    // `view` holds the stored result already.
    explicit LiveQuery(store::QueryView view) : view_(std::move(view)) {}

    const store::Query& query() const { return view_.query(); }
    const std::vector<store::SharedDocument>& documents() const { return view_.documents(); }
    // The stored size of the result's documents, as if this query held them alone.
    std::size_t resultBytes() const { return view_.resultBytes(); }

    // What commit number `commit` (its document changes) makes of the result. The first target
    // to ask applies the commit; the others get the same answer.
    const EncodedChanges& changesFor(std::uint64_t commit, const std::vector<store::DocumentChange>& changes,
                                     store::DocumentStore& store);

private:
    store::QueryView view_;
    std::uint64_t appliedCommit_ = 0;
    EncodedChanges applied_;
};

// The live queries targets share, found by query. Belongs to the I/O thread.
class LiveQueries {
public:
    // Where every live query's result keeps its documents, once per version.
    const std::shared_ptr<store::DocumentPool>& pool() const { return pool_; }

    // The shared live query of `fresh`'s query when one holds the same result, else `fresh` as a
    // new one shared from now on.
    std::shared_ptr<LiveQuery> join(store::QueryView fresh);

private:
    std::shared_ptr<store::DocumentPool> pool_ = std::make_shared<store::DocumentPool>();
    std::map<std::string, std::weak_ptr<LiveQuery>> byQuery_;  // by a digest of the query's text
    std::uint64_t joins_ = 0;
};

}  // namespace velmorant::server
