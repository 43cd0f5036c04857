#pragma once
// The orders of a vehicle as its pages' "Service orders" section shows them. The orders are a feature
// above the vehicles: this provider is declared here and defined where the app is assembled
// (app/root/vehicle_order_summaries.cpp), from the orders' vehicleOrdersProvider.

#include "core/state/async_value.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

struct VehicleOrderSummary {
    QString id;
    QString folio;                        // the order's number as shown ("#7")
    std::optional<QDateTime> createdAt;
    QString status;                       // the stored word of its state, for the status chip
    bool operator==(const VehicleOrderSummary&) const = default;
};

// The vehicle's orders (by vehicle id) as the session may see them, in the orders' own order.
extern const Family<Provider<AsyncValue<QList<VehicleOrderSummary>>>, QString> vehicleOrderSummariesProvider;

}  // namespace velmorant
