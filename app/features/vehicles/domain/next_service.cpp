/*
 * Reads, prints and hashes a vehicle's next-service record. Its whole-number fields go through
 * optionalWholeNumber, so a stored real that is not finite fails the read instead of becoming a
 * mileage.
 */
#include "features/vehicles/domain/next_service.h"

#include "core/utils/record_text.h"
#include "core/utils/text_form.h"
#include "features/vehicles/domain/record_hash.h"
#include "features/vehicles/domain/whole_number.h"

namespace velmorant {

std::optional<NextService> NextService::fromMap(const std::optional<QVariantMap>& map) {
    if (!map) return std::nullopt;
    const FieldReader read(*map, QStringLiteral("NextService"));
    // The label starts unset and is filled only when a "label" map is present, so a missing label
    // stays none rather than becoming an empty map.
    NextService next{optionalWholeNumber(read, "dueKm"), read.optionalDateTime("dueDate"),
                     optionalWholeNumber(read, "kmRemaining"), std::nullopt};
    if (const auto label = read.optionalMap("label")) next.label = textMap(*label);
    return next;
}

QString NextService::toString() const {
    std::optional<QString> labelText;
    if (label) {
        QStringList entries;
        // QMap iterates in key order, so a label {es: Aceite, en: Oil} prints as {en: Oil, es:
        // Aceite} whatever order it was stored in.
        for (auto it = label->cbegin(); it != label->cend(); ++it)
            entries << it.key() + QStringLiteral(": ") + it.value();
        labelText = u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    return RecordText("NextService")
        .field("dueKm", optionalNumberText(dueKm))
        .field("dueDate", dueDate)
        .field("kmRemaining", optionalNumberText(kmRemaining))
        .field("label", labelText)
        .toString();
}

size_t qHash(const NextService& n, size_t seed) {
    return qHashMulti(seed, optionalHash(n.dueKm), optionalHash(n.dueDate), optionalHash(n.kmRemaining),
                      optionalHash(n.label));
}

}  // namespace velmorant
