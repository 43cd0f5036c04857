/*
 * Converts vehicle link statuses to and from their stored words through one constant table over
 * the records' word list, falling back to unlinked.
 */
#include "features/vehicles/domain/vehicle_link_status.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kVehicleLinkStatusText(records::kVehicleLinkStatusWords, VehicleLinkStatus::unlinked);

}  // namespace

QString vehicleLinkStatusValue(VehicleLinkStatus status) { return kVehicleLinkStatusText.value(status); }

VehicleLinkStatus vehicleLinkStatusFromValue(const QString& word) { return kVehicleLinkStatusText.fromValue(word); }

}  // namespace velmorant
