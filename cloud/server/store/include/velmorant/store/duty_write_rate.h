#pragma once
// How many writes that start server duties (a chat message, a new order) one account may make:
// a burst at once, then a sustained number per second (a bucket that refills). The service's own
// commits carry no account and are not paced. Memory follows the accounts whose bucket is not
// full again.

#include "velmorant/store/document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace velmorant::store {

struct DutyWriteLimits {
    std::int64_t perSecond = 0;  // 0: not paced
    std::int64_t burst = 0;
};

class DutyWriteRate {
public:
    explicit DutyWriteRate(DutyWriteLimits limits);

    // Takes `writes` from the account's allowance, or throws "resource-exhausted" with a sentence
    // naming the limit and takes nothing.
    void take(const std::string& account, std::size_t writes, Timestamp now);
    // The accounts tracked now (for tests of the memory bound).
    std::size_t trackedAccounts() const { return buckets_.size(); }

private:
    struct Bucket {
        std::int64_t microWrites;  // the allowance left, in millionths of a write
        Timestamp at;              // when it was last counted
    };
    std::int64_t refilled(const Bucket& bucket, Timestamp now) const;
    void forgetFullBuckets(Timestamp now);

    DutyWriteLimits limits_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweepAt_ = 1024;
};

}  // namespace velmorant::store
