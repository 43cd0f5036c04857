#pragma once
// What the service does after service orders and their payments change: numbers each new order
// per dealership and opens its conversation, keeps the paid total, handles the first delivery
// (the vehicle's last service, loyalty points) and raises the owner's and the advisor's alerts.

#include <velmorant/store/duties.h>

namespace velmorant::server {

// A new order: its number from the dealership's counter ("orderCounters/{dealershipId}", read by
// the server only), its conversation "chats/{id}" and its "chatId", in one commit. `engine` lists
// the dealership's members.
store::CommitRequest numberNewOrder(const store::DutyContext& context, store::StorageEngine& engine);
// A changed order: a newly assigned mechanic joins the conversation; the change that moves it to
// "entregada" sets "deliveredAt", the vehicle's last service and the owner's points (from the
// stored order, once: only while it lacks "deliveredAt"); status changes by staff alert the owner,
// quote answers the advisor.
store::CommitRequest followOrderChange(const store::DutyContext& context);
// Any payment change: the order's "paidTotal" moves by the change of the payment's amount (a
// running sum, never a re-read of every payment).
store::CommitRequest totalOrderPayments(const store::DutyContext& context);

// a − b, exact: an integer while both are and the difference fits, else a real.
store::Value exactDifference(const store::Value& a, const store::Value& b);

}  // namespace velmorant::server
