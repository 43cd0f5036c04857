#pragma once
#include "core/platform/location_service.h"
#include "core/widgets/routed_screen_model.h"
#include "features/vehicles/domain/vehicle.h"

#include <optional>

namespace velmorant {

// The owner's towing request: offered only when the vehicle's workshop has towing switched on. The
// device position is looked up when the page opens and on each refresh; a lookup that finds none,
// fails or times out ends "locating" without a position, and "Request towing" waits for one.
class RequestAssistanceScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate NOTIFY changed)
    Q_PROPERTY(QString vehicleName READ vehicleName NOTIFY changed)
    Q_PROPERTY(bool towingOffered READ towingOffered NOTIFY changed)
    Q_PROPERTY(bool locating READ locating NOTIFY changed)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
    Q_PROPERTY(QString locationText READ locationText NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    bool hasVehicle() const { return vehicle_.has_value(); }
    QString vehiclePlate() const { return vehicle_ ? vehicle_->plate : QString(); }
    QString vehicleName() const { return vehicle_ ? vehicle_->displayName() : QString(); }
    bool towingOffered() const { return towingOffered_; }
    bool locating() const { return locating_; }
    bool hasPosition() const { return position_.has_value(); }
    QString locationText() const;
    bool canSubmit() const { return !busy_ && position_.has_value(); }
    bool busy() const { return busy_; }

    // Looks the position up again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void submit(const QString& notes);

    void componentComplete() override;
    // The current lookup, for callers that wait for it.
    Task<> locate();

protected:
    void update(Ref& ref) override;

private:
    Task<> submitNow(QString notes, Vehicle vehicle, double latitude, double longitude);

    QString vehicleId_;
    std::optional<Vehicle> vehicle_;
    bool towingOffered_ = false;
    bool locating_ = true;
    std::optional<DevicePosition> position_;
    int lookup_ = 0;  // the latest lookup's number: only it may set the position
    bool busy_ = false;
};

}  // namespace velmorant
