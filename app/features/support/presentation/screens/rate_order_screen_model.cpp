/*
 * Backs the rating page. The route sets the order and sometimes a dealership, and update() reads
 * the order's dealership only when the route handed none. send() starts an asynchronous rate call
 * on the support controller. The setters ask for a fresh update() only when the value really
 * changes, and busy mirrors the controller's loading state. A successful send shows a thanks
 * message and pops the route, but only if the page still exists when the call returns.
 */
#include "features/support/presentation/screens/rate_order_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/orders/data/service_order_providers.h"
#include "features/support/presentation/controllers/support_controller.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

void RateOrderScreenModel::setOrderId(const QString& id) {
    if (id == orderId_) return;
    orderId_ = id;
    requestUpdate();
}

void RateOrderScreenModel::setDealershipId(const QString& id) {
    if (id == dealershipId_) return;
    dealershipId_ = id;
    requestUpdate();
}

QString RateOrderScreenModel::targetDealershipId() const {
    // The route's dealership wins over the order's. For example, if the route gave none and the
    // order names "d1", the result is "d1"; if the route gave "d2", the result is "d2" whatever
    // the order says.
    return dealershipId_.isEmpty() ? orderDealershipId_ : dealershipId_;
}

void RateOrderScreenModel::setScore(int star) {
    guarded([&] {
        // Stars outside 1 to 5, and the current score, are ignored, so changed fires only on a
        // real change.
        if (star < 1 || star > 5 || star == score_) return;
        score_ = star;
        emit changed();
    });
}

void RateOrderScreenModel::send(const QString& comment) {
    guarded([&] {
        if (!container() || !canSend()) return;
        spawn(sendNow(comment, targetDealershipId(), score_, orderId_));
    });
}

Task<> RateOrderScreenModel::sendNow(QString comment, QString dealershipId, int score, QString orderId) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    const bool sent = co_await scope->notifier(supportControllerProvider).rate(comment, dealershipId, score, orderId);
    // A failed rate leaves its error in the controller's state, which listenForErrors surfaces. A
    // gone page must not be touched.
    if (!guard || !sent) co_return;
    showMessage(LocalizationScope::instance().texts().rateOrderThanks());
    scope->read(appRouterProvider)->pop();
}

void RateOrderScreenModel::update(Ref& ref) {
    // Cleared on each pass, so an order that vanishes or a route that later hands a dealership
    // leaves no stale value.
    orderDealershipId_.clear();
    // Only a route that handed no dealership needs the order.
    if (dealershipId_.isEmpty() && !orderId_.isEmpty()) {
        const AsyncValue<std::optional<ServiceOrder>> order = ref.watch(serviceOrderProvider(orderId_));
        // An errored read counts as unknown, so send stays disabled instead of using an earlier
        // value.
        const std::optional<ServiceOrder>* known = order.hasError() ? nullptr : order.valueOrNull();
        if (known && *known) orderDealershipId_ = (*known)->dealershipId;
    }
    busy_ = ref.watch(supportControllerProvider).isLoading();
    listenForErrors(ref, supportControllerProvider);
}

}  // namespace velmorant
