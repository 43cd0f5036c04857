#pragma once
// What the service does after service orders and their payments change: numbers each new order
// per dealership and opens its conversation, keeps the paid total, handles the first delivery
// (the vehicle's last service, loyalty points) and raises the owner's and the advisor's alerts.

#include <velmorant/store/triggers.h>

#include <functional>
#include <vector>

namespace velmorant::server {

// The documents of a collection (the duties read members and payments this way).
using CollectionLister = std::function<std::vector<store::Document>(const store::ResourcePath& collection)>;

// A new order: its number from the dealership's counter ("orderCounters/{dealershipId}", read by
// the server only), its conversation "chats/{id}" and its "chatId", in one commit.
store::CommitRequest numberNewOrder(const store::TriggerContext& context, const CollectionLister& list);
// A changed order: a newly assigned mechanic joins the conversation; the first move to
// "entregada" sets "deliveredAt", the vehicle's last service and the owner's points; status changes
// by staff alert the owner, quote answers the advisor.
store::CommitRequest followOrderChange(const store::TriggerContext& context);
// Any payment change: the order's "paidTotal" becomes the exact sum of its payments' amounts.
store::CommitRequest totalOrderPayments(const store::TriggerContext& context, const CollectionLister& list);

// The exact sum of numbers: an integer while every value is one and the sum fits, else a real.
store::Value exactSum(const std::vector<store::Value>& numbers);

}  // namespace velmorant::server
