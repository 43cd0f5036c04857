#pragma once
// Documents held by live query results, kept once per version however many results hold them:
// a hundred views of the same orders, differing only in their limit, hold one copy of each.

#include "velmorant/store/document.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace velmorant::store {

using SharedDocument = std::shared_ptr<const Document>;

// Belongs to one thread, like the views that use it; its documents may outlive it.
class DocumentPool {
public:
    DocumentPool();

    // The held copy of this version of the document (by path and updateTime, its version), or a
    // new one held from now on; a version leaves the pool when its last holder lets it go.
    SharedDocument share(const Document& document);

    // The stored size (documentSize) of every version held.
    std::size_t heldBytes() const { return state_->bytes; }

private:
    struct Held {
        Timestamp updateTime;
        std::weak_ptr<const Document> document;
    };
    struct State {
        std::unordered_map<std::string, Held> byPath;
        std::size_t bytes = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace velmorant::store
