#pragma once
#include "features/vehicles/domain/vehicle.h"

#include <QList>

namespace velmorant {

// The search of the staff customers list and of every vehicle picker: the vehicles whose plate,
// VIN, make, model, owner name and owner phone, joined by blanks, contain the trimmed query
// ignoring case, in their given order. A blank query gives the very list it was given.
QList<Vehicle> filterVehicles(const QList<Vehicle>& vehicles, const QString& query);

}  // namespace velmorant
