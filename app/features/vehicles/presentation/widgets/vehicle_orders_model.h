#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/routed_screen_model.h"
#include "features/vehicles/presentation/widgets/vehicle_order_summaries.h"

#include <QList>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;

// The "Service orders" section of a vehicle page: the vehicle's orders as the session may see them,
// in the provider's order, as rows that open the order's page (the staff or the owner one). Its
// loading and failure stay inside the section; the rest of the page keeps working.
class VehicleOrdersModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    // Rows open the owner's order page instead of the staff one.
    Q_PROPERTY(bool ownerView READ ownerView WRITE setOwnerView NOTIFY changed)
    Q_PROPERTY(QObject* orders READ orders CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    explicit VehicleOrdersModel(QObject* parent = nullptr);

    // A row's lines: "title" ("Order " and the folio), "subtitle" (the creation day, empty without
    // one), "status" (the stored word), and "statusLabel" and "statusFamily" for its pill.
    static QVariantMap rowFor(const AppLocalizations& texts, const VehicleOrderSummary& order,
                              const QString& localeName);

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    bool ownerView() const { return ownerView_; }
    void setOwnerView(bool ownerView);
    QObject* orders() { return &rows_; }
    LiveListModel& rows() { return rows_; }
    bool empty() const { return !loading() && !hasError() && rows_.count() == 0; }
    QString failureText() const;
    QString emptyText() const;

    // Pushes the page of the order of a row.
    Q_INVOKABLE void open(const QString& orderId);

protected:
    void update(Ref& ref) override;

private:
    void showOrders();

    LiveListModel rows_;
    QString vehicleId_;
    bool ownerView_ = false;
    QList<VehicleOrderSummary> orders_;
};

}  // namespace velmorant
