/*
 * Turns order states, item kinds, quote approvals and payment methods into labels in the given
 * language. It also maps each order state to the name of a colour family. OrderStatusStyle gives
 * QML the same label and family from a stored state word.
 */
#include "features/orders/presentation/widgets/order_labels.h"

#include "core/l10n/localization_scope.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

// Every enumerator has a case; the empty return after the switch covers a value outside the enum.
QString orderStatusLabel(const AppLocalizations& texts, OrderStatus status) {
    switch (status) {
    case OrderStatus::abierta: return texts.orderStatusAbierta();
    case OrderStatus::diagnostico: return texts.orderStatusDiagnostico();
    case OrderStatus::cotizada: return texts.orderStatusCotizada();
    case OrderStatus::aprobada: return texts.orderStatusAprobada();
    case OrderStatus::enProceso: return texts.orderStatusEnProceso();
    case OrderStatus::lista: return texts.orderStatusLista();
    case OrderStatus::entregada: return texts.orderStatusEntregada();
    case OrderStatus::cancelada: return texts.orderStatusCancelada();
    }
    // Reached only for a value that is not one of the eight states.
    return {};
}

QString orderItemKindLabel(const AppLocalizations& texts, OrderItemKind kind) {
    // Any kind other than labour reads as part.
    return kind == OrderItemKind::labor ? texts.orderItemKindLabor() : texts.orderItemKindPart();
}

QString approvalStatusLabel(const AppLocalizations& texts, ApprovalStatus status) {
    switch (status) {
    case ApprovalStatus::pending: return texts.orderApprovalPending();
    case ApprovalStatus::approved: return texts.orderApprovalApproved();
    case ApprovalStatus::rejected: return texts.orderApprovalRejected();
    }
    return {};
}

QString paymentMethodLabel(const AppLocalizations& texts, PaymentMethod method) {
    switch (method) {
    case PaymentMethod::efectivo: return texts.paymentMethodEfectivo();
    case PaymentMethod::tarjeta: return texts.paymentMethodTarjeta();
    case PaymentMethod::transferencia: return texts.paymentMethodTransferencia();
    case PaymentMethod::otro: return texts.paymentMethodOtro();
    }
    return {};
}

QString paymentLabel(const AppLocalizations& texts, const OrderPayment& payment) {
    // A negative amount is a refund whatever its method: -20 reads as a refund, while 20 by card
    // reads as the card label.
    return payment.amount.toDouble() < 0 ? texts.paymentRefund() : paymentMethodLabel(texts, payment.method);
}

QString orderStatusFamily(OrderStatus status) {
    switch (status) {
    case OrderStatus::cotizada: return QStringLiteral("tertiary");
    case OrderStatus::lista: return QStringLiteral("primary");
    case OrderStatus::entregada:
    case OrderStatus::cancelada: return QStringLiteral("surface");
    // Open, diagnosis, approved and in-progress orders all fall here and share the secondary
    // family.
    default: return QStringLiteral("secondary");
    }
}

QString OrderStatusStyle::label(const QString& statusWord, AppLocalizations* texts) const {
    // With no texts passed, the label comes from the active language in LocalizationScope.
    return orderStatusLabel(texts ? *texts : LocalizationScope::instance().texts(), orderStatusFromValue(statusWord));
}

QString OrderStatusStyle::family(const QString& statusWord) const {
    // The stored word is first turned into a state, so family gives the same result as
    // orderStatusFamily for that state.
    return orderStatusFamily(orderStatusFromValue(statusWord));
}

}  // namespace velmorant
