// Against the order: the core includes a feature.
#include "features/orders/data/service_order_providers.h"
