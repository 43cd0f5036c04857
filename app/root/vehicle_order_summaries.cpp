/*
 * Turns a vehicle's service orders into the summary rows its screens list, and maps a stored
 * status word back to a localized label. The summaries provider watches that vehicle's orders, so
 * it is rebuilt whenever they change, and it is disposed once nothing watches it.
 */
#include "features/vehicles/presentation/widgets/vehicle_order_summaries.h"

#include "core/state/providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/widgets/order_labels.h"

namespace velmorant {

const Family<Provider<AsyncValue<QList<VehicleOrderSummary>>>, QString> vehicleOrderSummariesProvider =
    Provider<AsyncValue<QList<VehicleOrderSummary>>>::family<QString>(
        [](Ref& ref, const QString& vehicleId) {
            return ref.watch(vehicleOrdersProvider(vehicleId)).mapData([](const QList<ServiceOrder>& orders) {
                QList<VehicleOrderSummary> summaries;
                summaries.reserve(orders.size());
                // Each order gives one summary, in the list's own order: its id, folio, creation
                // time, status word and status family.
                for (const ServiceOrder& order : orders)
                    summaries.append({order.id, order.folio(), order.createdAt, orderStatusValue(order.status),
                                      orderStatusFamily(order.status)});
                return summaries;
            });
        },
        AutoDispose::yes);

QString vehicleOrderStatusLabel(const AppLocalizations& texts, const QString& statusWord) {
    // The word is parsed back into a status before labelling, so it must be one of the words
    // orderStatusValue produces.
    return orderStatusLabel(texts, orderStatusFromValue(statusWord));
}

}  // namespace velmorant
