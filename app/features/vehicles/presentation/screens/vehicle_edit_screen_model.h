#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/domain/vehicle.h"

#include <QVariant>
#include <optional>

namespace velmorant {

// The edit page opened without a vehicle handed over: loads the vehicle of `vehicleId`, which is
// none while its document does not exist.
class VehicleEditScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    Q_PROPERTY(QVariant vehicle READ vehicle NOTIFY changed)
    Q_PROPERTY(bool missing READ missing NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    QVariant vehicle() const { return vehicle_ ? QVariant::fromValue(*vehicle_) : QVariant(); }
    bool missing() const { return missing_; }

protected:
    void update(Ref& ref) override;

private:
    QString vehicleId_;
    std::optional<Vehicle> vehicle_;
    bool missing_ = false;
};

}  // namespace velmorant
