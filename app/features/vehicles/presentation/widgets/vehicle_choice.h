#pragma once
#include "features/vehicles/domain/vehicle.h"

#include <QVariant>
#include <optional>

namespace velmorant {

// The vehicle of a staff form (booking, service order): either fixed by the page that opened the
// form, or picked in the vehicle sheet. Once a vehicle is chosen it never goes back to none.
class VehicleChoice {
public:
    // A Vehicle handed over as a navigation extra or a sheet's result; none for anything else.
    static std::optional<Vehicle> vehicleOf(const QVariant& value);

    // The route's vehicle, fixed for the form's life. Anything but a Vehicle leaves the form open to
    // a pick.
    void setFixed(const QVariant& value);
    // The sheet closed with this vehicle; answers whether it became the chosen one (never over a
    // fixed vehicle).
    bool pick(const QVariant& value);

    QVariant fixedValue() const { return fixed_ ? QVariant::fromValue(*fixed_) : QVariant(); }
    const std::optional<Vehicle>& chosen() const { return chosen_; }
    bool hasVehicle() const { return chosen_.has_value(); }
    bool canEdit() const { return !fixed_ && chosen_; }
    QString plate() const { return chosen_ ? chosen_->plate : QString(); }
    QString name() const { return chosen_ ? chosen_->displayName() : QString(); }

private:
    std::optional<Vehicle> fixed_;
    std::optional<Vehicle> chosen_;
};

}  // namespace velmorant
