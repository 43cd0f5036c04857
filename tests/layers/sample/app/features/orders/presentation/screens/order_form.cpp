// Allowed: a lower feature's domain and shared widgets. Against the order: its screens, and the root.
#include "features/vehicles/domain/vehicle.h"
#include "features/vehicles/presentation/widgets/vehicle_choice.h"
#include "features/vehicles/presentation/screens/staff_vehicle_screen_model.h"
#include "root/pending_route.h"
