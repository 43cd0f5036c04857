/*
 * Checks the item sheet's description, quantity and unit price, and saves the item through the
 * order controller when all three hold. save sets all three errors at once, so every bad field
 * shows together. It starts saveNow only when no controller action is running. saveNow emits saved
 * only if the controller reports success and this model still exists. update copies the
 * controller's loading state into busy.
 */
#include "order_item_sheet_model.h"

#include "core/errors/localized_error.h"
#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "order_labels.h"
#include "order_number_text.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

OrderItemSheetModel::OrderItemSheetModel(QObject* parent) : ScreenModel(parent) {}

void OrderItemSheetModel::setOrderId(const QString& id) {
    orderId_ = id;
    emit changed();
}

void OrderItemSheetModel::setItemId(const QString& id) {
    itemId_ = id;
    emit changed();
}

QString OrderItemSheetModel::title() const {
    // An empty item id means a new item, so the sheet gets the add title; any id gets the edit
    // title.
    return itemId_.isEmpty() ? activeTexts().orderItemsAdd() : activeTexts().orderItemEditTitle();
}

QStringList OrderItemSheetModel::kindLabels() const {
    return {orderItemKindLabel(activeTexts(), OrderItemKind::labor),
            orderItemKindLabel(activeTexts(), OrderItemKind::part)};
}

QRegularExpression OrderItemSheetModel::numberCharacters() const { return velmorant::numberCharacters(); }

void OrderItemSheetModel::save(const QString& description, int kind, const QString& quantity,
                               const QString& unitPrice) {
    guarded([&] {
        const std::optional<QString> required = Validators::required(description);
        // The validator returns an error key when the description is missing, and that key is
        // turned into a message in the active language.
        descriptionError_ = required ? localizedErrorKey(activeTexts(), *required) : QString();
        quantityError_ = positiveNumberError(activeTexts(), quantity, false);
        unitPriceError_ = positiveNumberError(activeTexts(), unitPrice, true);
        emit changed();
        // The sheet returns after setting every error, not at the first one, so the user sees all
        // problems in one pass.
        if (!descriptionError_.isEmpty() || !quantityError_.isEmpty() || !unitPriceError_.isEmpty()) return;
        // A save pressed while the controller is busy is dropped, not queued.
        if (busy_ || !container()) return;
        spawn(saveNow(description, kind, quantity, unitPrice));
    });
}

Task<> OrderItemSheetModel::saveNow(QString description, int kind, QString quantity, QString unitPrice) {
    OwnerGuard guard(this);
    // An empty id is passed as no id, so the controller receives a new item instead of an edit.
    const std::optional<QString> itemId = itemId_.isEmpty() ? std::nullopt : std::optional(itemId_);
    const bool done = co_await container()
                          ->notifier(serviceOrderControllerProvider)
                          .saveItem(description, itemId, kind == 1 ? OrderItemKind::part : OrderItemKind::labor,
                                    orderId_, *parseAmount(quantity), *parseAmount(unitPrice));
    // A failed save emits nothing, so the sheet stays open with what was typed.
    if (guard && done) emit saved();
}

// busy is true while the controller runs any action, not only this sheet's save.
void OrderItemSheetModel::update(Ref& ref) { busy_ = ref.watch(serviceOrderControllerProvider).isLoading(); }

}  // namespace velmorant
