#pragma once
#include "core/state/action_controller.h"
#include "features/appointments/domain/appointment_status.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmorant {

struct Vehicle;

// Every appointment write of the screens. Staff actions (create, confirm, changeStatus) need a
// staff session and the owner's actions a signed-in user: otherwise they fail at once with
// PermissionDeniedException and write nothing. The state is idle, loading or the last error.
class AppointmentController final : public ActionController {
public:
    // The staff booking; the new id, none on failure.
    Task<std::optional<QString>> create(QString notes, QString slotKey, QDateTime start, Vehicle vehicle);
    // The owner's request; the new id, none on failure.
    Task<std::optional<QString>> request(QString notes, QString slotKey, QDateTime start, Vehicle vehicle);
    Task<bool> confirm(QString appointmentId, QString slotKey, QDateTime requestedStart);
    // With a confirmed start, it is written too (a request moved into the workshop).
    Task<bool> changeStatus(QString appointmentId, AppointmentStatus status,
                            std::optional<QDateTime> confirmedStart = std::nullopt);
    Task<bool> cancelAsOwner(QString appointmentId);

private:
    std::optional<QString> staffUid();
    std::optional<QString> signedInUid();
};

extern const NotifierProvider<AppointmentController> appointmentControllerProvider;

}  // namespace velmorant
