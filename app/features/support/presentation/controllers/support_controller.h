#pragma once
#include "core/state/action_controller.h"
#include "features/support/domain/support_statuses.h"
#include "features/vehicles/domain/vehicle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// The support actions of the owner's pages (rating, fault report, towing request) and of the staff
// inbox (state changes). Each action sets loading, keeps its outcome (data or the error) as the
// state and answers success; none throws. The owner actions need a signed-in user: without one
// they fail at once with PermissionDeniedException, never passing through loading.
class SupportController final : public ActionController {
public:
    Task<bool> rate(QString comment, QString dealershipId, qint64 score, QString serviceOrderId);
    // Uploads the photos one after another, in order, into the new report's folder, then writes the
    // report with their addresses. Works on its own copy of the photos.
    Task<bool> reportFault(QString description, QList<QByteArray> photos, FaultSeverity severity, Vehicle vehicle);
    // The owner's phone comes from their user document ("phone"; none when missing).
    Task<bool> requestAssistance(QString notes, Vehicle vehicle, double latitude, double longitude);
    Task<bool> resolveFault(QString reportId, FaultStatus status);
    Task<bool> changeAssistanceStatus(QString requestId, AssistanceStatus status);

private:
    // The signed-in owner: their uid and the user document's data as it stands (none while it
    // loads or when missing). Sets the error state when nobody is signed in.
    struct Owner {
        QString uid;
        std::optional<QVariantMap> userDocument;
    };
    std::optional<Owner> asOwner();
};

extern const NotifierProvider<SupportController> supportControllerProvider;

}  // namespace velmorant
