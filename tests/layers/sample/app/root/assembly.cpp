// Allowed: the assembly includes every feature, screens too.
#include "features/support/data/support_providers.h"
#include "features/vehicles/presentation/screens/staff_vehicle_screen_model.h"
