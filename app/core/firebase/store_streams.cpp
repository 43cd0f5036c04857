#include "core/firebase/store_streams.h"

namespace velmorant {
namespace {

// One listener per listen, tied to a context object the subscription deletes, so a late delivery
// after the subscription ended has nobody to reach. A failure goes on as the client's own: a page's
// error view shows it as a failed live query, not as a refused action.
template <typename Snapshot, typename Source>
Stream<Snapshot> snapshotsOf(Source source) {
    return Stream<Snapshot>(
        [source](typename Stream<Snapshot>::OnData onData, typename Stream<Snapshot>::OnError onError) {
            auto* context = new QObject();
            auto registration = std::make_shared<cloud::ListenerRegistration>(source.onSnapshot(
                context, [onData](const Snapshot& snapshot) { onData(snapshot); },
                [onError](const cloud::CloudFailure& failure) { onError(std::make_exception_ptr(failure)); }));
            return Subscription([context, registration] {
                registration->remove();
                delete context;
            });
        });
}

}  // namespace

Stream<cloud::DocumentSnapshot> documentSnapshots(cloud::DocumentReference document) {
    return snapshotsOf<cloud::DocumentSnapshot>(std::move(document));
}

Stream<cloud::QuerySnapshot> querySnapshots(cloud::Query query) {
    return snapshotsOf<cloud::QuerySnapshot>(std::move(query));
}

Stream<std::optional<QVariantMap>> documentData(cloud::DocumentReference document) {
    return documentSnapshots(std::move(document)).map([](const cloud::DocumentSnapshot& snapshot) {
        return snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt;
    });
}

}  // namespace velmorant
