#pragma once
// Service orders as providers. Every family member ends its query when nobody watches it.

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/orders/data/service_order_repository.h"

#include <memory>

namespace velmorant {

// The repository on the store client of the run, kept for the scope's life.
extern const Provider<std::shared_ptr<ServiceOrderRepository>> serviceOrderRepositoryProvider;
// One order by id; none while it does not exist.
extern const Family<StreamProvider<std::optional<ServiceOrder>>, QString> serviceOrderProvider;
extern const Family<StreamProvider<QList<OrderItem>>, QString> orderItemsProvider;
extern const Family<StreamProvider<QList<OrderPayment>>, QString> orderPaymentsProvider;
// The current dealership's orders in these stored states (compared by content); fails outside a
// staff session.
extern const Family<StreamProvider<QList<ServiceOrder>>, QStringList> ordersByStatusProvider;
// A vehicle's orders for the session: staff see their dealership's, owners their own, anybody else
// one empty list.
extern const Family<StreamProvider<QList<ServiceOrder>>, QString> vehicleOrdersProvider;

}  // namespace velmorant
