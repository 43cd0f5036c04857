/*
 * Splits a label at its last space after trimming: "Blue Sedan ABC123" gives name "Blue Sedan" and
 * plate "ABC123".
 */
#include "features/vehicles/presentation/widgets/vehicle_label_parts.h"

namespace velmorant {

VehicleLabelParts VehicleLabelParts::of(const QString& label) {
    const QString trimmed = label.trimmed();
    const qsizetype space = trimmed.lastIndexOf(QChar(u' '));
    if (space < 0) return {QString(), trimmed};
    return {trimmed.left(space).trimmed(), trimmed.mid(space + 1)};
}

}  // namespace velmorant
