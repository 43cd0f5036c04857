/*
 * Loads the vehicle of the set id by watching its provider: once a value arrives, an existing
 * document fills vehicle and a nonexistent one sets missing, while until then both stay empty.
 */
#include "features/vehicles/presentation/screens/vehicle_edit_screen_model.h"

#include "features/vehicles/data/vehicle_providers.h"

namespace velmorant {

void VehicleEditScreenModel::setVehicleId(const QString& id) {
    // An unchanged id requests no reload.
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

void VehicleEditScreenModel::update(Ref& ref) {
    if (vehicleId_.isEmpty()) return;
    const auto value = watchContent(ref, vehicleProvider(vehicleId_));
    const auto* loaded = value.valueOrNull();
    // A null pointer means no value has arrived yet, so both the vehicle and missing are cleared.
    vehicle_ = loaded ? *loaded : std::nullopt;
    missing_ = loaded && !loaded->has_value();
}

}  // namespace velmorant
