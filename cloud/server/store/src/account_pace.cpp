/*
 * Paces each account with a token bucket counted in millionths of a unit, so refilling perSecond
 * units a second adds exactly perSecond millionths per microsecond. An account with no bucket
 * counts as full. take records the bucket after spending, and sweeps drop buckets that have
 * refilled, since a full bucket equals having none.
 */
#include "velmorant/store/account_pace.h"

#include <algorithm>
#include <limits>

namespace velmorant::store {

namespace {
constexpr std::int64_t microsPerSecond = 1'000'000;
// Far beyond any real setting (a burst of 1 TiB of bytes fits); keeps the sums in millionths of a
// unit within 64 bits.
constexpr std::int64_t largestLimit = std::int64_t(1) << 40;
}  // namespace

AccountPace::AccountPace(PaceLimits limits)
    : limits_{std::clamp<std::int64_t>(limits.perSecond, 0, largestLimit),
              std::clamp<std::int64_t>(limits.burst, 0, largestLimit)} {}

// An account is unpaced when the rate is zero, the account name is empty or nothing is asked; then
// the wait is zero and take records nothing.
bool AccountPace::paced(const std::string& account, std::int64_t amount) const {
    return limits_.perSecond > 0 && !account.empty() && amount > 0;
}

// An amount above the burst is asked as the burst, so it waits only until the bucket is full.
std::int64_t AccountPace::asked(std::int64_t amount) const { return std::min(amount, limits_.burst) * microsPerSecond; }

std::int64_t AccountPace::refilled(const Bucket& bucket, Timestamp now) const {
    const std::int64_t full = limits_.burst * microsPerSecond;
    // Elapsed time is floored at zero when the clock goes back. The full check divides before it
    // multiplies, so elapsed * perSecond cannot overflow. E.g. with burst 10 and perSecond 2, full
    // is 10,000,000: a bucket at 4,000,000 fills after 3,000,001 microseconds, and after 1,000,000
    // it holds 6,000,000.
    const std::int64_t elapsed = std::max<std::int64_t>(now.micros - bucket.at.micros, 0);
    // The allowance grows perSecond units a second: perSecond millionths of a unit per microsecond.
    if (elapsed >= (full - bucket.microUnits) / limits_.perSecond + 1) return full;
    return bucket.microUnits + elapsed * limits_.perSecond;
}

std::int64_t AccountPace::available(const std::string& account, Timestamp now) const {
    const auto found = buckets_.find(account);
    return found == buckets_.end() ? limits_.burst * microsPerSecond : refilled(found->second, now);
}

std::int64_t AccountPace::waitMicros(const std::string& account, std::int64_t amount, Timestamp now) const {
    if (!paced(account, amount)) return 0;
    const std::int64_t missing = asked(amount) - available(account, now);
    // Rounds up to whole microseconds: 3,000,000 millionths missing at 2 per microsecond means a
    // wait of 1,500,000.
    return missing <= 0 ? 0 : (missing + limits_.perSecond - 1) / limits_.perSecond;
}

void AccountPace::take(const std::string& account, std::int64_t amount, Timestamp now) {
    if (!paced(account, amount)) return;
    if (buckets_.size() >= sweepAt_) forgetFullBuckets(now);
    const std::int64_t left = available(account, now) - asked(amount);
    // The bucket may go into debt, down to minus one full burst, so a caller that takes without
    // waiting must wait longer next time.
    buckets_.insert_or_assign(account, Bucket{std::max(left, -limits_.burst * microsPerSecond), now});
}

void AccountPace::forgetFullBuckets(Timestamp now) {
    const std::int64_t full = limits_.burst * microsPerSecond;
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= full; });
    // The next sweep waits until the map doubles, and for at least 1024 entries, so the cost of
    // sweeping stays spread out.
    sweepAt_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

int retryAfterSecondsOf(std::int64_t waitMicros) {
    // Rounds up and never answers less than one second: 1,500,000 gives 2, and 0 gives 1.
    const std::int64_t seconds = (std::max<std::int64_t>(waitMicros, 0) + microsPerSecond - 1) / microsPerSecond;
    return static_cast<int>(std::clamp<std::int64_t>(seconds, 1, std::numeric_limits<int>::max()));
}

}  // namespace velmorant::store
