#include "backend/appointment_duties.h"

#include "backend/alert_write.h"
#include "backend/dealerships.h"
#include "backend/document_fields.h"

namespace velmorant::server {
namespace {

using store::Document;
using store::Value;

constexpr std::int64_t kHourMicros = 3'600'000'000;
// Each reminder query takes at most this many per run (two writes each); the rest wait a minute.
constexpr std::int64_t kRemindersPerRun = 120;
const char* const kOwnerRoute = "/owner/appointments";

// The vehicle's label in the text, or a plain word for it when the appointment has none.
AlertText withVehicle(const Document& appointment, const AlertText& pattern, const AlertText& fallback) {
    const std::string label = textOf(appointment, "vehicleLabel");
    AlertText out = pattern;
    for (auto [text, plain] : {std::pair{&out.es, &fallback.es}, {&out.en, &fallback.en}, {&out.pt, &fallback.pt}}) {
        const auto at = text->find("{vehicle}");
        if (at != std::string::npos) text->replace(at, 9, label.empty() ? *plain : label);
    }
    return out;
}

const AlertText kYourVehicle{"tu vehículo", "your vehicle", "seu veículo"};
const AlertText kAVehicle{"un vehículo", "a vehicle", "um veículo"};

AlertText appointmentStatusLabel(const std::string& word) {
    if (word == "solicitada") return {"Solicitada", "Requested", "Solicitado"};
    if (word == "confirmada") return {"Confirmada", "Confirmed", "Confirmado"};
    if (word == "en_taller") return {"En taller", "In shop", "Na oficina"};
    if (word == "lista") return {"Lista", "Ready", "Pronto"};
    if (word == "entregada") return {"Entregada", "Delivered", "Entregue"};
    return {"Cancelada", "Cancelled", "Cancelado"};
}

std::string lastActor(const Document& appointment) {
    const Value* history = fieldOf(appointment, "statusHistory");
    if (!history || history->kind() != Value::Kind::array || history->asArray().empty()) return {};
    const Value& last = history->asArray().back();
    if (last.kind() != Value::Kind::map) return {};
    const auto by = last.asMap().find("byUid");
    return by != last.asMap().end() && by->second.kind() == Value::Kind::string ? by->second.asString() : std::string();
}

void alertFrontDesk(store::CommitRequest& request, const store::DutyContext& context, store::StorageEngine& engine,
                    const Document& appointment, const AlertText& title, const AlertText& body) {
    const std::string dealershipId = textOf(appointment, "dealershipId");
    const std::string route = "/staff/appointments/" + appointment.path.lastSegment();
    std::vector<Alert> alerts;
    for (const std::string& uid : activeMemberUids(engine, dealershipId, {"admin", "asesor", "recepcion"}))
        alerts.push_back({uid, "appointment", title, body, route, dealershipId});
    addAlertBatch(request, context, alerts);
}

void alertOwner(store::CommitRequest& request, store::DocumentReader& reader, const Document& appointment,
                const AlertText& title, const AlertText& body) {
    addAlert(request, reader,
             {textOf(appointment, "ownerUid"), "appointment", title, body, kOwnerRoute, textOf(appointment, "dealershipId")});
}

// Reminder flags to set, with the alert they go with.
void remind(store::CommitRequest& request, store::DocumentReader& reader, const Document& appointment, bool twoHours) {
    // Only the flags named change; "h2" stays as it was when the 24-hour reminder goes out.
    std::vector<store::FieldPath> mask{store::FieldPath({"remindersSent", "h24"})};
    store::Map flags{{"h24", Value{true}}};
    if (twoHours) {
        mask.push_back(store::FieldPath({"remindersSent", "h2"}));
        flags.emplace("h2", Value{true});
    }
    store::Write update = store::Write::update(appointment.path, {{"remindersSent", Value{std::move(flags)}}}, std::move(mask));
    request.writes.push_back(std::move(update));
    const AlertText title{"Recordatorio de cita", "Appointment reminder", "Lembrete de agendamento"};
    const AlertText body = twoHours ? AlertText{"Tu cita para {vehicle} es en menos de 2 horas.",
                                                "Your appointment for {vehicle} is in less than 2 hours.",
                                                "Seu agendamento para {vehicle} é em menos de 2 horas."}
                                    : AlertText{"Tu cita para {vehicle} es en menos de 24 horas.",
                                                "Your appointment for {vehicle} is in less than 24 hours.",
                                                "Seu agendamento para {vehicle} é em menos de 24 horas."};
    alertOwner(request, reader, appointment, title, withVehicle(appointment, body, kYourVehicle));
}

std::vector<Document> dueFor(store::DocumentReader& reader, const char* flag, store::Timestamp after,
                             store::Timestamp upTo) {
    store::Query query;
    query.collection = store::ResourcePath::parseCollection("appointments");
    query.filters = {{store::FieldPath({"status"}), store::FilterOp::equal, Value{"confirmada"}},
                     {store::FieldPath({"remindersSent", flag}), store::FilterOp::equal, Value{false}},
                     {store::FieldPath({"confirmedStart"}), store::FilterOp::greaterThan, Value{after}},
                     {store::FieldPath({"confirmedStart"}), store::FilterOp::lessThanOrEqual, Value{upTo}}};
    query.orderBy = {{store::FieldPath({"confirmedStart"}), store::Direction::ascending}};
    query.limit = kRemindersPerRun;
    return reader.boundedQuery(query);
}

}  // namespace

store::CommitRequest appointmentAlerts(const store::DutyContext& context, store::StorageEngine& engine) {
    store::CommitRequest request;
    if (!context.after) return request;
    const Document& now = *context.after;
    const std::string status = textOf(now, "status");
    if (context.event == store::DutyEvent::create) {
        if (status == "solicitada") {
            alertFrontDesk(request, context, engine, now,
                           {"Nueva solicitud de cita", "New appointment request", "Nova solicitação de agendamento"},
                           withVehicle(now,
                                       {"Un cliente pidió una cita para {vehicle}.",
                                        "A customer asked for an appointment for {vehicle}.",
                                        "Um cliente pediu um agendamento para {vehicle}."},
                                       kAVehicle));
        } else if (status == "confirmada") {
            alertOwner(request, context.reader, now, {"Cita agendada", "Appointment booked", "Agendamento criado"},
                       withVehicle(now,
                                   {"El taller agendó una cita para {vehicle}.",
                                    "The workshop booked an appointment for {vehicle}.",
                                    "A oficina agendou um horário para {vehicle}."},
                                   kYourVehicle));
        }
        return request;
    }
    if (!context.before || textOf(*context.before, "status") == status) return request;
    const std::string owner = textOf(now, "ownerUid");
    if (status == "cancelada" && !owner.empty() && lastActor(now) == owner) {
        alertFrontDesk(request, context, engine, now, {"Cita cancelada", "Appointment cancelled", "Agendamento cancelado"},
                       withVehicle(now,
                                   {"El cliente canceló la cita de {vehicle}.",
                                    "The customer cancelled the appointment for {vehicle}.",
                                    "O cliente cancelou o agendamento de {vehicle}."},
                                   kAVehicle));
    } else if (status == "confirmada" && textOf(*context.before, "status") == "solicitada") {
        alertOwner(request, context.reader, now, {"Cita confirmada", "Appointment confirmed", "Agendamento confirmado"},
                   withVehicle(now,
                               {"El taller confirmó tu cita para {vehicle}.",
                                "The workshop confirmed your appointment for {vehicle}.",
                                "A oficina confirmou seu agendamento para {vehicle}."},
                               kYourVehicle));
    } else {
        const AlertText label = appointmentStatusLabel(status);
        alertOwner(request, context.reader, now,
                   {"Tu cita cambió de estado", "Your appointment was updated", "Seu agendamento foi atualizado"},
                   withVehicle(now, {"{vehicle}: " + label.es + ".", "{vehicle}: " + label.en + ".", "{vehicle}: " + label.pt + "."},
                               kYourVehicle));
    }
    return request;
}

store::CommitRequest appointmentReminders(const store::JobContext& context) {
    store::CommitRequest request;
    const store::Timestamp now = context.now;
    const store::Timestamp in2h{now.micros + 2 * kHourMicros};
    const store::Timestamp in24h{now.micros + 24 * kHourMicros};
    for (const Document& appointment : dueFor(context.reader, "h2", now, in2h)) remind(request, context.reader, appointment, true);
    for (const Document& appointment : dueFor(context.reader, "h24", in2h, in24h)) {
        remind(request, context.reader, appointment, false);
    }
    return request;
}

}  // namespace velmorant::server
