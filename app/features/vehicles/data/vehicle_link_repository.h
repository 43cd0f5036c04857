#pragma once
// Owners' link requests ("vehicleLinkRequests"): the owner files one; the server answers it.
// Writes fail with the AppException that mapFailure makes of the store's failure.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/vehicles/domain/vehicle_link_request.h"

#include <QList>
#include <memory>

namespace velmorant {

namespace cloud {
class StoreClient;
}

class VehicleLinkRepository {
public:
    // The most pending requests a dealership lists (the newest first).
    static constexpr qint64 pendingListLimit = 50;

    explicit VehicleLinkRepository(std::shared_ptr<cloud::StoreClient> store);

    // Writes a new "pending" request with the plate normalised and answers its id once committed.
    Task<QString> createRequest(QString dealershipId, QString dealershipName, QString ownerName,
                                std::optional<QString> ownerPhone, QString ownerUid, QString plate) const;
    // The dealership's pending requests, newest first, at most pendingListLimit.
    Stream<QList<VehicleLinkRequest>> watchPending(const QString& dealershipId) const;
    // The owner's pending requests, in no particular order.
    Stream<QList<VehicleLinkRequest>> watchMine(const QString& ownerUid) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace velmorant
