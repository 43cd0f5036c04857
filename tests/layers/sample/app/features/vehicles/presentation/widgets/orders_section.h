// Against the order: a lower feature includes a higher one; the same feature's files are fine.
#include "features/orders/domain/service_order.h"
#include "features/vehicles/domain/vehicle.h"
