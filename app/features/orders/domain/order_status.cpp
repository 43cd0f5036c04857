/*
 * Maps order states and quote answers to and from their stored words through two StoredWords
 * tables, each with its own fallback. From the full list of states it also derives which moves are
 * offered and which states count as open.
 */
#include "features/orders/domain/order_status.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kStatusWords(records::kOrderStatusWords, OrderStatus::abierta);
constexpr StoredWords kApprovalWords(records::kApprovalWords, ApprovalStatus::pending);

}  // namespace

QString orderStatusValue(OrderStatus status) { return kStatusWords.value(status); }
OrderStatus orderStatusFromValue(const std::optional<QString>& word) { return kStatusWords.fromValue(word); }

QList<OrderStatus> allOrderStatuses() {
    const auto members = kStatusWords.members();
    return QList<OrderStatus>(members.begin(), members.end());
}

bool isFinalOrderStatus(OrderStatus status) {
    return status == OrderStatus::entregada || status == OrderStatus::cancelada;
}

// From a final state the list is empty; otherwise it holds every state but the current one,
// earlier states included.
QList<OrderStatus> nextOptions(OrderStatus status) {
    QList<OrderStatus> options;
    if (isFinalOrderStatus(status)) return options;
    for (OrderStatus candidate : allOrderStatuses())
        if (candidate != status) options << candidate;
    return options;
}

// Built once at startup; kStatusWords is constexpr, so it is ready before this initializer runs.
const QStringList kOpenOrderStatuses = [] {
    QStringList words;
    for (OrderStatus status : allOrderStatuses())
        if (!isFinalOrderStatus(status)) words << orderStatusValue(status);
    return words;
}();

QString approvalStatusValue(ApprovalStatus status) { return kApprovalWords.value(status); }
ApprovalStatus approvalStatusFromValue(const std::optional<QString>& word) { return kApprovalWords.fromValue(word); }

}  // namespace velmorant
