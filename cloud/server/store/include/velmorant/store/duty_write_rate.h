#pragma once
// How many writes that start server duties (a chat message, a new order) one account may make:
// a burst at once, then a sustained number per second (AccountPace). The service's own commits
// carry no account and are not paced.

#include "velmorant/store/account_pace.h"

#include <cstddef>
#include <string>

namespace velmorant::store {

using DutyWriteLimits = PaceLimits;

class DutyWriteRate {
public:
    explicit DutyWriteRate(DutyWriteLimits limits) : pace_(limits) {}

    // Takes `writes` from the account's allowance, or refuses for now (resource-exhausted,
    // WRITE_PACE, with the seconds until they are there) with a sentence naming the limit and
    // takes nothing.
    void take(const std::string& account, std::size_t writes, Timestamp now);
    // The accounts tracked now (for tests of the memory bound).
    std::size_t trackedAccounts() const { return pace_.trackedAccounts(); }

private:
    AccountPace pace_;
};

}  // namespace velmorant::store
