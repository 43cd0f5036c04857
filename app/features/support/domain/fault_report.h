#pragma once
#include "features/support/domain/support_statuses.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// An owner's report of a fault of their vehicle, with photos (a document of "faultReports"). Read
// by the staff inbox only; never written back.
struct FaultReport {
    QString id;
    QString dealershipId;
    QString vehicleId;
    QString ownerUid;
    QString description;
    FaultStatus status = FaultStatus::nuevo;
    FaultSeverity severity = FaultSeverity::medium;
    std::optional<QString> ownerName;
    std::optional<QString> vehicleLabel;
    std::optional<QString> resolution;
    QStringList photos;  // download addresses, in their stored order
    std::optional<QDateTime> createdAt;

    // Reads a document (none: an empty map). A value of the wrong kind, or a "photos" that is not a
    // list, throws DocumentTypeError; non-text entries of the photo list are dropped.
    static FaultReport fromDoc(const QString& id, const std::optional<QVariantMap>& data);

    QString toString() const;
    bool operator==(const FaultReport&) const = default;
};

size_t qHash(const FaultReport& report, size_t seed = 0);

}  // namespace velmorant
