/*
 * Feeds a vehicle page's orders section. update() watches the summaries provider for the set
 * vehicle id and stores the orders. showOrders() turns them into localized rows keyed by order id,
 * and open() pushes the staff or owner order route according to ownerView. The texts are baked
 * into the rows, so they are rebuilt both on provider changes and on language changes. Nothing
 * loads until a vehicle id is set.
 */
#include "features/vehicles/presentation/widgets/vehicle_orders_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

VehicleOrdersModel::VehicleOrdersModel(QObject* parent) : RoutedScreenModel(parent) {
    // The row model is a member of this object, so QML must not take ownership of it and delete
    // it.
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
    // The rows hold their texts, so a change of language writes them again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { showOrders(); });
}

QVariantMap VehicleOrdersModel::rowFor(const AppLocalizations& texts, const VehicleOrderSummary& order,
                                       const QString& localeName) {
    // Folio "#7" gives the title from vehicleFileOrderTitle("#7"). An order without a creation
    // time gets an empty subtitle.
    return {{"title", texts.vehicleFileOrderTitle(order.folio)},
            {"subtitle", order.createdAt ? Formatters::dateShort(*order.createdAt, localeName) : QString()},
            {"status", order.status},
            {"statusLabel", vehicleOrderStatusLabel(texts, order.status)},
            {"statusFamily", order.statusFamily}};
}

void VehicleOrdersModel::setVehicleId(const QString& id) {
    // A repeated id is ignored. A new id asks for an update, so the provider for that id gets
    // watched.
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

void VehicleOrdersModel::setOwnerView(bool ownerView) {
    if (ownerView == ownerView_) return;
    ownerView_ = ownerView;
    // ownerView only changes where open() navigates, so the rows are not rebuilt; only a change is
    // signalled.
    emit changed();
}

QString VehicleOrdersModel::failureText() const { return LocalizationScope::instance().texts().errorGeneric(); }

QString VehicleOrdersModel::emptyText() const { return LocalizationScope::instance().texts().vehicleFileNoOrders(); }

void VehicleOrdersModel::open(const QString& orderId) {
    guarded([&] {
        // Without a container the tap is ignored.
        if (!container()) return;
        container()
            ->read(appRouterProvider)
            ->push(ownerView_ ? Routes::ownerOrder(orderId) : Routes::staffOrder(orderId));
    });
}

void VehicleOrdersModel::showOrders() {
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    for (const VehicleOrderSummary& order : orders_)
        documents.append({order.id, rowFor(scope.texts(), order, scope.localeName())});
    rows_.sync(documents);
}

void VehicleOrdersModel::update(Ref& ref) {
    // With no vehicle id nothing is watched and the rows stay as they are.
    if (vehicleId_.isEmpty()) return;
    const auto orders = watchContent(ref, vehicleOrderSummariesProvider(vehicleId_));
    // When valueOrNull gives nothing (for example loading or failed), the list empties. empty()
    // still stays false in those states because it also checks loading() and hasError().
    orders_ = orders.valueOrNull() ? *orders.valueOrNull() : QList<VehicleOrderSummary>{};
    showOrders();
}

}  // namespace velmorant
