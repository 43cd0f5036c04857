/*
 * Adapts a Stream to the provider system. StreamElement listens to the stream its build function
 * returns and turns each delivery into an AsyncValue state. StreamProvider wraps that element in
 * factories for a single provider, a family and an override. Every build starts at loading and
 * subscribes anew, with cancellation registered on the Ref.
 */
#pragma once
#include "core/state/provider.h"
#include "core/state/stream.h"

namespace velmorant {

template <typename T>
class StreamElement final : public Element<AsyncValue<T>> {
public:
    explicit StreamElement(std::function<Stream<T>(Ref&)> build) : build_(std::move(build)) {}

private:
    using Value = AsyncValue<T>;

    void build(Ref& ref) override {
        // Each build and each disposal bumps the generation, so deliveries from an older
        // subscription are dropped; e.g. a value from build 1 arriving after build 2 started sees
        // generation 2 and is ignored.
        const unsigned generation = ++generation_;
        const auto& previous = this->previousState();
        // With an earlier state, loading carries it forward (told whether this is a refresh), so
        // earlier data stays until the new stream delivers.
        kept_ = previous ? Value::loading().withPrevious(*previous, this->isRefresh()) : Value::loading();
        this->setState(kept_);
        // Callbacks hold only a weak pointer, so a pending delivery does not keep the element
        // alive.
        std::weak_ptr<ElementBase> weak = this->weak_from_this();
        auto current = [weak, generation]() -> StreamElement* {
            auto self = std::static_pointer_cast<StreamElement>(weak.lock());
            if (!self || self->isDisposed() || self->generation_ != generation) return nullptr;
            return self.get();
        };
        // The handle is shared because the disposer is registered before listen has returned the
        // subscription it must cancel.
        auto subscription = std::make_shared<Subscription>();
        ref.onDispose([subscription] { subscription->cancel(); });
        *subscription = build_(ref).listen(
            [current](T value) {
                if (StreamElement* self = current()) {
                    self->kept_ = Value::data(std::move(value));
                    self->setState(self->kept_);
                }
            },
            [current](std::exception_ptr error) {
                if (StreamElement* self = current()) {
                    // An error keeps the last kept value as its previous, so the data before it
                    // stays visible.
                    self->kept_ = Value::error(error).withPrevious(self->kept_);
                    self->setState(self->kept_);
                }
            });
    }

    void onDisposed() override { ++generation_; }

    std::function<Stream<T>(Ref&)> build_;
    Value kept_ = Value::loading();
    unsigned generation_ = 0;
};

// The latest value of a stream, as loading (before the first) / data / error. A rebuild cancels the
// subscription and listens again, keeping the earlier data until the new stream delivers; an error
// keeps the data before it.
template <typename T>
class StreamProvider : public ProviderOf<AsyncValue<T>> {
public:
    using Build = std::function<Stream<T>(Ref&)>;
    using typename ProviderOf<AsyncValue<T>>::Factory;

    explicit StreamProvider(Build build, AutoDispose autoDispose = AutoDispose::no)
        : ProviderOf<AsyncValue<T>>(autoDispose, factoryFor(std::move(build))) {}
    StreamProvider(ProviderKey key, AutoDispose autoDispose, Factory factory)
        : ProviderOf<AsyncValue<T>>(std::move(key), autoDispose, std::move(factory)) {}

    template <typename A>
    static Family<StreamProvider, A> family(std::function<Stream<T>(Ref&, const A&)> build,
                                            AutoDispose autoDispose = AutoDispose::no) {
        return Family<StreamProvider, A>(
            [build](const A& argument) {
                return factoryFor([build, argument](Ref& ref) { return build(ref, argument); });
            },
            autoDispose);
    }

    ProviderOverride overrideWith(Build build) const {
        return {this->key_.origin, [build](const ProviderKey&) -> std::shared_ptr<ElementBase> {
                    return std::make_shared<StreamElement<T>>(build);
                }};
    }

    static Factory factoryFor(Build build) {
        return [build] { return std::make_shared<StreamElement<T>>(build); };
    }
};

}  // namespace velmorant
