/*
 * Chooses between a placeholder line and detail lines for a vehicle page's next service and
 * warranty. The next-service details come from ownerNextServiceLines.
 */
#include "features/vehicles/presentation/widgets/vehicle_service_lines.h"

#include "core/utils/formatters.h"
#include "features/vehicles/presentation/widgets/owner_next_service_lines.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

QStringList staffNextServiceRows(const AppLocalizations& texts, const std::optional<NextService>& next,
                                 const QString& localeName) {
    if (!next || (!next->dueKm && !next->dueDate)) return {texts.vehicleFileNoPlan()};
    return ownerNextServiceLines(texts, next, localeName);
}

QStringList ownerNextServiceRows(const AppLocalizations& texts, const std::optional<NextService>& next,
                                 const QString& localeName) {
    // This check tests the same fields the lines read, so a record that passes always yields at
    // least one line.
    if (!next || (!next->kmRemaining && !next->dueDate)) return {texts.vehicleFileNoPlan()};
    return ownerNextServiceLines(texts, next, localeName);
}

QStringList warrantyRows(const AppLocalizations& texts, const std::optional<VehicleWarranty>& warranty,
                         const QString& localeName, bool withNotes) {
    if (!warranty || !warranty->hasTerms()) return {texts.vehicleFileNoWarranty()};
    QStringList rows;
    if (warranty->endDate)
        rows << texts.vehicleFileWarrantyUntil(Formatters::dateMedium(*warranty->endDate, localeName));
    // The mileage limit shows as a bare formatted distance with no words before it.
    if (warranty->kmLimit) rows << Formatters::km(*warranty->kmLimit, localeName);
    // Notes can only appear after the terms check has passed, so they never show beside the
    // placeholder.
    if (withNotes && warranty->notes) rows << *warranty->notes;
    return rows;
}

}  // namespace velmorant
