#include "backend/support_duties.h"

#include "backend/alert_write.h"
#include "backend/dealerships.h"
#include "backend/document_fields.h"

#include <velmorant/store/store_error.h>

#include <map>

namespace velmorant::server {
namespace {

using store::Document;
using store::FieldPath;
using store::ResourcePath;
using store::Value;

const AlertText kAssistanceTitle{"Asistencia y grúa", "Assistance and towing", "Assistência e guincho"};

const AlertText& assistanceStateLabel(const std::string& word) {
    static const std::map<std::string, AlertText, std::less<>> labels{
        {"solicitada", {"Solicitada", "Requested", "Solicitado"}},
        {"aceptada", {"Aceptada", "Accepted", "Aceito"}},
        {"en_camino", {"En camino", "On the way", "A caminho"}},
        {"completada", {"Completada", "Completed", "Concluído"}},
        {"cancelada", {"Cancelada", "Cancelled", "Cancelado"}}};
    const auto found = labels.find(word);
    return found != labels.end() ? found->second : labels.at("solicitada");
}

// "<vehicle>: <owner>" from what the request names, each part only when present.
AlertText newRequestBody(const Document& request) {
    const std::string vehicle = textOf(request, "vehicleLabel");
    const std::string owner = textOf(request, "ownerName");
    const auto join = [&](const std::string& fallback) {
        std::string text = vehicle.empty() ? fallback : vehicle;
        if (!owner.empty()) text += ": " + owner;
        return text;
    };
    return {join("Nueva solicitud"), join("New request"), join("Nova solicitação")};
}

}  // namespace

store::CommitRequest countRating(const store::DutyContext& context) {
    store::CommitRequest commit;
    if (!context.after || context.before) return commit;
    const Value* score = fieldOf(*context.after, "score");
    if (!score || score->kind() != Value::Kind::integer) return commit;
    const auto order = documentIn(context.reader, "serviceOrders", textOf(*context.after, "serviceOrderId"));
    if (!order) return commit;
    const auto dealership = documentIn(context.reader, "dealerships", textOf(*order, "dealershipId"));
    if (!dealership) return commit;
    store::Write totals = store::Write::update(dealership->path, {}, {});
    totals.transforms.push_back({FieldPath({"ratingStats", "count"}), store::TransformKind::increment, Value{std::int64_t{1}}});
    totals.transforms.push_back({FieldPath({"ratingStats", "sum"}), store::TransformKind::increment, *score});
    commit.writes.push_back(std::move(totals));
    return commit;
}

store::CommitRequest assistanceAlerts(const store::DutyContext& context, store::StorageEngine& engine) {
    store::CommitRequest commit;
    if (!context.after) return commit;
    const Document& request = *context.after;
    const std::string dealershipId = textOf(request, "dealershipId");
    if (!context.before) {
        if (dealershipId.empty()) return commit;
        const AlertText body = newRequestBody(request);
        std::vector<Alert> alerts;
        for (const std::string& uid : activeMemberUids(engine, dealershipId, {"admin", "asesor", "recepcion", "grua"}))
            alerts.push_back({uid, "assistance", kAssistanceTitle, body, "/staff/support", dealershipId});
        addAlertBatch(commit, context, alerts);
        return commit;
    }
    const std::string status = textOf(request, "status");
    if (status == textOf(*context.before, "status")) return commit;
    const std::string vehicleId = textOf(request, "vehicleId");
    addAlert(commit, context.reader,
             {textOf(request, "ownerUid"), "assistance", kAssistanceTitle, assistanceStateLabel(status),
              vehicleId.empty() ? "" : "/owner/vehicles/" + vehicleId, dealershipId});
    return commit;
}

}  // namespace velmorant::server
