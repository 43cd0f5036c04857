/*
 * Runs the screens' appointment writes through the repository after checking who is signed in.
 * Each public action first reads either the staff uid or the signed-in uid. A missing uid reports
 * PermissionDeniedException through fail and returns an already-finished task (refused or noId)
 * without reading the repository. Otherwise the repository call is made as a coroutine over its
 * own copies of the values and handed to runFor for the id-returning actions, or to perform for
 * the others.
 */
#include "features/appointments/presentation/controllers/appointment_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/vehicles/domain/vehicle.h"

namespace velmorant {

const NotifierProvider<AppointmentController> appointmentControllerProvider;

namespace {

// The actions as coroutines over values, so nothing they use lives in a lambda's captures.
Task<QString> createAppointmentNow(std::shared_ptr<AppointmentRepository> repository, QString uid, QString notes,
                                   QString slotKey, QDateTime start, Vehicle vehicle) {
    co_return co_await repository->createAppointment(std::move(uid), std::move(notes), std::move(slotKey),
                                                     std::move(start), std::move(vehicle));
}

Task<QString> requestNow(std::shared_ptr<AppointmentRepository> repository, QString notes, QString ownerName,
                         QString uid, QString slotKey, QDateTime start, Vehicle vehicle) {
    co_return co_await repository->requestAppointment(std::move(notes), std::move(ownerName), std::move(uid),
                                                      std::move(slotKey), std::move(start), std::move(vehicle));
}

Task<> confirmNow(std::shared_ptr<AppointmentRepository> repository, QString id, QString uid, QString slotKey,
                  QDateTime start) {
    co_await repository->confirmRequest(std::move(id), std::move(uid), std::move(slotKey), std::move(start));
}

Task<> changeNow(std::shared_ptr<AppointmentRepository> repository, QString id, QString uid, AppointmentStatus status,
                 std::optional<QDateTime> confirmedStart) {
    // With a confirmed start, the repository writes it together with the status; without one, only
    // the status changes.
    if (confirmedStart) {
        co_await repository->changeStatusWithStart(std::move(id), std::move(uid), status, *confirmedStart);
    } else {
        co_await repository->changeStatus(std::move(id), std::move(uid), status);
    }
}

Task<> cancelNow(std::shared_ptr<AppointmentRepository> repository, QString id, QString uid) {
    co_await repository->cancelAsOwner(std::move(id), std::move(uid));
}

// These are the finished results of an action refused before it starts: false for the bool
// actions, none for those that return an id.
Task<bool> refused() { co_return false; }
Task<std::optional<QString>> noId() { co_return std::nullopt; }

// Returns the user document's displayName only when the document is at hand and the field holds a
// string; otherwise the result is empty.
QString displayNameOf(const AsyncValue<std::optional<QVariantMap>>& userDoc) {
    const std::optional<QVariantMap>* data = userDoc.valueOrNull();
    if (!data || !*data) return {};
    const QVariant name = (*data)->value(QStringLiteral("displayName"));
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

}  // namespace

std::optional<QString> AppointmentController::staffUid() {
    // Only a SessionStaff session yields a uid. Any other session state reports
    // PermissionDeniedException through fail and gives none.
    const SessionState session = ref().read(sessionProvider);
    if (const auto* staff = std::get_if<SessionStaff>(&session)) return staff->uid;
    fail(std::make_exception_ptr(PermissionDeniedException()));
    return std::nullopt;
}

std::optional<QString> AppointmentController::signedInUid() {
    std::optional<QString> uid = ref().read(currentUidProvider);
    // A missing current uid fails in the same way as a non-staff session.
    if (!uid) fail(std::make_exception_ptr(PermissionDeniedException()));
    return uid;
}

Task<std::optional<QString>> AppointmentController::create(QString notes, QString slotKey, QDateTime start,
                                                           Vehicle vehicle) {
    const std::optional<QString> uid = staffUid();
    // A refused booking returns noId without reading the repository.
    if (!uid) return noId();
    auto repository = ref().read(appointmentRepositoryProvider);
    // The coroutine is created here while the arguments are at hand. The lambda captures only the
    // shared pointer and moves the task out when runFor runs it.
    auto started =
        std::make_shared<Task<QString>>(createAppointmentNow(repository, *uid, notes, slotKey, start, vehicle));
    return runFor([started]() -> Task<QString> { co_return co_await std::move(*started); });
}

Task<std::optional<QString>> AppointmentController::request(QString notes, QString slotKey, QDateTime start,
                                                            Vehicle vehicle) {
    // The display name is read before the uid check; when the user document is not at hand, an
    // empty name is passed on.
    const QString ownerName = displayNameOf(ref().read(currentUserDocProvider));
    const std::optional<QString> uid = signedInUid();
    if (!uid) return noId();
    auto repository = ref().read(appointmentRepositoryProvider);
    auto started =
        std::make_shared<Task<QString>>(requestNow(repository, notes, ownerName, *uid, slotKey, start, vehicle));
    return runFor([started]() -> Task<QString> { co_return co_await std::move(*started); });
}

Task<bool> AppointmentController::confirm(QString appointmentId, QString slotKey, QDateTime requestedStart) {
    const std::optional<QString> uid = staffUid();
    if (!uid) return refused();
    // perform turns the write into the true or false that the screens await.
    return perform(confirmNow(ref().read(appointmentRepositoryProvider), appointmentId, *uid, slotKey, requestedStart));
}

Task<bool> AppointmentController::changeStatus(QString appointmentId, AppointmentStatus status,
                                               std::optional<QDateTime> confirmedStart) {
    const std::optional<QString> uid = staffUid();
    if (!uid) return refused();
    return perform(changeNow(ref().read(appointmentRepositoryProvider), appointmentId, *uid, status, confirmedStart));
}

Task<bool> AppointmentController::cancelAsOwner(QString appointmentId) {
    const std::optional<QString> uid = signedInUid();
    if (!uid) return refused();
    return perform(cancelNow(ref().read(appointmentRepositoryProvider), appointmentId, *uid));
}

}  // namespace velmorant
