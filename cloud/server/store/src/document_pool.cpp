/*
 * Hands out one shared copy per document path and version while any holder keeps it, and counts
 * the bytes of the live copies.
 */
#include "velmorant/store/document_pool.h"

namespace velmorant::store {

DocumentPool::DocumentPool() : state_(std::make_shared<State>()) {}

SharedDocument DocumentPool::share(const Document& document) {
    std::string path = document.path.toString();
    // Makes an empty entry for a new path; a different or expired version is replaced by a fresh
    // copy.
    Held& held = state_->byPath[path];
    if (held.updateTime == document.updateTime) {
        if (auto shared = held.document.lock()) return shared;
    }
    const std::size_t bytes = documentSize(document.path, document.fields);
    // The state outlives the pool while any of its documents is held.
    SharedDocument made(new Document(document), [state = state_, path, bytes](const Document* gone) {
        state->bytes -= bytes;
        // Erases the entry only when it still names this version and no copy is live, so a newer
        // version put in the meantime stays.
        if (const auto entry = state->byPath.find(path); entry != state->byPath.end() &&
                                                         entry->second.updateTime == gone->updateTime &&
                                                         entry->second.document.expired())
            state->byPath.erase(entry);
        delete gone;
    });
    held = {document.updateTime, made};
    state_->bytes += bytes;
    return made;
}

}  // namespace velmorant::store
