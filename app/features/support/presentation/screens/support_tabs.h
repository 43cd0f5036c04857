#pragma once
#include "features/dealership/domain/dealership_features.h"

#include <QStringList>
#include <optional>

namespace velmorant {

// The staff inbox's tabs, in order: "faults" unless the dealership's switches are known and fault
// reports are off (so the inbox shows them while the dealership loads); "assistance" once the switches
// are known and towing is on.
QStringList supportTabs(const std::optional<DealershipFeatures>& features);

}  // namespace velmorant
