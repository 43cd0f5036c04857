/*
 * Feeds one tab of the orders board. update watches the orders in the tab's statuses, keeps them
 * in orders_ and emits ordersChanged, which a table model can follow; writeTiles turns the same
 * list into card rows only while showTiles is true. A change of tab only requests an update, while
 * a change of language or of showTiles rewrites the cards from the held orders without a new
 * query.
 */
#include "features/orders/presentation/widgets/orders_list_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/screens/staff_orders_screen_model.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QVariantMap OrdersListModel::tileFor(const AppLocalizations& texts, const ServiceOrder& order,
                                     const QString& localeName) {
    // A total of 0 or below leaves the line empty instead of showing zero money.
    const bool hasTotal = order.estimate.total > 0;
    return {{"title", texts.ordersOrderTitle(order.folio())},
            {"status", orderStatusValue(order.status)},
            {"vehicle", order.vehicleLabel.value_or(QStringLiteral("—"))},
            {"customer", order.ownerName.value_or(texts.vehicleTileNoCustomer())},
            {"updated", order.updatedAt ? Formatters::dateShort(*order.updatedAt, localeName) : QString()},
            {"total", hasTotal ? Formatters::money(order.estimate.total.toDouble(), order.estimate.currency, localeName)
                               : QString()}};
}

OrdersListModel::OrdersListModel(QObject* parent) : ScreenModel(parent) {
    // The tiles model is a member, not a heap object; C++ ownership keeps the QML engine from
    // deleting it when a binding lets go of it.
    QQmlEngine::setObjectOwnership(&tiles_, QQmlEngine::CppOwnership);
    // The cards hold their texts, so a change of language writes them again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] {
        writeTiles();
        emit changed();
    });
}

void OrdersListModel::setTab(int tab) {
    if (tab == tab_) return;
    tab_ = tab;
    requestUpdate();
}

void OrdersListModel::setShowTiles(bool show) {
    if (show == showTiles_) return;
    showTiles_ = show;
    writeTiles();
    emit changed();
}

QString OrdersListModel::emptyTitle() const {
    return StaffOrdersScreenModel::tab(LocalizationScope::instance().texts(), tab_).emptyTitle;
}

QString OrdersListModel::emptyMessage() const {
    return StaffOrdersScreenModel::tab(LocalizationScope::instance().texts(), tab_).emptyMessage;
}

void OrdersListModel::writeTiles() {
    // Hidden cards drop all their rows, so turning showTiles back on rebuilds every card from
    // orders_.
    if (!showTiles_) {
        tiles_.clear();
        return;
    }
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    documents.reserve(orders_.size());
    for (const ServiceOrder& order : orders_)
        documents.append({order.id, tileFor(scope.texts(), order, scope.localeName())});
    tiles_.sync(documents);
}

void OrdersListModel::update(Ref& ref) {
    const QStringList& statuses = StaffOrdersScreenModel::tab(LocalizationScope::instance().texts(), tab_).statuses;
    const AsyncValue<QList<ServiceOrder>> value = watchContent(ref, ordersByStatusProvider(statuses));
    const QList<ServiceOrder>* shown = value.valueOrNull();
    // While loading or after an error there is no value, so the list reads as empty; empty() still
    // reports false then because it also checks loading and error.
    QList<ServiceOrder> orders = shown ? *shown : QList<ServiceOrder>();
    // An identical list stops here, so a repeated result rewrites no cards and does not make the
    // table rebuild.
    if (orders == orders_) return;
    orders_ = std::move(orders);
    writeTiles();
    emit ordersChanged();
}

}  // namespace velmorant
