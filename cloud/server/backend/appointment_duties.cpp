/*
 * Builds the alert writes for appointment changes and the timed reminders, each as a CommitRequest
 * the caller commits. appointmentAlerts reacts to a created or updated appointment: new requests
 * and cancellations made by the owner go to front-desk staff as one batch keyed by the duty entry,
 * while confirmations and other status changes go to the owner. appointmentReminders queries
 * confirmed appointments starting within two or twenty-four hours whose reminder flag is still
 * false and, for each, puts the flag update and the owner's alert into the same commit. A vehicle
 * is named by the appointment's label or by a generic word.
 */
#include "backend/appointment_duties.h"

#include "backend/alert_texts.h"
#include "backend/alert_write.h"
#include "backend/dealerships.h"
#include "backend/document_fields.h"

#include <velmorant/records/appointment.h>
#include <velmorant/records/staff_role.h>

namespace velmorant::server {
namespace {

using records::AppointmentStatus;
using store::Document;
using store::Value;

// One hour in microseconds, the unit of Timestamp::micros.
constexpr std::int64_t kHourMicros = 3'600'000'000;
// Each reminder query takes at most this many per run (two writes each); the rest wait a minute.
constexpr std::int64_t kRemindersPerRun = 120;
const char* const kOwnerRoute = "/owner/appointments";

// The appointment's vehicle for a text's "{vehicle}": its label, or a plain word when it has none.
AlertText vehicleOf(const Document& appointment, const LocalizedText& plainWord) {
    const std::string label = textOf(appointment, "vehicleLabel");
    // A missing or empty label falls back to the generic word, rendered in each language.
    return label.empty() ? alertText(plainWord) : AlertText::same(label);
}

// `text` about the appointment's vehicle, in an alert to the owner ("your vehicle") or to the staff
// ("a vehicle").
AlertText toOwnerAbout(const Document& appointment, const LocalizedText& text) {
    return alertText(text, {{"vehicle", vehicleOf(appointment, alert_texts::alertYourVehicle)}});
}
AlertText toStaffAbout(const Document& appointment, const LocalizedText& text) {
    return alertText(text, {{"vehicle", vehicleOf(appointment, alert_texts::alertAVehicle)}});
}

const LocalizedText& appointmentStatusLabel(const std::string& stored) {
    using namespace alert_texts;
    // An unrecognized stored status shows with the first entry's label, that of solicitada.
    return labelOfWord({{word(AppointmentStatus::solicitada), &appointmentStatusSolicitada},
                        {word(AppointmentStatus::confirmada), &appointmentStatusConfirmada},
                        {word(AppointmentStatus::enTaller), &appointmentStatusEnTaller},
                        {word(AppointmentStatus::lista), &appointmentStatusLista},
                        {word(AppointmentStatus::entregada), &appointmentStatusEntregada},
                        {word(AppointmentStatus::cancelada), &appointmentStatusCancelada}},
                       stored);
}

std::string lastActor(const Document& appointment) {
    const Value* history = fieldOf(appointment, "statusHistory");
    // Gives "" when statusHistory is missing, not an array, empty, or its last entry has no string
    // byUid.
    if (!history || history->kind() != Value::Kind::array || history->asArray().empty()) return {};
    const Value& last = history->asArray().back();
    if (last.kind() != Value::Kind::map) return {};
    const auto by = last.asMap().find("byUid");
    return by != last.asMap().end() && by->second.kind() == Value::Kind::string ? by->second.asString() : std::string();
}

void alertFrontDesk(store::CommitRequest& request, const store::DutyContext& context, store::StorageEngine& engine,
                    const Document& appointment, const AlertText& title, const AlertText& body) {
    const std::string dealershipId = textOf(appointment, "dealershipId");
    // The route ends with the appointment's document id.
    const std::string route = "/staff/appointments/" + appointment.path.lastSegment();
    std::vector<Alert> alerts;
    // One alert per active member holding a front-desk role; addAlertBatch caps them per commit
    // and skips ones already written for this entry.
    for (const std::string& uid : activeMemberUids(engine, dealershipId, records::kFrontDeskRoles))
        alerts.push_back({uid, records::NotificationCategory::appointment, title, body, route, dealershipId});
    addAlertBatch(request, context, alerts);
}

void alertOwner(store::CommitRequest& request, store::DocumentReader& reader, const Document& appointment,
                const AlertText& title, const AlertText& body) {
    // A single owner alert; alertWrite drops it when ownerUid is blank or contains '/'.
    addAlert(request, reader,
             {textOf(appointment, "ownerUid"), records::NotificationCategory::appointment, title, body, kOwnerRoute,
              textOf(appointment, "dealershipId")});
}

// Reminder flags to set, with the alert they go with.
void remind(store::CommitRequest& request, store::DocumentReader& reader, const Document& appointment, bool twoHours) {
    // Only the flags named change; "h2" stays as it was when the 24-hour reminder goes out.
    std::vector<store::FieldPath> mask{store::FieldPath({"remindersSent", "h24"})};
    store::Map flags{{"h24", Value{true}}};
    // The two-hour reminder sets both flags; the one-day reminder sets only h24.
    if (twoHours) {
        mask.push_back(store::FieldPath({"remindersSent", "h2"}));
        flags.emplace("h2", Value{true});
    }
    store::Write update =
        store::Write::update(appointment.path, {{"remindersSent", Value{std::move(flags)}}}, std::move(mask));
    // The flag update goes into the same commit as the owner's alert.
    request.writes.push_back(std::move(update));
    alertOwner(request, reader, appointment, alertText(alert_texts::alertAppointmentReminderTitle),
               toOwnerAbout(appointment, twoHours ? alert_texts::alertAppointmentReminderTwoHours
                                                  : alert_texts::alertAppointmentReminderOneDay));
}

std::vector<Document> dueFor(store::DocumentReader& reader, const char* flag, store::Timestamp after,
                             store::Timestamp upTo) {
    store::Query query;
    query.collection = store::ResourcePath::parseCollection("appointments");
    // Confirmed, flag still false, and a start in (after, upTo]. At 10:00 the h2 window is after
    // 10:00 up to 12:00 and the h24 window after 12:00 up to 10:00 next day, so the two never
    // overlap.
    query.filters = {
        {store::FieldPath({"status"}), store::FilterOp::equal, Value{std::string(word(AppointmentStatus::confirmada))}},
        {store::FieldPath({"remindersSent", flag}), store::FilterOp::equal, Value{false}},
        {store::FieldPath({"confirmedStart"}), store::FilterOp::greaterThan, Value{after}},
        {store::FieldPath({"confirmedStart"}), store::FilterOp::lessThanOrEqual, Value{upTo}}};
    query.orderBy = {{store::FieldPath({"confirmedStart"}), store::Direction::ascending}};
    // Earliest starts come first; anything past kRemindersPerRun keeps its flag false and is
    // picked up by a later run.
    query.limit = kRemindersPerRun;
    return reader.boundedQuery(query);
}

}  // namespace

store::CommitRequest appointmentAlerts(const store::DutyContext& context, store::StorageEngine& engine) {
    store::CommitRequest request;
    // With no after document (a deletion) nobody is alerted.
    if (!context.after) return request;
    const Document& now = *context.after;
    const std::string status = textOf(now, "status");
    // On create only two statuses alert: solicitada goes to the front desk, confirmada to the
    // owner; any other status gives an empty request.
    if (context.event == store::DutyEvent::create) {
        if (status == word(AppointmentStatus::solicitada)) {
            alertFrontDesk(request, context, engine, now, alertText(alert_texts::alertAppointmentRequestedTitle),
                           toStaffAbout(now, alert_texts::alertAppointmentRequestedBody));
        } else if (status == word(AppointmentStatus::confirmada)) {
            alertOwner(request, context.reader, now, alertText(alert_texts::appointmentBooked),
                       toOwnerAbout(now, alert_texts::alertAppointmentBookedBody));
        }
        return request;
    }
    // An update alerts only when status changed; edits to other fields give an empty request.
    if (!context.before || textOf(*context.before, "status") == status) return request;
    const std::string owner = textOf(now, "ownerUid");
    // Staff hear of a cancellation only when the owner is the last actor in statusHistory; any
    // other cancellation falls to the final branch and the owner gets the generic update with the
    // status label.
    if (status == word(AppointmentStatus::cancelada) && !owner.empty() && lastActor(now) == owner) {
        alertFrontDesk(request, context, engine, now, alertText(alert_texts::alertAppointmentCancelledTitle),
                       toStaffAbout(now, alert_texts::alertAppointmentCancelledBody));
    } else if (status == word(AppointmentStatus::confirmada) &&
               textOf(*context.before, "status") == word(AppointmentStatus::solicitada)) {
        alertOwner(request, context.reader, now, alertText(alert_texts::appointmentConfirmed),
                   toOwnerAbout(now, alert_texts::alertAppointmentConfirmedBody));
    } else {
        alertOwner(request, context.reader, now, alertText(alert_texts::alertAppointmentUpdatedTitle),
                   alertText(alert_texts::alertAppointmentUpdatedBody,
                             {{"vehicle", vehicleOf(now, alert_texts::alertYourVehicle)},
                              {"status", alertText(appointmentStatusLabel(status))}}));
    }
    return request;
}

store::CommitRequest appointmentReminders(const store::JobContext& context) {
    store::CommitRequest request;
    const store::Timestamp now = context.now;
    // Both windows are measured from the job's now, in microseconds.
    const store::Timestamp in2h{now.micros + 2 * kHourMicros};
    const store::Timestamp in24h{now.micros + 24 * kHourMicros};
    for (const Document& appointment : dueFor(context.reader, "h2", now, in2h))
        remind(request, context.reader, appointment, true);
    // The one-day window starts where the two-hour window ends, so an appointment within two hours
    // gets only the two-hour reminder.
    for (const Document& appointment : dueFor(context.reader, "h24", in2h, in24h)) {
        remind(request, context.reader, appointment, false);
    }
    return request;
}

}  // namespace velmorant::server
