#pragma once
#include "core/state/action_controller.h"
#include "features/vehicles/data/vehicle_form_values.h"
#include "features/vehicles/domain/odometer_source.h"

#include <QString>
#include <optional>

namespace velmorant {

// Every vehicle write of the app: registering a vehicle, saving the edit form and recording a
// mileage reading. One state for every vehicle screen: idle, loading, or the last action's error.
class VehicleFormController final : public ActionController {
public:
    // Registers the vehicle for the staff session's dealership; the new id, or none on failure.
    // Outside a staff session: PermissionDeniedException at once, nothing written.
    Task<std::optional<QString>> create(NewVehicle vehicle);
    // Saves the edit form over the vehicle's stored values.
    Task<bool> saveChanges(QString vehicleId, VehicleFormValues values);
    // Adds a mileage log as the signed-in user, logged by `source`. Nobody signed in:
    // PermissionDeniedException at once, nothing written.
    Task<bool> recordOdometer(qint64 km, QString vehicleId, OdometerSource source = OdometerSource::staff);
};

extern const NotifierProvider<VehicleFormController> vehicleFormControllerProvider;

}  // namespace velmorant
