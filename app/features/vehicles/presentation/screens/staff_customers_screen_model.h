#pragma once
#include "core/auth/session_state.h"
#include "core/state/live_list_model.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/domain/vehicle.h"

#include <QList>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;

// The staff customers list: the dealership's register filtered by the search, the pending link
// requests banner and whether the session may register vehicles.
class StaffCustomersScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QObject* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool registerEmpty READ registerEmpty NOTIFY changed)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY changed)

public:
    explicit StaffCustomersScreenModel(QObject* parent = nullptr);

    // The lines of a vehicle tile: "plate", "title" (make and model, " · " and the year when known),
    // "owner" (or "No customer assigned"), "mileage", "status" (its stored value), "statusLabel", "icon".
    static QVariantMap tileFor(const AppLocalizations& texts, const Vehicle& vehicle, const QString& localeName);
    // "1 link request", "2 link requests"; empty (no banner) for none.
    static QString bannerTextFor(const AppLocalizations& texts, int pendingRequests);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QObject* vehicles() { return &rows_; }
    LiveListModel& rows() { return rows_; }
    bool canAdd() const { return canAdd_; }
    QString bannerText() const;
    bool registerEmpty() const { return registerEmpty_; }
    bool noMatch() const { return !registerEmpty_ && rows_.count() == 0; }
    // Pushes the registration form (the empty state's action: a push on every window size).
    Q_INVOKABLE void addVehicle();

protected:
    void update(Ref& ref) override;

private:
    void showVehicles();

    LiveListModel rows_;
    QString query_;
    QList<Vehicle> register_;
    bool registerEmpty_ = false;
    bool canAdd_ = false;
    int pendingRequests_ = 0;
};

}  // namespace velmorant
