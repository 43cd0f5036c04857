/*
 * Converts odometer sources to and from their stored words through one constant table over the
 * records' word list, falling back to staff.
 */
#include "features/vehicles/domain/odometer_source.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kOdometerSourceText(records::kOdometerSourceWords, OdometerSource::staff);

}  // namespace

QString odometerSourceValue(OdometerSource source) { return kOdometerSourceText.value(source); }

OdometerSource odometerSourceFromValue(const QString& word) { return kOdometerSourceText.fromValue(word); }

}  // namespace velmorant
