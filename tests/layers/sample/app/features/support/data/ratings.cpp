// Against the order: a feature folder that has no place in it.
#include "features/invoices/domain/invoice.h"
#include "features/orders/data/service_order_providers.h"
