#pragma once
// The stored words of a service order: its "status", its quote's approval, its items' "kind" and its
// payments' "method".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// The states of a service order, in declaration order. `entregada` (delivered) and `cancelada`
// (cancelled) are final.
enum class OrderStatus { abierta, diagnostico, cotizada, aprobada, enProceso, lista, entregada, cancelada };

inline constexpr StoredWords<OrderStatus, 8> kOrderStatusWords({{{OrderStatus::abierta, "abierta"},
                                                                 {OrderStatus::diagnostico, "diagnostico"},
                                                                 {OrderStatus::cotizada, "cotizada"},
                                                                 {OrderStatus::aprobada, "aprobada"},
                                                                 {OrderStatus::enProceso, "en_proceso"},
                                                                 {OrderStatus::lista, "lista"},
                                                                 {OrderStatus::entregada, "entregada"},
                                                                 {OrderStatus::cancelada, "cancelada"}}});

// The word `status` is stored as.
constexpr std::string_view word(OrderStatus status) { return kOrderStatusWords.word(status); }

// The customer's answer to the quote.
enum class ApprovalStatus { pending, approved, rejected };

inline constexpr StoredWords<ApprovalStatus, 3> kApprovalWords({{{ApprovalStatus::pending, "pending"},
                                                                 {ApprovalStatus::approved, "approved"},
                                                                 {ApprovalStatus::rejected, "rejected"}}});

// The word `answer` is stored as.
constexpr std::string_view word(ApprovalStatus answer) { return kApprovalWords.word(answer); }

// How a payment of the order ("payments") was made.
enum class PaymentMethod { efectivo, tarjeta, transferencia, otro };

inline constexpr StoredWords<PaymentMethod, 4> kPaymentMethodWords({{{PaymentMethod::efectivo, "efectivo"},
                                                                     {PaymentMethod::tarjeta, "tarjeta"},
                                                                     {PaymentMethod::transferencia, "transferencia"},
                                                                     {PaymentMethod::otro, "otro"}}});
// In the order of every method list.
inline constexpr std::array<PaymentMethod, 4> kPaymentMethods = kPaymentMethodWords.members();

// What a line of the order's estimate ("items") charges for.
enum class OrderItemKind { labor, part };

inline constexpr StoredWords<OrderItemKind, 2> kOrderItemKindWords({{{OrderItemKind::labor, "labor"},
                                                                     {OrderItemKind::part, "part"}}});

}  // namespace velmorant::records
