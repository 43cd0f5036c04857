#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <velmorant/records/service_order.h>

namespace velmorant {

// The states of a service order, in declaration order. `entregada` (delivered) and `cancelada`
// (cancelled) are final.
using records::OrderStatus;

// The stored word ("en_proceso" for enProceso).
QString orderStatusValue(OrderStatus status);
// The member of the stored word; `abierta` for any other text and for none.
OrderStatus orderStatusFromValue(const std::optional<QString>& word);
// Every state in declaration order.
QList<OrderStatus> allOrderStatuses();
bool isFinalOrderStatus(OrderStatus status);
// The states staff may move an order to: none from a final state, else every other state.
QList<OrderStatus> nextOptions(OrderStatus status);
// The stored words of the open states (every state but the final ones), in declaration order.
extern const QStringList kOpenOrderStatuses;

// The customer's answer to the quote.
using records::ApprovalStatus;
QString approvalStatusValue(ApprovalStatus status);
ApprovalStatus approvalStatusFromValue(const std::optional<QString>& word);  // fallback `pending`

}  // namespace velmorant
