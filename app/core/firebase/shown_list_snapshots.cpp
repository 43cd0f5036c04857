#include "core/firebase/shown_list_snapshots.h"

#include "core/errors/app_exception.h"
#include "core/firebase/store_streams.h"

namespace velmorant {

Stream<cloud::QuerySnapshot> unlessEmptyOffline(Stream<cloud::QuerySnapshot> snapshots,
                                                std::function<bool()> listening) {
    using Snapshots = Stream<cloud::QuerySnapshot>;
    return Snapshots([snapshots, listening](Snapshots::OnData onData, Snapshots::OnError onError) {
        auto answered = std::make_shared<bool>(false);
        return snapshots.listen(
            [onData, onError, answered, listening](cloud::QuerySnapshot snapshot) {
                *answered = *answered || !snapshot.metadata.fromCache;
                if (!*answered && snapshot.documents.isEmpty() && !listening())
                    onError(std::make_exception_ptr(NetworkException()));
                else
                    onData(std::move(snapshot));
            },
            onError);
    });
}

Stream<cloud::QuerySnapshot> shownListSnapshots(cloud::Query query, std::shared_ptr<cloud::StoreClient> store) {
    // The store keeps its listeners' callbacks, so they hold it weakly: a strong hold would keep the
    // store alive through its own listener, and end it inside its own socket's signal once the last
    // answer released that listener. A store already ended has no connection to hear anything on.
    std::weak_ptr<cloud::StoreClient> weak = store;
    return unlessEmptyOffline(querySnapshots(std::move(query)), [weak] {
        const auto listened = weak.lock();
        return listened && listened->isListening();
    });
}

}  // namespace velmorant
