#pragma once
// The request bodies and socket messages being received, counted in bytes: service-wide, per
// address group and per account, each with its own share. Used on the I/O thread.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmorant::server {

// Filled from ServerConfig (maxInFlightBytes...), where the bounds are defined.
struct InFlightLimits {
    std::size_t total = 0;
    std::size_t perAddressGroup = 0;
    std::size_t perAccount = 0;
};

class InFlightBudget : public std::enable_shared_from_this<InFlightBudget> {
public:
    explicit InFlightBudget(InFlightLimits limits) : limits_(limits) {}

    // Bytes held for one body or message; given back when the hold is dropped.
    class Hold {
    public:
        Hold(std::shared_ptr<InFlightBudget> budget, std::string group, std::string account)
            : budget_(std::move(budget)), group_(std::move(group)), account_(std::move(account)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { budget_->release(*this, held_); }
        // Takes `bytes` more when every share still has room; false (nothing taken) otherwise.
        bool grow(std::size_t bytes) { return budget_->take(*this, bytes); }
        // Gives back what it holds, keeping the hold for more.
        void clear() { budget_->release(*this, held_); }

    private:
        friend class InFlightBudget;
        std::shared_ptr<InFlightBudget> budget_;
        std::string group_;
        std::string account_;  // empty: counted per address group only
        std::size_t held_ = 0;
    };

    // A hold of `bytes` for a body from `group` sent by `account` (empty when not known); none
    // when a share has no room for it.
    std::unique_ptr<Hold> hold(const std::string& group, const std::string& account, std::size_t bytes);
    std::size_t held() const { return total_; }

private:
    bool take(Hold& hold, std::size_t bytes);
    void release(Hold& hold, std::size_t bytes);

    InFlightLimits limits_;
    std::size_t total_ = 0;
    std::unordered_map<std::string, std::size_t> byGroup_;
    std::unordered_map<std::string, std::size_t> byAccount_;
};

}  // namespace velmorant::server
