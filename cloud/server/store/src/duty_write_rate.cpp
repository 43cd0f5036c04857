#include "velmorant/store/duty_write_rate.h"

#include "velmorant/store/store_error.h"

#include <algorithm>
#include <limits>

namespace velmorant::store {

namespace {
constexpr std::int64_t microsPerSecond = 1'000'000;
// Far beyond any real setting; keeps the sums in millionths of a write within 64 bits.
constexpr std::int64_t largestLimit = 1'000'000'000'000;
}  // namespace

DutyWriteRate::DutyWriteRate(DutyWriteLimits limits)
    : limits_{std::clamp<std::int64_t>(limits.perSecond, 0, largestLimit),
              std::clamp<std::int64_t>(limits.burst, 0, largestLimit)} {}

std::int64_t DutyWriteRate::refilled(const Bucket& bucket, Timestamp now) const {
    const std::int64_t full = limits_.burst * microsPerSecond;
    const std::int64_t elapsed = std::max<std::int64_t>(now.micros - bucket.at.micros, 0);
    // The allowance grows perSecond writes per second: perSecond millionths of a write per microsecond.
    if (elapsed >= (full - bucket.microWrites) / std::max<std::int64_t>(limits_.perSecond, 1) + 1) return full;
    return bucket.microWrites + elapsed * limits_.perSecond;
}

void DutyWriteRate::take(const std::string& account, std::size_t writes, Timestamp now) {
    if (limits_.perSecond <= 0 || account.empty() || writes == 0) return;
    if (buckets_.size() >= sweepAt_) forgetFullBuckets(now);
    const std::int64_t full = limits_.burst * microsPerSecond;
    const auto [found, isNew] = buckets_.try_emplace(account, Bucket{full, now});
    Bucket& bucket = found->second;
    const std::int64_t available = isNew ? full : refilled(bucket, now);
    const std::int64_t asked = writes > static_cast<std::size_t>(limits_.burst)
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : static_cast<std::int64_t>(writes) * microsPerSecond;
    if (asked > available) {
        if (isNew) buckets_.erase(found);
        fail(ErrorCode::resourceExhausted,
             "One account may make " + std::to_string(limits_.burst) + " writes that start server duties at once and " +
                 std::to_string(limits_.perSecond) + " a second after that; wait a moment and send it again.");
    }
    bucket = Bucket{available - asked, now};
}

void DutyWriteRate::forgetFullBuckets(Timestamp now) {
    const std::int64_t full = limits_.burst * microsPerSecond;
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= full; });
    sweepAt_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

}  // namespace velmorant::store
