/*
 * Turns a failure's retry-after seconds into milliseconds: none or negative gives 0, and 90 gives
 * the 60,000 cap.
 */
#include "refusal_wait.h"

#include <algorithm>

namespace velmorant::cloud {

int refusalWaitMs(const CloudFailure& failure) {
    if (failure.retryAfterSeconds() <= 0) return 0;
    return static_cast<int>(std::min<qint64>(qint64(failure.retryAfterSeconds()) * 1000, kLongestRefusalWaitMs));
}

}  // namespace velmorant::cloud
