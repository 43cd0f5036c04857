#pragma once
#include "core/widgets/routed_screen_model.h"
#include "features/dealership/domain/dealership.h"
#include "features/vehicles/domain/vehicle.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmorant {

class AppLocalizations;

// The owner's page of one of their vehicles: the mileage with "Report mileage", the fault and
// towing buttons as the vehicle's dealership has switched them on, next service, warranty and data.
class OwnerVehicleScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    Q_PROPERTY(qint64 currentKm READ currentKm NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(QString mileageText READ mileageText NOTIFY changed)
    Q_PROPERTY(bool showFaultReport READ showFaultReport NOTIFY changed)
    Q_PROPERTY(bool showTowing READ showTowing NOTIFY changed)
    Q_PROPERTY(QStringList nextServiceRows READ nextServiceRows NOTIFY changed)
    Q_PROPERTY(QStringList warrantyRows READ warrantyRows NOTIFY changed)
    // The "Vehicle" card: "Serial (VIN): …", "Vehicle type: …", then year and colour when set.
    Q_PROPERTY(QStringList dataLines READ dataLines NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    struct OptionalActions {
        bool faultReport = false;
        bool towing = false;
        bool operator==(const OptionalActions&) const = default;
    };
    // The buttons a dealership's switches give; none until its document has arrived.
    static OptionalActions optionalActionsFor(const std::optional<Dealership>& dealership);
    static QStringList dataLinesFor(const AppLocalizations& texts, const Vehicle& vehicle);

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    QString title() const;
    bool missing() const { return missing_; }
    qint64 currentKm() const { return vehicle_ ? vehicle_->currentKm : 0; }
    QString displayName() const { return vehicle_ ? vehicle_->displayName() : QString(); }
    QString typeIcon() const;
    QString mileageText() const;
    bool showFaultReport() const { return actions_.faultReport; }
    bool showTowing() const { return actions_.towing; }
    QStringList nextServiceRows() const;
    QStringList warrantyRows() const;
    QStringList dataLines() const;

    Q_INVOKABLE void reportFault();
    Q_INVOKABLE void requestTowing();

protected:
    void update(Ref& ref) override;

private:
    QString vehicleId_;
    std::optional<Vehicle> vehicle_;
    bool missing_ = false;
    OptionalActions actions_;
};

}  // namespace velmorant
