#pragma once
#include "features/support/domain/support_statuses.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// An owner's request for towing or roadside help at a position (a document of
// "assistanceRequests"). Read by the staff inbox only; never written back.
struct AssistanceRequest {
    QString id;
    QString dealershipId;
    QString vehicleId;
    QString ownerUid;
    AssistanceStatus status = AssistanceStatus::solicitada;
    std::optional<double> latitude;   // "location"."lat"
    std::optional<double> longitude;  // "location"."lng"
    std::optional<QString> notes;
    std::optional<QString> ownerName;
    std::optional<QString> ownerPhone;
    std::optional<QString> vehicleLabel;
    std::optional<QDateTime> createdAt;

    // Reads a document (none: an empty map). A value of the wrong kind, a "location" that is not a
    // map or a coordinate that is not a number throws DocumentTypeError; an integer coordinate
    // reads as a real.
    static AssistanceRequest fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    QString toString() const;
    bool operator==(const AssistanceRequest&) const = default;
};

size_t qHash(const AssistanceRequest& request, size_t seed = 0);

}  // namespace velmorant
