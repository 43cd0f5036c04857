#pragma once
#include "core/photos/photo_source_sheet.h"
#include "core/widgets/routed_screen_model.h"
#include "features/support/domain/support_statuses.h"
#include "features/vehicles/domain/vehicle.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace velmorant {

// The owner's fault form of one vehicle: a description (required), a severity (medium at first)
// and photos, picked one at a time and removable until sent. A failed send keeps all three.
// The photo row takes no picks or removals while the support controller works.
class ReportFaultScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate NOTIFY changed)
    Q_PROPERTY(QString vehicleName READ vehicleName NOTIFY changed)
    // {word, label} per severity, low to high.
    Q_PROPERTY(QVariantList severityChoices READ severityChoices NOTIFY changed)
    Q_PROPERTY(QString severity READ severity NOTIFY changed)
    // The attached photos as image addresses the page can draw, in order.
    Q_PROPERTY(QStringList photoSources READ photoSources NOTIFY changed)
    Q_PROPERTY(bool photoRowEnabled READ photoRowEnabled NOTIFY changed)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(velmorant::PhotoSourceSheetHost* sourceSheet READ sourceSheet CONSTANT)

public:
    explicit ReportFaultScreenModel(QObject* parent = nullptr);

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    bool hasVehicle() const { return vehicle_.has_value(); }
    QString vehiclePlate() const { return vehicle_ ? vehicle_->plate : QString(); }
    QString vehicleName() const { return vehicle_ ? vehicle_->displayName() : QString(); }
    QVariantList severityChoices() const;
    QString severity() const { return faultSeverityValue(severity_); }
    QStringList photoSources() const;
    const QList<QByteArray>& photos() const { return photos_; }
    bool photoRowEnabled() const { return !busy() && !picking_; }
    QString descriptionError() const { return descriptionError_; }
    // The controller works, or this page's send has not ended yet.
    bool busy() const { return busy_ || sending_; }
    PhotoSourceSheetHost* sourceSheet() const { return sourceSheet_; }

    Q_INVOKABLE void setSeverity(const QString& word);
    // The source sheet, then the picker; the picked photo joins the end of the row.
    Q_INVOKABLE void addPhoto();
    Q_INVOKABLE void removePhoto(int index);
    Q_INVOKABLE void submit(const QString& description);

    // The add flow, for callers that wait for it.
    Task<> runAddFlow();

protected:
    void update(Ref& ref) override;

private:
    Task<> submitNow(QString description, QList<QByteArray> photos, FaultSeverity severity, Vehicle vehicle);

    QString vehicleId_;
    std::optional<Vehicle> vehicle_;
    FaultSeverity severity_ = FaultSeverity::medium;
    QList<QByteArray> photos_;
    QString descriptionError_;
    bool busy_ = false;
    bool picking_ = false;
    bool sending_ = false;  // from the tap on send until its outcome, before the controller's state shows it
    PhotoSourceSheetHost* sourceSheet_;
};

}  // namespace velmorant
