#pragma once
#include "core/state/live_list_model.h"
#include "core/state/screen_model.h"
#include "features/vehicles/domain/vehicle.h"

#include <QList>
#include <QVariant>

namespace velmorant {

// The sheet in which staff pick the vehicle a link request is about: the dealership's vehicles
// (none while they load or after a failure) filtered by plate or VIN. The search starts as the
// request's plate, while the sheet's bar starts empty; every edit of the bar replaces it.
class VehicleMatchSheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The request's plate: the search until the bar is edited. Read once.
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QObject* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit VehicleMatchSheetModel(QObject* parent = nullptr);

    // The vehicles whose plate contains the search (trimmed, in capitals), or else whose VIN does;
    // all of them for a blank search. Customer and make are not searched here.
    static QList<Vehicle> matchVehicles(const QList<Vehicle>& vehicles, const QString& search);

    QString plate() const { return plate_; }
    void setPlate(const QString& plate);
    QString search() const { return search_; }
    void setSearch(const QString& search);
    QObject* vehicles() { return &rows_; }
    LiveListModel& rows() { return rows_; }
    bool empty() const { return rows_.count() == 0; }
    // The shown vehicle with this id, to close the sheet with; empty when none.
    Q_INVOKABLE QVariant vehicle(const QString& id) const;

protected:
    void update(Ref& ref) override;

private:
    void showVehicles();

    LiveListModel rows_;
    QString plate_;
    QString search_;
    bool searchEdited_ = false;
    QList<Vehicle> all_;
    QList<Vehicle> shown_;
};

}  // namespace velmorant
