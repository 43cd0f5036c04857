/*
 * Computes the follow-up writes that follow changes to support documents. countRating turns a new
 * rating into increment transforms on its dealership's totals. assistanceAlerts turns a new or
 * changed assistance request into alert writes. Both return a CommitRequest that stays empty when
 * a needed document or field is missing, so nothing is written in that case.
 */
#include "backend/support_duties.h"

#include "backend/alert_texts.h"
#include "backend/alert_write.h"
#include "backend/dealerships.h"
#include "backend/document_fields.h"

#include <velmorant/records/assistance_request.h>
#include <velmorant/records/staff_role.h>
#include <velmorant/store/store_error.h>

namespace velmorant::server {
namespace {

using records::AssistanceStatus;
using store::Document;
using store::FieldPath;
using store::ResourcePath;
using store::Value;

// Maps a stored status word to its alert text; labelOfWord decides what an unknown word yields.
const LocalizedText& assistanceStateLabel(const std::string& stored) {
    using namespace alert_texts;
    return labelOfWord({{word(AssistanceStatus::solicitada), &assistanceStatusSolicitada},
                        {word(AssistanceStatus::aceptada), &assistanceStatusAceptada},
                        {word(AssistanceStatus::enCamino), &assistanceStatusEnCamino},
                        {word(AssistanceStatus::completada), &assistanceStatusCompletada},
                        {word(AssistanceStatus::cancelada), &assistanceStatusCancelada}},
                       stored);
}

// The vehicle the request names (or a plain word for a new request) and its owner, when named.
AlertText newRequestBody(const Document& request) {
    const std::string vehicle = textOf(request, "vehicleLabel");
    const std::string owner = textOf(request, "ownerName");
    // Without a vehicle label, the generic new-request text stands in for the vehicle's name.
    AlertText named = vehicle.empty() ? alertText(alert_texts::alertAssistanceNewRequest) : AlertText::same(vehicle);
    if (owner.empty()) return named;
    return alertText(alert_texts::alertAssistanceRequestBody,
                     {{"vehicle", std::move(named)}, {"owner", AlertText::same(owner)}});
}

}  // namespace

store::CommitRequest countRating(const store::DutyContext& context) {
    store::CommitRequest commit;
    // Only a creation counts. An update or delete of a rating adds nothing, so each rating is
    // counted at most once.
    if (!context.after || context.before) return commit;
    const Value* score = fieldOf(*context.after, "score");
    if (!score || score->kind() != Value::Kind::integer) return commit;
    // The dealership is read through the stored order, so a rating carrying some other dealership
    // id still credits the order's own dealership.
    const auto order = documentIn(context.reader, "serviceOrders", textOf(*context.after, "serviceOrderId"));
    if (!order) return commit;
    const auto dealership = documentIn(context.reader, "dealerships", textOf(*order, "dealershipId"));
    if (!dealership) return commit;
    // This is an update with no fields, only increments. For example, a score of 4 on an order of
    // dealership "d1" adds 1 to ratingStats.count and 4 to ratingStats.sum of dealerships/d1,
    // raising the stored totals rather than replacing them.
    store::Write totals = store::Write::update(dealership->path, {}, {});
    totals.transforms.push_back(
        {FieldPath({"ratingStats", "count"}), store::TransformKind::increment, Value{std::int64_t{1}}});
    totals.transforms.push_back({FieldPath({"ratingStats", "sum"}), store::TransformKind::increment, *score});
    commit.writes.push_back(std::move(totals));
    return commit;
}

store::CommitRequest assistanceAlerts(const store::DutyContext& context, store::StorageEngine& engine) {
    store::CommitRequest commit;
    if (!context.after) return commit;
    const Document& request = *context.after;
    const std::string dealershipId = textOf(request, "dealershipId");
    // On creation, each active member holding one of the assistance alert roles gets the same
    // title and body; a request with no dealership alerts nobody.
    if (!context.before) {
        if (dealershipId.empty()) return commit;
        const AlertText title = alertText(alert_texts::notificationCategoryAssistance);
        const AlertText body = newRequestBody(request);
        std::vector<Alert> alerts;
        for (const std::string& uid : activeMemberUids(engine, dealershipId, records::kAssistanceAlertRoles))
            alerts.push_back(
                {uid, records::NotificationCategory::assistance, title, body, "/staff/support", dealershipId});
        addAlertBatch(commit, context, alerts);
        return commit;
    }
    const std::string status = textOf(request, "status");
    // On update, only a change of "status" alerts the owner, so edits that keep the state stay
    // silent. With no vehicle named, the link is empty.
    if (status == textOf(*context.before, "status")) return commit;
    const std::string vehicleId = textOf(request, "vehicleId");
    addAlert(commit, context.reader,
             {textOf(request, "ownerUid"), records::NotificationCategory::assistance,
              alertText(alert_texts::notificationCategoryAssistance), alertText(assistanceStateLabel(status)),
              vehicleId.empty() ? "" : "/owner/vehicles/" + vehicleId, dealershipId});
    return commit;
}

}  // namespace velmorant::server
