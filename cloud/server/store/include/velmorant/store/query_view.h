#pragma once
#include "velmorant/store/document_pool.h"
#include "velmorant/store/query.h"
#include "velmorant/store/write.h"

#include <memory>
#include <vector>

namespace velmorant::store {

enum class ChangeType { added, modified, removed };

// One change of a live result. Applied in order to the previous result, each change turns it
// into the next: a removal takes the document out at oldIndex; an addition puts it in at
// newIndex; a modification takes it out at oldIndex and puts the new version in at newIndex.
// -1 stands for "none".
struct ResultChange {
    ChangeType type;
    Document document;
    int oldIndex = -1;
    int newIndex = -1;
};

struct ViewSnapshot {
    std::vector<SharedDocument> documents;
    std::vector<ResultChange> changes;
};

// The changes that turn one ordered result into another: removals first (in the old order),
// then additions, then modifications (in the new order). A document counts as modified when
// its fields or its version differ.
std::vector<ResultChange> diffResults(const ResultOrder& order, const std::vector<Document>& before,
                                      const std::vector<Document>& after);
std::vector<ResultChange> diffResults(const ResultOrder& order, const std::vector<SharedDocument>& before,
                                      const std::vector<SharedDocument>& after);

// The current result of one live query, kept up to date from committed changes. Its documents
// come from `pool`, so views of the same documents hold them once (none: a pool of its own).
class QueryView {
public:
    explicit QueryView(Query query, std::shared_ptr<DocumentPool> pool = nullptr);

    const Query& query() const { return query_; }
    const std::vector<SharedDocument>& documents() const { return documents_; }
    // The stored size (documentSize) of the result's documents, counted as if held alone.
    std::size_t resultBytes() const { return resultBytes_; }

    // Takes a freshly run result (the first one, or after needsRequery) and gives its changes.
    ViewSnapshot reset(std::vector<Document> documents);

    struct Update {
        // The view cannot tell its new result alone: a document left a full limited result, or
        // moved past its end, so what follows the end is unknown. Run the query and reset.
        bool needsRequery = false;
        // The new result and its changes (empty when the commit did not touch this result).
        ViewSnapshot snapshot;
    };
    // Applies one commit's document changes. Leaves the view as it was when needsRequery.
    Update apply(const std::vector<DocumentChange>& changes);

private:
    ViewSnapshot hold(std::vector<SharedDocument> documents);

    Query query_;
    ResultOrder order_;
    std::shared_ptr<DocumentPool> pool_;
    std::vector<SharedDocument> documents_;
    std::size_t resultBytes_ = 0;
};

}  // namespace velmorant::store
