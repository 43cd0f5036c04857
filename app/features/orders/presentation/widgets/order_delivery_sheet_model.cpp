/*
 * Checks the mileage out typed on the delivery sheet and, when it holds, asks the order controller
 * to move the order to "entregada" with that reading. submit checks the mileage straight away and
 * starts submitNow. submitNow waits for the controller and emits delivered only on success, while
 * the model still exists. update copies the controller's loading state into busy.
 */
#include "order_delivery_sheet_model.h"

#include "core/errors/localized_error.h"
#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "order_number_text.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// Accepts only text that is all digits once trimmed: " 1200 " gives 1200, while "12a" or "" gives
// nullopt. A number too large for qint64 makes toLongLong fail, which also gives nullopt.
std::optional<qint64> wholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || digitsInput(trimmed) != trimmed) return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

OrderDeliverySheetModel::OrderDeliverySheetModel(QObject* parent) : ScreenModel(parent) {}

void OrderDeliverySheetModel::setOrderId(const QString& id) {
    orderId_ = id;
    emit changed();
}

void OrderDeliverySheetModel::setKmInText(const QString& text) {
    kmInText_ = text;
    emit changed();
}

QString OrderDeliverySheetModel::filterDigits(const QString& text) const { return digitsInput(text); }

QString OrderDeliverySheetModel::mileageErrorFor(const QString& text) const {
    const std::optional<qint64> km = wholeNumber(text);
    if (!km) return localizedErrorKey(activeTexts(), QStringLiteral("errorInvalidOdometer"));
    // With no mileage in, the bound is 0. With a mileage in of 1500, a reading of 1499 is refused
    // and 1500 is accepted.
    if (*km < wholeNumber(kmInText_).value_or(0))
        return localizedErrorKey(activeTexts(), QStringLiteral("errorOdometerLowerThanCurrent"));
    return {};
}

void OrderDeliverySheetModel::submit(const QString& mileage) {
    guarded([&] {
        // The error is shown before the busy check, so a wrong reading is reported even while
        // another action runs.
        mileageError_ = mileageErrorFor(mileage);
        emit changed();
        if (!mileageError_.isEmpty() || busy_ || !container()) return;
        // wholeNumber has a value here, because mileageErrorFor returns an empty text only after
        // it parsed.
        spawn(submitNow(orderId_, *wholeNumber(mileage)));
    });
}

Task<> OrderDeliverySheetModel::submitNow(QString orderId, qint64 kmOut) {
    OwnerGuard guard(this);
    const bool done = co_await container()
                          ->notifier(serviceOrderControllerProvider)
                          .changeStatus(orderId, OrderStatus::entregada, kmOut);
    // The guard tells whether this model still exists after the await, so no signal is emitted
    // from a destroyed sheet.
    if (guard && done) emit delivered();
}

void OrderDeliverySheetModel::update(Ref& ref) { busy_ = ref.watch(serviceOrderControllerProvider).isLoading(); }

}  // namespace velmorant
