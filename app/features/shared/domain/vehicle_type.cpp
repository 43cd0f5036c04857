/*
 * Converts vehicle types to and from their stored words through one StoredWords table, with otro
 * as the fallback for unknown words.
 */
#include "features/shared/domain/vehicle_type.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kVehicleTypeText(records::kVehicleTypeWords, VehicleType::otro);

}  // namespace

QString vehicleTypeValue(VehicleType type) { return kVehicleTypeText.value(type); }

VehicleType vehicleTypeFromValue(const QString& word) { return kVehicleTypeText.fromValue(word); }

}  // namespace velmorant
