#pragma once
// A refusal for now: the service names a wait (Retry-After) after which the same request may pass
// (its user's pace, its disk down to the free space it keeps, its bytes in flight at their budget).
// The store's writes and the uploads hold such a request that long, at most kLongestRefusalWaitMs,
// and send it again.

#include "velmorant/cloud/cloud_failure.h"

namespace velmorant::cloud {

inline constexpr int kLongestRefusalWaitMs = 60'000;

// The wait before the refused request goes again; 0 for any other failure.
int refusalWaitMs(const CloudFailure& failure);

}  // namespace velmorant::cloud
