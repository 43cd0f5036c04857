#pragma once
#include "features/vehicles/domain/link_request_status.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// An owner's request to have a vehicle linked to them by a dealership (a document of
// "vehicleLinkRequests"). Written once by the owner; only the server moves it out of "pending".
struct VehicleLinkRequest {
    QString id;
    QString dealershipId;
    QString ownerUid;
    QString plate;  // normalised when written
    LinkRequestStatus status = LinkRequestStatus::pending;
    std::optional<QString> ownerName;
    std::optional<QString> ownerPhone;
    std::optional<QString> vin;
    std::optional<QString> vehicleId;
    std::optional<QString> dealershipName;
    std::optional<QDateTime> createdAt;

    // None as data reads as an empty document. Throws DocumentTypeError for a value of the wrong kind.
    static VehicleLinkRequest fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    QString toString() const;
    bool operator==(const VehicleLinkRequest&) const = default;
};

size_t qHash(const VehicleLinkRequest& request, size_t seed = 0);

}  // namespace velmorant
