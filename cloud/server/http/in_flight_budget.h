#pragma once
// The request bodies and socket messages being received, counted in bytes as they arrive:
// service-wide, per address group and per account, each with its own share, and a part of the
// service-wide budget that anonymous bodies may use (the rest is kept for signed-in requests and
// sign-in). Used on the I/O thread.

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
    // What bodies not known to come from a signed-in user (or to sign one in) may hold together.
    std::size_t anonymous = 0;
};

class InFlightBudget : public std::enable_shared_from_this<InFlightBudget> {
public:
    explicit InFlightBudget(InFlightLimits limits) : limits_(limits) {}

    // Bytes held for one body or message as it arrives; given back when the hold is dropped.
    class Hold {
    public:
        Hold(std::shared_ptr<InFlightBudget> budget, std::string group, std::string account, bool trusted)
            : budget_(std::move(budget)), group_(std::move(group)), account_(std::move(account)), trusted_(trusted) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { budget_->release(*this, held_); }
        // Takes `bytes` more when every share still has room; false (nothing taken) otherwise.
        bool grow(std::size_t bytes) { return budget_->take(*this, bytes); }
        // Gives back what it holds, keeping the hold for more.
        void clear() { budget_->release(*this, held_); }
        // From now on the body may use the room anonymous bodies cannot take.
        void trust() { budget_->trust(*this, true); }
        // Back to the anonymous part (what it holds counts there again).
        void distrust() { budget_->trust(*this, false); }
        bool trusted() const { return trusted_; }
        std::size_t held() const { return held_; }

    private:
        friend class InFlightBudget;
        std::shared_ptr<InFlightBudget> budget_;
        std::string group_;
        std::string account_;  // empty: counted per address group only
        bool trusted_;         // signed in or signing in: not held to the anonymous part
        std::size_t held_ = 0;
    };

    // An empty hold for a body from `group` sent by `account` (empty when not known); `trusted`
    // when the body comes from a signed-in user or signs one in.
    std::unique_ptr<Hold> hold(const std::string& group, const std::string& account, bool trusted);
    std::size_t held() const { return total_; }
    std::size_t heldAnonymously() const { return anonymous_; }

private:
    bool take(Hold& hold, std::size_t bytes);
    void release(Hold& hold, std::size_t bytes);
    void trust(Hold& hold, bool trusted);

    InFlightLimits limits_;
    std::size_t total_ = 0;
    std::size_t anonymous_ = 0;
    std::unordered_map<std::string, std::size_t> byGroup_;
    std::unordered_map<std::string, std::size_t> byAccount_;
};

}  // namespace velmorant::server
