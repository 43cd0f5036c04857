/*
 * A move-only handle that runs its cancel callback at most once: on cancel, on destruction, or
 * when another subscription is moved into it.
 */
#pragma once
#include <functional>
#include <utility>

namespace velmorant {

// Ownership of a listener: cancelling it, or dropping the handle, stops the deliveries.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            // Assigning over a live subscription ends it first.
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // The callback is cleared before it runs, so a re-entrant or repeated cancel does nothing.
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

}  // namespace velmorant
