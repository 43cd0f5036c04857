/*
 * Writes and watches documents of the appointments collection through a shared StoreClient. Each
 * write builds a field map: newAppointment for a new document, or statusFields plus extra fields
 * for an update. It then goes through addAppointment or updateAppointment, which send any failure
 * through rethrowMapped. Each watch method builds a query and turns every snapshot into
 * Appointment values with appointmentsOf or Appointment::fromDoc. Start times are written in UTC.
 * createdAt and updatedAt are the server's timestamp, while statusHistory entries carry the device
 * clock.
 */
#include "features/appointments/data/appointment_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/utils/clock.h"
#include "features/appointments/domain/day_slots.h"
#include "features/vehicles/domain/vehicle.h"

#include "velmorant/cloud/store_client.h"

namespace velmorant {
namespace {

// A missing text is written as an explicit null rather than being left out of the map.
QVariant nullable(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant::fromValue(nullptr); }

// One entry of "statusHistory", stamped with the device's clock.
QVariantMap historyEntry(AppointmentStatus status, const QString& byUid) {
    // The time is the device clock in UTC, so it can differ from the server-stamped updatedAt
    // written alongside it.
    return {{QStringLiteral("status"), appointmentStatusValue(status)},
            {QStringLiteral("at"), Clock::now().toUTC()},
            {QStringLiteral("byUid"), byUid}};
}

// Both reminder flags are false, so the reminders for the new start count as not yet sent.
QVariantMap remindersCleared() { return {{QStringLiteral("h24"), false}, {QStringLiteral("h2"), false}}; }

QVariantMap newAppointment(const Vehicle& vehicle, AppointmentStatus status, const QDateTime& start,
                           const QString& slotKey, const QString& notes, const QString& byUid) {
    // Notes that are only whitespace trim to empty and are stored as null.
    const QString trimmedNotes = notes.trimmed();
    const QDateTime at = start.toUTC();
    // Trimming drops the joining space when one part is empty. For example, a name with an empty
    // plate gives just the name.
    return {{QStringLiteral("dealershipId"), vehicle.dealershipId},
            {QStringLiteral("vehicleId"), vehicle.id},
            {QStringLiteral("vehicleLabel"), (vehicle.displayName() + u' ' + vehicle.plate).trimmed()},
            {QStringLiteral("status"), appointmentStatusValue(status)},
            {QStringLiteral("requestedStart"), at},
            {QStringLiteral("confirmedStart"),
             status == AppointmentStatus::confirmada ? QVariant(at) : QVariant::fromValue(nullptr)},
            {QStringLiteral("slotKey"), slotKey},
            {QStringLiteral("notes"), trimmedNotes.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(trimmedNotes)},
            {QStringLiteral("remindersSent"), remindersCleared()},
            {QStringLiteral("statusHistory"), QVariantList{historyEntry(status, byUid)}},
            {QStringLiteral("createdBy"), byUid},
            {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()},
            {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()}};
}

Task<QString> addAppointment(std::shared_ptr<cloud::StoreClient> store, QVariantMap data) {
    try {
        // doc() with no path makes a new id before the write, so the id can be returned once set
        // completes.
        const cloud::DocumentReference ref = FirestoreRefs::appointmentsRef(*store).doc();
        co_await ref.set(std::move(data));
        co_return ref.id();
    } catch (...) {
        // Every failure, whatever its type, leaves through rethrowMapped rather than as the raw
        // store error.
        rethrowMapped();
    }
}

Task<> updateAppointment(std::shared_ptr<cloud::StoreClient> store, QString id, QVariantMap fields) {
    try {
        // updatedAt is added to every update here, so callers never set it and each update
        // refreshes it.
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        co_await FirestoreRefs::appointmentsRef(*store).doc(id).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

QVariantMap statusFields(AppointmentStatus status, const QString& byUid) {
    return {{QStringLiteral("status"), appointmentStatusValue(status)},
            {QStringLiteral("statusHistory"), cloud::FieldValue::arrayUnion({historyEntry(status, byUid)})}};
}

QList<Appointment> appointmentsOf(const cloud::QuerySnapshot& snapshot) {
    QList<Appointment> list;
    list.reserve(snapshot.documents.size());
    // The document id comes from the snapshot and the fields come from its data. fromDoc may throw
    // for a field of the wrong kind.
    for (const auto& document : snapshot.documents) list.append(Appointment::fromDoc(document.id, document.data));
    return list;
}

}  // namespace

bool isDocumentId(const QString& id) {
    // "__" and "___" pass, because the reserved form needs at least four characters. "__x__"
    // fails, and so does "a/b".
    return !id.isEmpty() && !id.contains(u'/') && id != u"." && id != u".." &&
           !(id.size() >= 4 && id.startsWith(QStringLiteral("__")) && id.endsWith(QStringLiteral("__")));
}

AppointmentRepository::AppointmentRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

Task<QString> AppointmentRepository::createAppointment(QString createdByUid, QString notes, QString slotKey,
                                                       QDateTime start, Vehicle vehicle) const {
    // A staff booking is confirmada from the start, with the staff uid as its creator. Owner
    // fields copy the vehicle's and are null when the vehicle has none.
    QVariantMap data = newAppointment(vehicle, AppointmentStatus::confirmada, start, slotKey, notes, createdByUid);
    data.insert(QStringLiteral("ownerUid"), nullable(vehicle.ownerUid));
    data.insert(QStringLiteral("ownerName"), nullable(vehicle.ownerName));
    co_return co_await addAppointment(store_, std::move(data));
}

Task<QString> AppointmentRepository::requestAppointment(QString notes, QString ownerName, QString ownerUid,
                                                        QString slotKey, QDateTime start, Vehicle vehicle) const {
    // For a request, the owner's uid is both the creator and the author of the first history
    // entry.
    QVariantMap data = newAppointment(vehicle, AppointmentStatus::solicitada, start, slotKey, notes, ownerUid);
    data.insert(QStringLiteral("ownerUid"), ownerUid);
    data.insert(QStringLiteral("ownerName"), ownerName);
    co_return co_await addAppointment(store_, std::move(data));
}

Task<> AppointmentRepository::confirmRequest(QString appointmentId, QString byUid, QString slotKey,
                                             QDateTime requestedStart) const {
    QVariantMap fields = statusFields(AppointmentStatus::confirmada, byUid);
    // The confirmed start is the requested one.
    fields.insert(QStringLiteral("confirmedStart"), requestedStart.toUTC());
    fields.insert(QStringLiteral("slotKey"), slotKey);
    // remindersSent is reset so that both reminders count as unsent for the confirmed start.
    fields.insert(QStringLiteral("remindersSent"), remindersCleared());
    co_await updateAppointment(store_, std::move(appointmentId), std::move(fields));
}

Task<> AppointmentRepository::changeStatus(QString appointmentId, QString byUid, AppointmentStatus status) const {
    co_await updateAppointment(store_, std::move(appointmentId), statusFields(status, byUid));
}

Task<> AppointmentRepository::changeStatusWithStart(QString appointmentId, QString byUid, AppointmentStatus status,
                                                    QDateTime confirmedStart) const {
    QVariantMap fields = statusFields(status, byUid);
    // Unlike changeStatus, this also writes confirmedStart, in UTC.
    fields.insert(QStringLiteral("confirmedStart"), confirmedStart.toUTC());
    co_await updateAppointment(store_, std::move(appointmentId), std::move(fields));
}

Task<> AppointmentRepository::cancelAsOwner(QString appointmentId, QString byUid) const {
    co_await updateAppointment(store_, std::move(appointmentId), statusFields(AppointmentStatus::cancelada, byUid));
}

Stream<QList<Appointment>> AppointmentRepository::watchDay(const QString& dealershipId, QDate day) const {
    // The window's bounds are compared in UTC and its end is excluded, so an appointment exactly
    // at the end belongs to the next window.
    const DayWindow window = dayWindow(day);
    const cloud::Query query = FirestoreRefs::appointmentsRef(*store_)
                                   .where(QStringLiteral("dealershipId"), QStringLiteral("=="), dealershipId)
                                   .where(QStringLiteral("confirmedStart"), QStringLiteral(">="), window.start.toUTC())
                                   .where(QStringLiteral("confirmedStart"), QStringLiteral("<"), window.end.toUTC())
                                   .orderBy(QStringLiteral("confirmedStart"));
    return shownListSnapshots(query, store_).map(appointmentsOf);
}

Stream<QList<Appointment>> AppointmentRepository::watchByOwner(const QString& uid) const {
    const cloud::Query query = FirestoreRefs::appointmentsRef(*store_)
                                   .where(QStringLiteral("ownerUid"), QStringLiteral("=="), uid)
                                   .orderBy(QStringLiteral("requestedStart"), true)
                                   .limit(ownerListLimit);
    return shownListSnapshots(query, store_).map(appointmentsOf);
}

Stream<QList<Appointment>> AppointmentRepository::watchPendingRequests(const QString& dealershipId) const {
    const cloud::Query query = FirestoreRefs::appointmentsRef(*store_)
                                   .where(QStringLiteral("dealershipId"), QStringLiteral("=="), dealershipId)
                                   .where(QStringLiteral("status"), QStringLiteral("=="),
                                          appointmentStatusValue(AppointmentStatus::solicitada))
                                   .orderBy(QStringLiteral("requestedStart"))
                                   .limit(pendingRequestsLimit);
    return querySnapshots(query).map(appointmentsOf);
}

Stream<std::optional<Appointment>> AppointmentRepository::watchAppointment(const QString& appointmentId) const {
    // An id such as "a/b" gives a single none at once, without building a reference in the store.
    if (!isDocumentId(appointmentId)) return Stream<std::optional<Appointment>>::just(std::nullopt);
    return documentSnapshots(FirestoreRefs::appointmentsRef(*store_).doc(appointmentId))
        .map([](const cloud::DocumentSnapshot& snapshot) {
            // A snapshot of a missing document gives none, and the stream keeps listening.
            return snapshot.exists ? std::optional(Appointment::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
        });
}

}  // namespace velmorant
