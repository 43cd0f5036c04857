/*
 * Charges an account for the writes that start server duties, refusing the request when its pace
 * would need a wait.
 */
#include "velmorant/store/duty_write_rate.h"

#include "velmorant/store/store_error.h"

#include <algorithm>
#include <limits>

namespace velmorant::store {

void DutyWriteRate::take(const std::string& account, std::size_t writes, Timestamp now) {
    // The count is clamped to the int64 range before charging.
    const auto amount =
        static_cast<std::int64_t>(std::min<std::size_t>(writes, std::numeric_limits<std::int64_t>::max()));
    // The wait is checked before anything is taken, and the refusal carries the wait in seconds as
    // the time to retry.
    if (const std::int64_t wait = pace_.waitMicros(account, amount, now)) {
        refuseForNow("One account may make " + std::to_string(pace_.limits().burst) +
                         " writes that start server duties at once and " + std::to_string(pace_.limits().perSecond) +
                         " a second after that; wait a moment and send it again.",
                     kWritePaceReason, retryAfterSecondsOf(wait));
    }
    pace_.take(account, amount, now);
}

}  // namespace velmorant::store
