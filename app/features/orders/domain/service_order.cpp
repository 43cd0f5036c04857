/*
 * Builds a ServiceOrder from a stored document, reading each field through FieldReader and the
 * nested estimate through OrderEstimate::fromMap. It also gives the order its folio text, debug
 * text and hash. The stored words for the status and the quote answer go through the order_status
 * mappings, so an unknown word falls back to a default instead of failing.
 */
#include "features/orders/domain/service_order.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>
#include <limits>

namespace velmorant {
namespace {

// Keeps only the entries that are strings, in their order; an absent list, or one with no strings,
// gives an empty list.
QStringList textEntries(const std::optional<QVariantList>& list) {
    QStringList texts;
    for (const QVariant& entry : list.value_or(QVariantList()))
        if (entry.typeId() == QMetaType::QString) texts << entry.toString();
    return texts;
}

}  // namespace

ServiceOrder ServiceOrder::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // Absent data reads as an empty map, so the order keeps its id and each field's default or
    // absence.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("ServiceOrder"));
    ServiceOrder order;
    order.id = id;
    order.dealershipId = read.text(QStringLiteral("dealershipId"));
    order.vehicleId = read.text(QStringLiteral("vehicleId"));
    order.status = orderStatusFromValue(read.optionalText(QStringLiteral("status")));
    // A missing estimate map falls back as a whole to OrderEstimate's defaults instead of failing.
    order.estimate = OrderEstimate::fromMap(read.optionalMap(QStringLiteral("estimate")));
    order.number = read.optionalInteger(QStringLiteral("number"));
    order.ownerUid = read.optionalText(QStringLiteral("ownerUid"));
    order.ownerName = read.optionalText(QStringLiteral("ownerName"));
    order.vehicleLabel = read.optionalText(QStringLiteral("vehicleLabel"));
    order.advisorUid = read.optionalText(QStringLiteral("advisorUid"));
    order.mechanicUid = read.optionalText(QStringLiteral("mechanicUid"));
    order.complaint = read.optionalText(QStringLiteral("complaint"));
    order.diagnosis = read.optionalText(QStringLiteral("diagnosis"));
    order.kmIn = read.optionalInteger(QStringLiteral("kmIn"));
    order.kmOut = read.optionalInteger(QStringLiteral("kmOut"));
    order.chatId = read.optionalText(QStringLiteral("chatId"));
    // The quote answer is nested under "approval". Without that map the status stays pending, and
    // inside the map an unknown or missing word also yields pending.
    if (const auto approval = read.optionalMap(QStringLiteral("approval"))) {
        const FieldReader readApproval(*approval, QStringLiteral("ServiceOrder.approval"));
        order.approvalStatus = approvalStatusFromValue(readApproval.optionalText(QStringLiteral("status")));
    }
    // Unlike the optional fields, a missing paid total still yields a Number, which is the
    // reader's default.
    order.paidTotal = read.number(QStringLiteral("paidTotal"));
    order.photosBefore = textEntries(read.optionalList(QStringLiteral("photosBefore")));
    order.photosAfter = textEntries(read.optionalList(QStringLiteral("photosAfter")));
    order.promisedAt = read.optionalDateTime(QStringLiteral("promisedAt"));
    order.deliveredAt = read.optionalDateTime(QStringLiteral("deliveredAt"));
    order.createdAt = read.optionalDateTime(QStringLiteral("createdAt"));
    order.updatedAt = read.optionalDateTime(QStringLiteral("updatedAt"));
    return order;
}

// For number 42 the folio is "#42"; an absent number gives the dash.
QString ServiceOrder::folio() const { return number ? u'#' + QString::number(*number) : QStringLiteral("\u2014"); }

QString ServiceOrder::toString() const {
    return RecordText("ServiceOrder")
        .field("id", id)
        .field("dealershipId", dealershipId)
        .field("vehicleId", vehicleId)
        .field("status", orderStatusValue(status))
        .field("estimate", estimate.toString())
        .field("number", number)
        .field("ownerUid", ownerUid)
        .field("ownerName", ownerName)
        .field("vehicleLabel", vehicleLabel)
        .field("advisorUid", advisorUid)
        .field("mechanicUid", mechanicUid)
        .field("complaint", complaint)
        .field("diagnosis", diagnosis)
        .field("kmIn", kmIn)
        .field("kmOut", kmOut)
        .field("chatId", chatId)
        .field("approvalStatus", approvalStatusValue(approvalStatus))
        .field("paidTotal", paidTotal)
        .field("photosBefore", photosBefore)
        .field("photosAfter", photosAfter)
        .field("promisedAt", promisedAt)
        .field("deliveredAt", deliveredAt)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .toString();
}

// Absent optionals are folded to fixed values before hashing. Texts become a non-empty marker, so
// missing and empty text hash differently. Integers become the smallest qint64, a value an
// actually stored minimum shares, which operator== still tells apart. Times become a null
// QDateTime.
size_t qHash(const ServiceOrder& o, size_t seed) {
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    const auto whole = [](const std::optional<qint64>& value) {
        return value ? *value : std::numeric_limits<qint64>::min();
    };
    const auto time = [](const std::optional<QDateTime>& value) { return value.value_or(QDateTime()); };
    // Each qHashMulti call takes the previous seed, so the three calls together cover every field
    // that operator== compares.
    seed =
        qHashMulti(seed, o.id, o.dealershipId, o.vehicleId, int(o.status), o.estimate, whole(o.number),
                   text(o.ownerUid), text(o.ownerName), text(o.vehicleLabel), text(o.advisorUid), text(o.mechanicUid));
    seed = qHashMulti(seed, text(o.complaint), text(o.diagnosis), whole(o.kmIn), whole(o.kmOut), text(o.chatId),
                      int(o.approvalStatus), o.paidTotal, o.photosBefore, o.photosAfter);
    return qHashMulti(seed, time(o.promisedAt), time(o.deliveredAt), time(o.createdAt), time(o.updatedAt));
}

}  // namespace velmorant
