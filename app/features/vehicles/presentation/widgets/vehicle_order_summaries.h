#pragma once
// The orders of a vehicle as its pages' "Service orders" section shows them. The orders are a feature
// above the vehicles: what the section needs of them is declared here and defined where the app is
// assembled (app/root/vehicle_order_summaries.cpp), from the orders' vehicleOrdersProvider and labels.

#include "core/state/async_value.h"
#include "core/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

class AppLocalizations;

struct VehicleOrderSummary {
    QString id;
    QString folio;  // the order's number as shown ("#7")
    std::optional<QDateTime> createdAt;
    QString status;        // the stored word of its state
    QString statusFamily;  // the colour family of its state's pill (StatusPill)
    bool operator==(const VehicleOrderSummary&) const = default;
};

// The vehicle's orders (by vehicle id) as the session may see them, in the orders' own order.
extern const Family<Provider<AsyncValue<QList<VehicleOrderSummary>>>, QString> vehicleOrderSummariesProvider;

// The shown name of an order state (its stored word) in the language of `texts`.
QString vehicleOrderStatusLabel(const AppLocalizations& texts, const QString& statusWord);

}  // namespace velmorant
