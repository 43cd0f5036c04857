#pragma once
// Live snapshots of the document store as streams: each listen opens its own listener and the
// subscription ends it. Failures are delivered unmapped, as the store client's `CloudFailure`
// (repository writes map theirs; a live query's error reads as the generic sentence).

#include "core/state/stream.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {

Stream<cloud::DocumentSnapshot> documentSnapshots(cloud::DocumentReference document);
Stream<cloud::QuerySnapshot> querySnapshots(cloud::Query query);

// A document's data on every change; none while it does not exist.
Stream<std::optional<QVariantMap>> documentData(cloud::DocumentReference document);

}  // namespace velmorant
