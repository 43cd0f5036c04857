#pragma once
// A pace per account: an allowance of `burst` units at once that refills at `perSecond` units a
// second (a bucket). An ask larger than the burst waits for a whole allowance and takes all of it,
// so every ask passes in time. Memory follows the accounts whose allowance is not whole again.

#include "velmorant/store/document.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace velmorant::store {

struct PaceLimits {
    std::int64_t perSecond = 0;  // 0: not paced
    std::int64_t burst = 0;
};

class AccountPace {
public:
    explicit AccountPace(PaceLimits limits);

    // How long the account waits until `amount` units are there: 0 when they are now.
    std::int64_t waitMicros(const std::string& account, std::int64_t amount, Timestamp now) const;
    // Takes `amount` units (they may go below nothing: the next asks wait the longer).
    void take(const std::string& account, std::int64_t amount, Timestamp now);
    const PaceLimits& limits() const { return limits_; }
    // The accounts tracked now (for tests of the memory bound).
    std::size_t trackedAccounts() const { return buckets_.size(); }

private:
    struct Bucket {
        std::int64_t microUnits;  // the allowance left, in millionths of a unit
        Timestamp at;             // when it was last counted
    };
    bool paced(const std::string& account, std::int64_t amount) const;
    std::int64_t available(const std::string& account, Timestamp now) const;
    std::int64_t asked(std::int64_t amount) const;
    std::int64_t refilled(const Bucket& bucket, Timestamp now) const;
    void forgetFullBuckets(Timestamp now);

    PaceLimits limits_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweepAt_ = 1024;
};

// Seconds to wait, rounded up and at least one, for a wait in microseconds.
int retryAfterSecondsOf(std::int64_t waitMicros);

}  // namespace velmorant::store
