/*
 * Keeps a form's vehicle. A fixed vehicle from the route is also the chosen one and blocks picks;
 * otherwise a pick from the sheet replaces the choice.
 */
#include "features/vehicles/presentation/widgets/vehicle_choice.h"

namespace velmorant {

std::optional<Vehicle> VehicleChoice::vehicleOf(const QVariant& value) {
    // The type must match exactly, so an invalid QVariant or one holding any other type gives none
    // rather than a converted value.
    if (value.metaType() != QMetaType::fromType<Vehicle>()) return std::nullopt;
    return value.value<Vehicle>();
}

void VehicleChoice::setFixed(const QVariant& value) {
    fixed_ = vehicleOf(value);
    // A non-Vehicle value clears `fixed_` but leaves any earlier choice in place.
    if (fixed_) chosen_ = fixed_;
}

bool VehicleChoice::pick(const QVariant& value) {
    if (fixed_) return false;
    std::optional<Vehicle> vehicle = vehicleOf(value);
    if (!vehicle) return false;
    chosen_ = std::move(vehicle);
    return true;
}

}  // namespace velmorant
