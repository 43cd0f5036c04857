/*
 * Backs the payment sheet. save checks the typed amount, and only when nothing is in flight and a
 * user id is known does it set saving and start the saveNow coroutine, which writes the payment
 * through the repository. On success saveNow emits saved and leaves saving set; on failure it
 * clears saving and raises the error text. orderId and currency are read when saveNow runs, so
 * they need to be set before save is called.
 */
#include "order_payment_sheet_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "features/orders/data/service_order_providers.h"
#include "order_labels.h"
#include "order_number_text.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

using records::kPaymentMethods;

OrderPaymentSheetModel::OrderPaymentSheetModel(QObject* parent) : FeedbackScreenModel(parent) {}

void OrderPaymentSheetModel::setOrderId(const QString& id) {
    orderId_ = id;
    emit changed();
}

void OrderPaymentSheetModel::setCurrency(const QString& code) {
    currency_ = code;
    emit changed();
}

QStringList OrderPaymentSheetModel::methodLabels() const {
    QStringList labels;
    for (PaymentMethod method : kPaymentMethods) labels << paymentMethodLabel(activeTexts(), method);
    return labels;
}

QRegularExpression OrderPaymentSheetModel::amountCharacters() const { return signedNumberCharacters(); }

void OrderPaymentSheetModel::save(const QString& amount, int method, const QString& note) {
    guarded([&] {
        // The error is written and announced before the other checks, so a valid amount clears an
        // earlier error even when the save then stops for another reason.
        amountError_ = paymentAmount(amount) ? QString() : activeTexts().errorValidation();
        emit changed();
        if (!amountError_.isEmpty() || saving_ || !container()) return;
        const std::optional<QString> uid = container()->read(currentUidProvider);
        if (!uid) return;
        saving_ = true;
        emit changed();
        // The method index is clamped into kPaymentMethods, so -1 picks the first method and any
        // index past the end picks the last.
        spawn(saveNow(amount, std::clamp(method, 0, int(kPaymentMethods.size()) - 1), note, *uid));
    });
}

Task<> OrderPaymentSheetModel::saveNow(QString amount, int method, QString note, QString uid) {
    OwnerGuard guard(this);
    const auto repository = container()->read(serviceOrderRepositoryProvider);
    // The amount is parsed again from the same text that save already checked, which is why the
    // dereference holds.
    const Outcome<> payment = co_await outcomeOf(repository->addPayment(
        *paymentAmount(amount), currency_, kPaymentMethods[std::size_t(method)], note, orderId_, uid));
    // When the guard no longer holds after the await, the coroutine returns without touching the
    // model's state or emitting anything.
    if (!guard) co_return;
    if (!payment.failure) {
        emit saved();
        co_return;
    }
    saving_ = false;
    emit changed();
    emit errorRaised(errorText(payment.failure));
}

}  // namespace velmorant
