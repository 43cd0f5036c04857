#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/domain/vehicle.h"
#include "features/vehicles/domain/vehicle_link_request.h"

#include <QList>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;

// The owner's home: one list of the pending link requests ("kind" "pending") followed by the
// owner's vehicles ("kind" "vehicle"), each with its mileage and next service. The vehicles are
// the page's content (spinner, error with retry); the requests count as none while they load or
// after a failure. With neither, the page shows its empty state.
class OwnerHomeScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* cards READ cards CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit OwnerHomeScreenModel(QObject* parent = nullptr);

    // "kind" "pending", "title" ("Request under review") and "text" (the dealership's name, possibly
    // empty, then " is confirming that ", the plate and " is yours.").
    static QVariantMap pendingCardFor(const AppLocalizations& texts, const VehicleLinkRequest& request);
    // "kind" "vehicle", "id", "icon", "title" (the vehicle's label), "plate", "mileage" and
    // "nextService" (the owner's next-service lines; none hides the section).
    static QVariantMap vehicleCardFor(const AppLocalizations& texts, const Vehicle& vehicle, const QString& localeName);

    QObject* cards() { return &rows_; }
    LiveListModel& rows() { return rows_; }
    bool empty() const { return rows_.count() == 0; }

    // Pushes the link form over the home.
    Q_INVOKABLE void linkVehicle();
    // Pushes the owner's page of a vehicle over the home.
    Q_INVOKABLE void openVehicle(const QString& vehicleId);

protected:
    void update(Ref& ref) override;

private:
    void showCards();
    void push(const QString& location);

    LiveListModel rows_;
    QList<VehicleLinkRequest> requests_;
    QList<Vehicle> vehicles_;
};

}  // namespace velmorant
