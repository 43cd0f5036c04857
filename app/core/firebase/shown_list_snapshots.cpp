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
    return unlessEmptyOffline(querySnapshots(std::move(query)), [store] { return store->isListening(); });
}

}  // namespace velmorant
