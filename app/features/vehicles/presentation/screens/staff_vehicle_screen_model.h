#pragma once
#include "core/widgets/routed_screen_model.h"
#include "features/dealership/domain/maintenance_plan.h"
#include "features/vehicles/domain/vehicle.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace velmorant {

class AppLocalizations;

// The staff file of one vehicle: header, mileage, next service with the plan selector, customer,
// warranty and data. Editors (admin, asesor, recepcion) also edit the vehicle, update its mileage,
// choose its plan and open a service order; mechanics and tow drivers see the same file read-only.
class StaffVehicleScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    // The plate whenever a vehicle value is known (also while reloading or after a failed reload),
    // else "Vehicles".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    Q_PROPERTY(bool editor READ editor NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(QVariant vehicle READ vehicleValue NOTIFY changed)
    Q_PROPERTY(qint64 currentKm READ currentKm NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(QString linkStatus READ linkStatus NOTIFY changed)
    Q_PROPERTY(QString linkStatusText READ linkStatusText NOTIFY changed)
    Q_PROPERTY(QString mileageText READ mileageText NOTIFY changed)
    Q_PROPERTY(QString mileageDateText READ mileageDateText NOTIFY changed)
    Q_PROPERTY(QString lastServiceText READ lastServiceText NOTIFY changed)
    // "No plan", then the dealership's plans by name.
    Q_PROPERTY(QStringList planChoices READ planChoices NOTIFY changed)
    Q_PROPERTY(int planIndex READ planIndex NOTIFY changed)
    Q_PROPERTY(QStringList nextServiceRows READ nextServiceRows NOTIFY changed)
    Q_PROPERTY(QString customerText READ customerText NOTIFY changed)
    Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY changed)
    Q_PROPERTY(QStringList warrantyRows READ warrantyRows NOTIFY changed)
    // The "Vehicle" section: {"label", "value"} per row.
    Q_PROPERTY(QVariantList dataRows READ dataRows NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    // The entry of the plan selector that shows `planId`: 0 ("No plan") unless a listed plan has it.
    static int planIndexFor(const QList<MaintenancePlan>& plans, const std::optional<QString>& planId);
    // The label-and-value rows of the "Vehicle" section.
    static QVariantList dataRowsFor(const AppLocalizations& texts, const Vehicle& vehicle, const QString& localeName);

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    QString title() const;
    bool missing() const { return missing_; }
    bool editor() const { return editor_; }
    bool canEdit() const { return editor_ && vehicle_.has_value(); }
    QVariant vehicleValue() const { return vehicle_ ? QVariant::fromValue(*vehicle_) : QVariant(); }
    qint64 currentKm() const { return vehicle_ ? vehicle_->currentKm : 0; }
    QString displayName() const { return vehicle_ ? vehicle_->displayName() : QString(); }
    QString typeIcon() const;
    QString linkStatus() const { return vehicle_ ? vehicle_->linkStatusValue() : QString(); }
    QString linkStatusText() const;
    QString mileageText() const;
    QString mileageDateText() const;
    QString lastServiceText() const;
    QStringList planChoices() const;
    int planIndex() const;
    QStringList nextServiceRows() const;
    QString customerText() const;
    QString customerPhone() const;
    QStringList warrantyRows() const;
    QVariantList dataRows() const;

    // Pushes the edit form with the vehicle handed over.
    Q_INVOKABLE void edit();
    // Pushes the order form with the vehicle handed over.
    Q_INVOKABLE void openOrder();
    // An entry of the plan selector: assigns that plan (none for "No plan") unless it is shown already.
    Q_INVOKABLE void choosePlan(int index);

protected:
    void update(Ref& ref) override;

private:
    Task<> assign(std::optional<QString> planId, QString vehicleId);

    QString vehicleId_;
    std::optional<Vehicle> vehicle_;
    bool missing_ = false;
    bool editor_ = false;
    QList<MaintenancePlan> plans_;
    // The entry chosen while its assignment is on its way; the selector shows it meanwhile.
    std::optional<std::optional<QString>> choosing_;
};

}  // namespace velmorant
