#pragma once
// The only reader and writer of "appointments": one write per business action and the four live
// queries of the agenda, the owner's list, the request banner and the appointment page. Writes
// fail with the AppException that mapFailure makes of the store's failure.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/appointments/domain/appointment.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

namespace cloud {
class StoreClient;
}
struct Vehicle;

class AppointmentRepository {
public:
    static constexpr qint64 ownerListLimit = 50;
    static constexpr qint64 pendingRequestsLimit = 50;

    explicit AppointmentRepository(std::shared_ptr<cloud::StoreClient> store);

    // A staff booking, confirmed at `start`, for the vehicle's owner (or nobody). Gives the new id.
    Task<QString> createAppointment(QString createdByUid, QString notes, QString slotKey, QDateTime start,
                                    Vehicle vehicle) const;
    // An owner's request for `start`, not yet confirmed. Gives the new id.
    Task<QString> requestAppointment(QString notes, QString ownerName, QString ownerUid, QString slotKey,
                                     QDateTime start, Vehicle vehicle) const;
    // Confirms a request at its requested start in `slotKey`, with the reminders to send again.
    Task<> confirmRequest(QString appointmentId, QString byUid, QString slotKey, QDateTime requestedStart) const;
    // Moves to `status`, nothing else: a request moved to confirmada this way keeps no confirmed start.
    Task<> changeStatus(QString appointmentId, QString byUid, AppointmentStatus status) const;
    // Moves to `status` writing `confirmedStart` too (a request that the staff moves on).
    Task<> changeStatusWithStart(QString appointmentId, QString byUid, AppointmentStatus status,
                                 QDateTime confirmedStart) const;
    // The owner's cancellation.
    Task<> cancelAsOwner(QString appointmentId, QString byUid) const;

    // A dealership's appointments confirmed within the local day, by confirmed start.
    Stream<QList<Appointment>> watchDay(const QString& dealershipId, QDate day) const;
    // An owner's 50 appointments with the latest requested starts, latest first.
    Stream<QList<Appointment>> watchByOwner(const QString& uid) const;
    // A dealership's 50 oldest requests still waiting ("solicitada"), oldest first.
    Stream<QList<Appointment>> watchPendingRequests(const QString& dealershipId) const;
    // One appointment; none while it does not exist or when the id cannot name a document.
    Stream<std::optional<Appointment>> watchAppointment(const QString& appointmentId) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

// Whether a text can be the id of a document (not empty, no "/", not "." or "..", not "__…__").
bool isDocumentId(const QString& id);

}  // namespace velmorant
