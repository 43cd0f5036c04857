#pragma once
#include <QString>
#include <velmorant/records/vehicle.h>

namespace velmorant {

// Who logged a mileage reading (an odometer log's "source"), as the service checks it.
using records::OdometerSource;

QString odometerSourceValue(OdometerSource source);
// The source whose stored word equals `word` exactly; `staff` for anything else.
OdometerSource odometerSourceFromValue(const QString& word);

}  // namespace velmorant
