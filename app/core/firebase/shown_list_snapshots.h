#pragma once
// Lists a page shows: what this machine has cached of a query is all the client can show while the
// service cannot be reached, and a list never loaded here has nothing cached. An empty result from
// the cache says nothing of the list until the service has answered this listen: offline it reads
// as a failure to reach the service (NetworkException; the page offers a retry), online the
// service's answer follows. A list known to be empty reads as offline too, which is honest.
// Queries that only count (badges) or run in the background (desktop alerts) keep the plain
// querySnapshots: an offline error there would hide nothing and help nobody.

#include "core/state/stream.h"

#include "velmorant/cloud/store_client.h"

#include <functional>
#include <memory>

namespace velmorant {

// The rule on any snapshot stream: `listening` tells whether the service can be heard right now.
Stream<cloud::QuerySnapshot> unlessEmptyOffline(Stream<cloud::QuerySnapshot> snapshots,
                                                std::function<bool()> listening);

// The query's live snapshots with the rule, offline judged by the store's listen connection.
Stream<cloud::QuerySnapshot> shownListSnapshots(cloud::Query query, std::shared_ptr<cloud::StoreClient> store);

}  // namespace velmorant
