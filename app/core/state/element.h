#pragma once
#include "core/state/async_value.h"
#include "core/state/node.h"
#include "core/state/provider_key.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmorant {

// The state of one provider (or family member) inside one container.
class ElementBase : public Node, public std::enable_shared_from_this<ElementBase> {
public:
    const ProviderKey& key() const { return key_; }
    bool autoDisposes() const { return autoDispose_; }
    bool isDisposed() const { return disposed_; }
    bool hasSubscribers() const { return !dependents_.empty() || listenerCount_ > 0; }

    // Called once by the container before the first build.
    void attach(ProviderContainer* container, ProviderKey key, bool autoDispose);

protected:
    friend class ProviderContainer;

    bool refreshesEagerly() const override { return hasSubscribers(); }
    // Typed clean-up when the state is disposed (pending work is abandoned).
    virtual void onDisposed() {}

    // Tells the container that the state changed: its watchers rebuild in this turn's flush.
    void announceChange();
    // A listener went away.
    void listenerRemoved();
    void reportListenerFailure(std::exception_ptr error) const;

    ProviderKey key_;
    bool autoDispose_ = false;
    bool mounted_ = false;
    bool disposed_ = false;
    bool disposalPending_ = false;
    int listenerCount_ = 0;
};

// Ends quietly what was started by a state that has since been disposed: coroutines of notifiers
// and providers check it after every co_await.
class LifetimeGuard {
public:
    LifetimeGuard() = default;
    explicit LifetimeGuard(std::weak_ptr<ElementBase> element) : element_(std::move(element)) {}
    explicit operator bool() const {
        auto element = element_.lock();
        return element && !element->isDisposed();
    }

private:
    std::weak_ptr<ElementBase> element_;
};

// A state of type S: a value, or the failure of the build that should have made it.
template <typename S>
class Element : public ElementBase {
public:
    // Called with the state before the change (none when there was no value) and the new state.
    using Listener = std::function<void(const std::optional<S>& previous, const S& next)>;

    // The state; rethrows the failure of the last build.
    const S& state() const {
        if (failure_) std::rethrow_exception(failure_);
        if (!state_) throw std::logic_error("a provider was read before it had a state");
        return *state_;
    }

    // The state, none after a failed build or before the first.
    const S* stateOrNull() const { return failure_ || !state_ ? nullptr : &*state_; }

    // Replaces the state. Inside a build it only records it; afterwards listeners and watchers learn
    // of it when it differs from the one before.
    void setState(S next) {
        if (disposed_) return;
        if (building_) {
            state_ = std::move(next);
            return;
        }
        std::optional<S> before = std::move(state_);
        std::exception_ptr failedBefore = std::exchange(failure_, nullptr);
        state_ = std::move(next);
        commit(before, failedBefore);
    }

    Subscription addListener(Listener listener) {
        auto entry = std::make_shared<ListenerEntry>(ListenerEntry{std::move(listener)});
        listeners_.push_back(entry);
        ++listenerCount_;
        std::weak_ptr<ElementBase> weak = weak_from_this();
        return Subscription([weak, entry] {
            entry->active = false;
            if (auto self = std::static_pointer_cast<Element>(weak.lock())) self->removeListener(entry);
        });
    }

    LifetimeGuard lifetime() { return LifetimeGuard(weak_from_this()); }

protected:
    // Makes the state, through setState; a failure thrown here becomes the state's failure.
    virtual void build(Ref& ref) = 0;

    // The state before this build, for kinds that keep earlier data while reloading.
    const std::optional<S>& previousState() const { return previous_; }
    // Whether this build was asked for by `invalidate` alone (a refresh), not by a watched change.
    bool isRefresh() const { return refresh_; }

    void rebuild() final;

private:
    struct ListenerEntry {
        Listener listener;
        bool active = true;
    };

    static bool same(const std::optional<S>& a, const std::optional<S>& b) {
        if constexpr (EqualityComparable<S>::value) {
            return a == b;
        } else {
            return false;
        }
    }

    void commit(const std::optional<S>& before, const std::exception_ptr& failedBefore) {
        if (failure_ == failedBefore && same(before, state_)) return;
        announceChange();
        if (failure_ || !state_) return;
        const std::optional<S> previous = failedBefore ? std::nullopt : before;
        auto listeners = listeners_;
        for (const auto& entry : listeners) {
            if (!entry->active) continue;
            try {
                entry->listener(previous, *state_);
            } catch (...) {
                reportListenerFailure(std::current_exception());
            }
            if (disposed_ || !state_) return;
        }
    }

    void removeListener(const std::shared_ptr<ListenerEntry>& entry) {
        std::erase(listeners_, entry);
        --listenerCount_;
        listenerRemoved();
    }

    std::optional<S> state_;
    std::optional<S> previous_;
    bool refresh_ = false;
    std::exception_ptr failure_;
    std::vector<std::shared_ptr<ListenerEntry>> listeners_;
};

}  // namespace velmorant

#include "core/state/ref.h"

namespace velmorant {

template <typename S>
void Element<S>::rebuild() {
    auto keepAlive = shared_from_this();
    const bool first = !mounted_;
    std::optional<S> before = state_;
    std::exception_ptr failedBefore = std::exchange(failure_, nullptr);
    previous_ = failedBefore ? std::nullopt : before;
    refresh_ = !first && invalidated_ && !dependencyChanged_;
    invalidated_ = dependencyChanged_ = false;
    auto previousDependencies = beginBuild();
    try {
        build(ref_);
        if (!state_) throw std::logic_error("a provider built no state");
    } catch (...) {
        failure_ = std::current_exception();
    }
    endBuild(std::move(previousDependencies));
    previous_.reset();
    mounted_ = true;
    if (!first) commit(before, failedBefore);
}

}  // namespace velmorant
