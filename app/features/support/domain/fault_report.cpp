/*
 * Turns "faultReports" documents into FaultReport values and gives them a text form and a hash.
 * fromDoc reads required texts, falls back for states and severities, and keeps only the text
 * entries of the photo list. The hash folds the same fields operator== compares, so equal reports
 * hash alike.
 */
#include "features/support/domain/fault_report.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

FaultReport FaultReport::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // An absent document is read as an empty map.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("FaultReport"));
    FaultReport report;
    report.id = id;
    report.dealershipId = read.text(QStringLiteral("dealershipId"));
    report.vehicleId = read.text(QStringLiteral("vehicleId"));
    report.ownerUid = read.text(QStringLiteral("ownerUid"));
    report.description = read.text(QStringLiteral("description"));
    // A missing or unknown status becomes nuevo, and a missing or unknown severity becomes medium.
    report.status = faultStatusFromValue(read.optionalText(QStringLiteral("status")));
    report.severity = faultSeverityFromValue(read.optionalText(QStringLiteral("severity")));
    report.ownerName = read.optionalText(QStringLiteral("ownerName"));
    report.vehicleLabel = read.optionalText(QStringLiteral("vehicleLabel"));
    report.resolution = read.optionalText(QStringLiteral("resolution"));
    // A missing photo list gives no photos. Entries that are not strings are skipped, and the rest
    // keep their stored order.
    for (const QVariant& entry : read.optionalList(QStringLiteral("photos")).value_or(QVariantList()))
        if (entry.typeId() == QMetaType::QString) report.photos << entry.toString();
    report.createdAt = read.optionalDateTime(QStringLiteral("createdAt"));
    return report;
}

QString FaultReport::toString() const {
    return RecordText("FaultReport")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("vehicleId", vehicleId)
        .field("ownerUid", ownerUid)
        .field("description", description)
        .field("status", faultStatusValue(status))
        .field("severity", faultSeverityValue(severity))
        .field("ownerName", ownerName)
        .field("vehicleLabel", vehicleLabel)
        .field("resolution", resolution)
        .field("photos", photos)
        .field("createdAt", createdAt)
        .toString();
}

size_t qHash(const FaultReport& r, size_t seed) {
    // Missing texts hash as a fixed sentinel, so none and an empty string differ.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    // The first stage covers the plain fields; the second, seeded with it, covers the optional
    // ones and the photo list. A missing createdAt hashes as a null QDateTime.
    seed =
        qHashMulti(seed, r.id, r.dealershipId, r.vehicleId, r.ownerUid, r.description, int(r.status), int(r.severity));
    return qHashMulti(seed, text(r.ownerName), text(r.vehicleLabel), text(r.resolution), r.photos,
                      r.createdAt.value_or(QDateTime()));
}

}  // namespace velmorant
