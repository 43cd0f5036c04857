/*
 * Gives the staff orders board its three tabs, their titles in the active language and the
 * open-order hint. It also sets canOpenOrder again from the watched session on each update, so the
 * button follows whoever is signed in.
 */
#include "features/orders/presentation/screens/staff_orders_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "features/orders/domain/order_status.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

OrdersBoardTab StaffOrdersScreenModel::tab(const AppLocalizations& texts, int index) {
    // Function-local statics live until the program ends, so the reference that OrdersBoardTab
    // keeps never dangles after tab returns.
    static const QStringList delivered{orderStatusValue(OrderStatus::entregada)};
    static const QStringList cancelled{orderStatusValue(OrderStatus::cancelada)};
    switch (index) {
    case 1: return {delivered, texts.ordersEmptyDelivered(), {}};
    case 2: return {cancelled, texts.ordersEmptyCancelled(), {}};
    // Only the active tab carries a hint under its empty title; the delivered and cancelled tabs
    // pass an empty message.
    default: return {kOpenOrderStatuses, texts.ordersEmptyActive(), texts.ordersEmptyActiveHint()};
    }
}

StaffOrdersScreenModel::StaffOrdersScreenModel(QObject* parent) : FeedbackScreenModel(parent) {}

QString StaffOrdersScreenModel::openOrderHint() const {
    // The shortcut text is added after two spaces and is not translated.
    return LocalizationScope::instance().texts().ordersOpenOrder() + QStringLiteral("  (Ctrl+N)");
}

QStringList StaffOrdersScreenModel::tabTitles() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return {texts.ordersTabActive(), texts.ordersTabDelivered(), texts.ordersTabCancelled()};
}

// Only staff editors may open orders; the flag is read again from the session each time update
// runs.
void StaffOrdersScreenModel::update(Ref& ref) { canOpenOrder_ = isStaffEditor(ref.watch(sessionProvider)); }

}  // namespace velmorant
