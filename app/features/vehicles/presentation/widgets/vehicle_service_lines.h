#pragma once
#include "features/vehicles/domain/next_service.h"
#include "features/vehicles/domain/vehicle_warranty.h"

#include <QStringList>
#include <optional>

namespace velmorant {

class AppLocalizations;

// The lines a vehicle page shows for its next service and warranty, in the language of `texts`
// (`localeName` formats the numbers and dates).

// Both pages show the owner home's lines (`ownerNextServiceLines`: the distance left, then the due
// date); they differ in when "No maintenance plan assigned" stands in their place.

// The staff file: "No maintenance plan assigned" unless a due distance or a due date is set, else
// the lines — none at all for a record that has only a due distance.
QStringList staffNextServiceRows(const AppLocalizations& texts, const std::optional<NextService>& next,
                                 const QString& localeName);
// The owner's page: "No maintenance plan assigned" unless the distance left or a due date is set.
QStringList ownerNextServiceRows(const AppLocalizations& texts, const std::optional<NextService>& next,
                                 const QString& localeName);

// "No warranty on file" without a start, an end or a mileage limit (notes alone count as none);
// else "Warranty until " and the end when set, the mileage limit when set and, with `withNotes`,
// the notes when set.
QStringList warrantyRows(const AppLocalizations& texts, const std::optional<VehicleWarranty>& warranty,
                         const QString& localeName, bool withNotes);

}  // namespace velmorant
