/*
 * Builds the follow-up commits for service orders and their payments. numberNewOrder takes the
 * dealership's next number and creates the order's chat. followOrderChange does three things: it
 * adds a newly set mechanic to that chat; it alerts the advisor of a quote answer, or else the
 * owner of a status change; and on the first move to "entregada" it calls deliver, which updates
 * the vehicle's service fields and credits loyalty points. totalOrderPayments moves "paidTotal" by
 * each payment's change, computed by exactDifference. Where a commit depends on what was read, it
 * lists those documents with their versions.
 */
#include "backend/order_duties.h"

#include "backend/alert_texts.h"
#include "backend/alert_write.h"
#include "backend/dealerships.h"
#include "backend/document_fields.h"
#include "backend/next_service.h"

#include <velmorant/records/service_order.h>
#include <velmorant/records/staff_role.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmorant::server {
namespace {

using records::ApprovalStatus;
using records::OrderStatus;
using store::Document;
using store::FieldPath;
using store::ResourcePath;
using store::Value;
using store::Write;

bool isNonEmptyText(const Value* value) { return isText(value) && !value->asString().empty(); }

double numberOr(const Value* value, double fallback) {
    return value && value->isNumber() ? value->asNumber() : fallback;
}

std::optional<Document> orderDutyDocument(store::DocumentReader& reader, const std::string& collection,
                                          const std::string& id) {
    // Refuses an empty id and any id holding '/', so the path is always one document directly
    // under `collection` and never a deeper one. Both cases give no document.
    if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
    return reader.get(ResourcePath::parseCollection(collection).child(id));
}

std::string folioOf(const Document& order) {
    // An order numbered 42 shows as "#42"; one without a whole "number" shows a dash.
    const auto number = wholeNumber(fieldOf(order, "number"));
    return number ? "#" + std::to_string(*number) : "\u2014";
}

const LocalizedText& orderStatusLabel(const std::string& stored) {
    using namespace alert_texts;
    return labelOfWord({{word(OrderStatus::abierta), &orderStatusAbierta},
                        {word(OrderStatus::diagnostico), &orderStatusDiagnostico},
                        {word(OrderStatus::cotizada), &orderStatusCotizada},
                        {word(OrderStatus::aprobada), &orderStatusAprobada},
                        {word(OrderStatus::enProceso), &orderStatusEnProceso},
                        {word(OrderStatus::lista), &orderStatusLista},
                        {word(OrderStatus::entregada), &orderStatusEntregada},
                        {word(OrderStatus::cancelada), &orderStatusCancelada}},
                       stored);
}

AlertText orderTitle(const Document& order) {
    return alertText(alert_texts::ordersOrderTitle, {{"folio", AlertText::same(folioOf(order))}});
}

// The first move to "entregada": the delivery time, the vehicle's last service and the points,
// from the order as it is stored now (`order`), whose version the commit pins.
void deliver(store::CommitRequest& commit, const store::DutyContext& context, const Document& order) {
    const ResourcePath orderPath = context.path;
    const Value deliveredAt{context.commitTime};
    // Only "deliveredAt" is in the mask, so the order's other fields stay as stored. It takes the
    // commit time, which also stamps the vehicle's "lastServiceAt" below.
    commit.writes.push_back(Write::update(orderPath, {{"deliveredAt", deliveredAt}}, {FieldPath({"deliveredAt"})}));
    commit.reads.push_back({orderPath, order.updateTime});

    const std::string dealershipId = textOf(order, "dealershipId");
    const std::string ownerUid = textOf(order, "ownerUid");
    if (const auto vehicle = orderDutyDocument(context.reader, "vehicles", textOf(order, "vehicleId"))) {
        const std::optional<std::int64_t> kmOut = wholeNumber(fieldOf(order, "kmOut"));
        // A vehicle without a whole "currentKm" counts as 0 km. Example: kmOut 15000 with
        // currentKm 15200 stores lastServiceKm 15200 and leaves currentKm alone. kmOut 15300
        // stores 15300 and also raises currentKm. With no kmOut, the current mileage is used.
        const std::int64_t currentKm = wholeNumber(fieldOf(*vehicle, "currentKm")).value_or(0);
        // A delivery mileage below the vehicle's (a slip of the keyboard) never puts the last
        // service behind the mileage the vehicle shows, nor the next one.
        const std::int64_t serviceKm = std::max(kmOut.value_or(currentKm), currentKm);
        store::Map fields{{"lastServiceAt", deliveredAt}, {"lastServiceKm", Value{serviceKm}}};
        std::vector<FieldPath> mask{FieldPath({"lastServiceAt"}), FieldPath({"lastServiceKm"})};
        // Mileage is only ever raised: an equal or smaller reading leaves "currentKm" and
        // "currentKmAt" out of the write and its mask.
        if (kmOut && *kmOut > currentKm) {
            fields.emplace("currentKm", Value{*kmOut});
            fields.emplace("currentKmAt", deliveredAt);
            mask.emplace_back(std::vector<std::string>{"currentKm"});
            mask.emplace_back(std::vector<std::string>{"currentKmAt"});
        }
        // The next service counts from this one.
        store::Map serviced = vehicle->fields;
        // Overlays the new service fields on a copy of the stored vehicle, so nextServiceOf counts
        // from this delivery rather than from the stored last service.
        for (const auto& [key, value] : fields) serviced[key] = value;
        fields.emplace("nextService", nextServiceOf(context.reader, serviced));
        mask.emplace_back(std::vector<std::string>{"nextService"});
        commit.writes.push_back(Write::update(vehicle->path, std::move(fields), std::move(mask)));
        commit.reads.push_back({vehicle->path, vehicle->updateTime});
    }

    if (ownerUid.empty()) return;
    const auto dealership = orderDutyDocument(context.reader, "dealerships", dealershipId);
    if (!dealership) return;
    const Value* features = fieldOf(*dealership, "features");
    const Value* loyalty = features && features->kind() == Value::Kind::map && features->asMap().contains("loyalty")
                               ? &features->asMap().at("loyalty")
                               : nullptr;
    // "features.loyalty" counts only when it is the boolean true. Any other kind, or a missing
    // "features" map, ends the delivery without points.
    if (!loyalty || loyalty->kind() != Value::Kind::boolean || !loyalty->asBool()) return;
    const Value* config = fieldOf(*dealership, "loyaltyConfig");
    const store::Map none;
    // A missing or non-map "loyaltyConfig" reads as an empty map, so both settings fall back to 0
    // and the return below grants nothing.
    const store::Map& settings = config && config->kind() == Value::Kind::map ? config->asMap() : none;
    const auto setting = [&](const char* key) -> const Value* {
        const auto found = settings.find(key);
        return found != settings.end() ? &found->second : nullptr;
    };
    const double perUnit = numberOr(setting("pointsPerCurrencyUnit"), 0);
    const std::int64_t perService = wholeNumber(setting("pointsPerService")).value_or(0);
    if (!(perUnit > 0) && perService <= 0) return;  // the plan grants no points
    const double paid = numberOr(fieldOf(order, "paidTotal"), 0);
    // A non-finite product counts as 0, and the floor drops fractions. Example: 0.5 points per
    // unit on a paidTotal of 1203 gives floor(601.5) = 601; with "pointsPerService" 10 the total
    // is 611.
    const double earned = std::floor(std::isfinite(perUnit * paid) ? perUnit * paid : 0.0);
    // The cap at 1e15 keeps the cast to a 64-bit integer in range.
    const std::int64_t fromPayments = earned > 0 ? static_cast<std::int64_t>(std::min(earned, 1.0e15)) : 0;
    // A negative "pointsPerService" can cancel the payment points. The sum never goes below 0, and
    // 0 writes no credit and no alert.
    const std::int64_t points = std::max<std::int64_t>(0, perService + fromPayments);
    if (points == 0) return;
    // There is one account per owner and dealership, with the id "{ownerUid}_{dealershipId}". The
    // merge writes both ids, and the increment adds to "points".
    const ResourcePath account = ResourcePath::parseCollection("loyaltyAccounts").child(ownerUid + "_" + dealershipId);
    Write credit = Write::merge(account, {{"ownerUid", Value{ownerUid}}, {"dealershipId", Value{dealershipId}}});
    credit.transforms.push_back({FieldPath({"points"}), store::TransformKind::increment, Value{points}});
    credit.transforms.push_back({FieldPath({"updatedAt"}), store::TransformKind::serverTimestamp, Value{}});
    commit.writes.push_back(std::move(credit));
    addAlert(commit, context.reader,
             {ownerUid, records::NotificationCategory::loyalty, alertText(alert_texts::moreYourPoints),
              alertText(alert_texts::morePoints, {{"count", points}}), "/owner/more", dealershipId});
}

}  // namespace

// Example: the integers 150 and 100 give the integer 50. A real 150.5 and 100 give the real 50.5,
// and so does an integer pair whose subtraction would overflow 64 bits.
Value exactDifference(const Value& a, const Value& b) {
    std::int64_t difference = 0;
    if (a.kind() == Value::Kind::integer && b.kind() == Value::Kind::integer &&
        !__builtin_sub_overflow(a.asInteger(), b.asInteger(), &difference))
        return Value{difference};
    return Value{a.asNumber() - b.asNumber()};
}

store::CommitRequest numberNewOrder(const store::DutyContext& context, store::StorageEngine& engine) {
    // Returns an empty commit, writing nothing, when there is no new version, the stored order is
    // gone, it is already numbered, or its "dealershipId" is empty or holds '/'.
    if (!context.after) return {};
    // The order as stored now, whose version the commit pins: an owner linked since it was opened
    // owns it, and so its conversation.
    const std::optional<Document> stored = context.reader.get(context.path);
    if (!stored) return {};
    const Document& order = *stored;
    if (fieldOf(order, "number")) return {};  // numbered already
    const std::string dealershipId = textOf(order, "dealershipId");
    if (dealershipId.empty() || dealershipId.find('/') != std::string::npos) return {};

    store::CommitRequest commit;
    const ResourcePath counterPath = ResourcePath::parseCollection("orderCounters").child(dealershipId);
    const std::optional<Document> counter = context.reader.get(counterPath);
    // A missing counter, or one without a whole "last", starts from 0, so a dealership's first
    // order is 1; "last" 41 gives 42. The counter document is rewritten whole.
    const std::int64_t number = (counter ? wholeNumber(fieldOf(*counter, "last")).value_or(0) : 0) + 1;
    commit.writes.push_back(Write::set(counterPath, {{"last", Value{number}}}));
    // The counter is listed with the version read, or with none when it did not exist, which ties
    // the new number to the counter state it came from.
    commit.reads.push_back({counterPath, counter ? std::optional(counter->updateTime) : std::nullopt});
    commit.reads.push_back({context.path, order.updateTime});

    // Participants, each once: the owner, the advisor, the mechanic, then the dealership's active
    // admins, advisors and front desk.
    store::Array participants;
    std::set<std::string> seen;
    const auto join = [&](const std::string& uid) {
        // `seen` drops empty uids and repeats, so a person in two roles appears once, at the first
        // position reached.
        if (!uid.empty() && seen.insert(uid).second) participants.emplace_back(uid);
    };
    join(textOf(order, "ownerUid"));
    join(textOf(order, "advisorUid"));
    join(textOf(order, "mechanicUid"));
    for (const std::string& uid : activeMemberUids(engine, dealershipId, records::kFrontDeskRoles)) join(uid);

    const std::string chatId = store::newDocumentId();
    const auto copied = [&](const char* key) {
        const Value* value = fieldOf(order, key);
        // Copied fields must be non-empty text; anything else is stored as null in the chat.
        return isNonEmptyText(value) ? *value : Value{nullptr};
    };
    store::Map chat{{"dealershipId", Value{dealershipId}},
                    {"participantUids", Value{std::move(participants)}},
                    {"vehicleId", copied("vehicleId")},
                    {"vehicleLabel", copied("vehicleLabel")},
                    {"ownerName", copied("ownerName")},
                    {"ownerUid", copied("ownerUid")},
                    {"serviceOrderId", Value{context.path.lastSegment()}},
                    {"orderNumber", Value{number}},
                    {"unreadCount", Value{store::Map{}}},
                    {"updatedAt", Value{context.commitTime}}};
    Write createChat = Write::set(ResourcePath::parseCollection("chats").child(chatId), std::move(chat));
    // The exists=false precondition keeps this create from overwriting a chat that already holds
    // the new id.
    createChat.precondition.exists = false;
    commit.writes.push_back(std::move(createChat));
    commit.writes.push_back(Write::update(context.path, {{"number", Value{number}}, {"chatId", Value{chatId}}},
                                          {FieldPath({"number"}), FieldPath({"chatId"})}));
    return commit;
}

store::CommitRequest followOrderChange(const store::DutyContext& context) {
    if (!context.before || !context.after) return {};
    const Document& before = *context.before;
    const Document& order = *context.after;
    store::CommitRequest commit;
    const std::string dealershipId = textOf(order, "dealershipId");
    const std::string orderId = context.path.lastSegment();

    // A newly assigned mechanic joins the order's conversation.
    const std::string mechanic = textOf(order, "mechanicUid");
    const std::string chatId = textOf(order, "chatId");
    // The mechanic joins only when the uid changed to a non-empty value and "chatId" is a plain
    // id. Clearing the mechanic removes nobody from the chat.
    if (!mechanic.empty() && mechanic != textOf(before, "mechanicUid") && !chatId.empty() &&
        chatId.find('/') == std::string::npos) {
        const ResourcePath chatPath = ResourcePath::parseCollection("chats").child(chatId);
        if (context.reader.get(chatPath)) {
            // An update with no fields and an empty mask writes only the transform. arrayUnion
            // adds the uid unless it is already a participant.
            Write join = Write::update(chatPath, {}, {});
            join.transforms.push_back({FieldPath({"participantUids"}), store::TransformKind::arrayUnion,
                                       Value{store::Array{Value{mechanic}}}});
            commit.writes.push_back(std::move(join));
        }
    }

    const std::string status = textOf(order, "status");
    const std::string previousStatus = textOf(before, "status");
    const std::string answer = approvalWord(order);
    // An answer counts only when the approval word changed to approved or rejected. A move back to
    // pending alerts nobody.
    const bool answered = answer != approvalWord(before) &&
                          (answer == word(ApprovalStatus::approved) || answer == word(ApprovalStatus::rejected));
    // One order alert per change, and a quote answer takes precedence. So when the same write also
    // moves the status (an approval to "aprobada"), the owner gets no status alert.
    if (answered) {
        addAlert(commit, context.reader,
                 {textOf(order, "advisorUid"), records::NotificationCategory::orders, orderTitle(order),
                  alertText(answer == word(ApprovalStatus::approved) ? alert_texts::orderApprovalApproved
                                                                     : alert_texts::orderApprovalRejected),
                  "/staff/orders/" + orderId, dealershipId});
    } else if (status != previousStatus) {
        // Any other status change alerts the owner with the new status's label and a link to the
        // owner's order page.
        addAlert(commit, context.reader,
                 {textOf(order, "ownerUid"), records::NotificationCategory::orders, orderTitle(order),
                  alertText(orderStatusLabel(status)), "/owner/orders/" + orderId, dealershipId});
    }

    // The change that made the order "entregada" delivers it, once: from the stored order, so an
    // edit landing meanwhile is read rather than lost.
    if (status == word(OrderStatus::entregada) && previousStatus != word(OrderStatus::entregada)) {
        // Re-reads the order. A stored "deliveredAt" means the order was delivered already, and a
        // missing order delivers nothing.
        if (const auto stored = context.reader.get(context.path); stored && !fieldOf(*stored, "deliveredAt"))
            deliver(commit, context, *stored);
    }
    return commit;
}

store::CommitRequest totalOrderPayments(const store::DutyContext& context) {
    // A missing side (a create's before, a removal's after) or a non-numeric amount counts as the
    // integer 0.
    const auto amount = [](const std::optional<Document>& payment) {
        const Value* value = payment ? fieldOf(*payment, "amount") : nullptr;
        return value && value->isNumber() ? *value : Value{std::int64_t{0}};
    };
    // Example: an amount edited from 100 to 80 gives -20, a removed payment of 100 gives -100, and
    // a new one of 100 gives 100.
    const Value change = exactDifference(amount(context.after), amount(context.before));
    if (change.isNumber() && change.asNumber() == 0) return {};
    // From "serviceOrders/{orderId}/payments/{paymentId}", the first parent is the payments
    // collection and the second is the order.
    const ResourcePath orderPath = context.path.parent().parent();
    if (!context.reader.get(orderPath)) return {};
    Write total = Write::update(orderPath, {}, {});
    total.transforms.push_back({FieldPath({"paidTotal"}), store::TransformKind::increment, change});
    return {{std::move(total)}, {}};
}

}  // namespace velmorant::server
