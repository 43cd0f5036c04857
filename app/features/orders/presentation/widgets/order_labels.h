#pragma once
#include "features/orders/domain/order_item.h"
#include "features/orders/domain/order_payment.h"
#include "features/orders/domain/order_status.h"

#include "l10n/generated/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// The words an order's state and vocabulary read as, in the given texts' language.
QString orderStatusLabel(const AppLocalizations& texts, OrderStatus status);
QString orderItemKindLabel(const AppLocalizations& texts, OrderItemKind kind);
// The quote card's line for the customer's answer.
QString approvalStatusLabel(const AppLocalizations& texts, ApprovalStatus status);
QString paymentMethodLabel(const AppLocalizations& texts, PaymentMethod method);
// A payment's label: "Refund" for a negative amount, else its method.
QString paymentLabel(const AppLocalizations& texts, const OrderPayment& payment);

// The colour-scheme family of an order state's chip: "tertiary" for a quote waiting on the customer,
// "primary" for ready for pickup, "surface" for the final states, "secondary" for every other one.
QString orderStatusFamily(OrderStatus status);

// What QML needs to draw an order state: its label in the active language and its chip's colours.
class OrderStatusStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The label of a stored status word in `texts` (QML passes `Localization.texts`, so a binding
    // follows a change of language; none means the active texts).
    Q_INVOKABLE QString label(const QString& statusWord, velmorant::AppLocalizations* texts) const;
    Q_INVOKABLE QString family(const QString& statusWord) const;
};

}  // namespace velmorant
