#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/domain/vehicle_link_request.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;

// The staff list of the dealership's pending link requests, each answered by accepting it with a
// matching vehicle or rejecting it (no confirmation). Only the editor roles get the two buttons;
// mechanics and tow operators see the list read-only. A request leaves the list once the service
// has answered it.
class LinkRequestsScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* requests READ requests CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool canAnswer READ canAnswer NOTIFY changed)

public:
    explicit LinkRequestsScreenModel(QObject* parent = nullptr);

    // The texts of a request card: "plate"; "claim" (the owner's name, possibly empty, then
    // " claims to own ", the plate and "."); "phone" and "date" (the short creation date), empty
    // when unknown.
    static QVariantMap cardFor(const AppLocalizations& texts, const VehicleLinkRequest& request,
                               const QString& localeName);

    QObject* requests() { return &rows_; }
    LiveListModel& rows() { return rows_; }
    bool empty() const { return rows_.count() == 0; }
    bool canAnswer() const { return canAnswer_; }

    // Rejects the request at once; "Request rejected" when it went through.
    Q_INVOKABLE void reject(const QString& requestId);
    // Links the request's owner to the chosen vehicle (a Vehicle from the match sheet; nothing
    // happens for an empty choice); "Vehicle linked" when it went through.
    Q_INVOKABLE void accept(const QString& requestId, const QVariant& vehicle);

protected:
    void update(Ref& ref) override;

private:
    void showRequests();
    Task<> answer(Task<bool> action, QString message);

    LiveListModel rows_;
    QList<VehicleLinkRequest> pending_;
    bool canAnswer_ = false;
};

}  // namespace velmorant
