/*
 * Turns "assistanceRequests" documents into AssistanceRequest values, and gives those values a
 * text form and a hash. fromDoc reads every field through a FieldReader named after the record, so
 * a type error names where it came from. The nested location is read one coordinate at a time. The
 * hash is built to agree with the defaulted operator==, so equal requests always hash alike.
 */
#include "features/support/domain/assistance_request.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {
namespace {

// Any number as a real; none when missing or null.
std::optional<double> coordinate(const QVariantMap& location, const QString& key) {
    // A missing or null coordinate becomes none instead of a type error. Any other value must be a
    // number, read as a double; the reader's name adds ".location" to locate failures.
    if (FieldReader::isNull(location.value(key))) return std::nullopt;
    return FieldReader(location, QStringLiteral("AssistanceRequest.location")).number(key).toDouble();
}

}  // namespace

AssistanceRequest AssistanceRequest::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // An absent document reads as an empty map, so it goes through the same field rules.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("AssistanceRequest"));
    AssistanceRequest request;
    request.id = id;
    request.dealershipId = read.text(QStringLiteral("dealershipId"));
    request.vehicleId = read.text(QStringLiteral("vehicleId"));
    request.ownerUid = read.text(QStringLiteral("ownerUid"));
    // A missing or unknown word falls back to solicitada.
    request.status = assistanceStatusFromValue(read.optionalText(QStringLiteral("status")));
    // Without a location map, both coordinates stay none.
    if (const auto location = read.optionalMap(QStringLiteral("location"))) {
        request.latitude = coordinate(*location, QStringLiteral("lat"));
        request.longitude = coordinate(*location, QStringLiteral("lng"));
    }
    request.notes = read.optionalText(QStringLiteral("notes"));
    request.ownerName = read.optionalText(QStringLiteral("ownerName"));
    request.ownerPhone = read.optionalText(QStringLiteral("ownerPhone"));
    request.vehicleLabel = read.optionalText(QStringLiteral("vehicleLabel"));
    request.createdAt = read.optionalDateTime(QStringLiteral("createdAt"));
    return request;
}

QString AssistanceRequest::toString() const {
    const auto real = [](const std::optional<double>& value) {
        // Seventeen significant digits print any double so it reads back to the same value.
        return value ? std::optional(QString::number(*value, 'g', 17)) : std::nullopt;
    };
    return RecordText("AssistanceRequest")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("vehicleId", vehicleId)
        .field("ownerUid", ownerUid)
        .field("status", assistanceStatusValue(status))
        .field("latitude", real(latitude))
        .field("longitude", real(longitude))
        .field("notes", notes)
        .field("ownerName", ownerName)
        .field("ownerPhone", ownerPhone)
        .field("vehicleLabel", vehicleLabel)
        .field("createdAt", createdAt)
        .toString();
}

size_t qHash(const AssistanceRequest& r, size_t seed) {
    // A missing text hashes as a fixed sentinel, so none and an empty string feed different
    // inputs.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    // Whether a coordinate is there, then its value (0.0 and -0.0 compare equal, so hash them alike).
    const auto real = [](const std::optional<double>& value) {
        // Absent gives 0, and present gives its hash XOR 1. -0.0 is hashed as 0.0, because
        // operator== treats them as equal.
        return value ? qHash(*value == 0.0 ? 0.0 : *value) ^ 1u : 0u;
    };
    // The hash is folded in two stages; the second call takes the first call's result as its seed.
    // A missing createdAt hashes as a null QDateTime.
    seed = qHashMulti(seed, r.id, r.dealershipId, r.vehicleId, r.ownerUid, int(r.status), real(r.latitude),
                      real(r.longitude));
    return qHashMulti(seed, text(r.notes), text(r.ownerName), text(r.ownerPhone), text(r.vehicleLabel),
                      r.createdAt.value_or(QDateTime()));
}

}  // namespace velmorant
