#pragma once
#include "core/state/provider.h"
#include "core/utils/task.h"

namespace velmorant {

template <typename T>
class FutureElement final : public Element<AsyncValue<T>> {
public:
    explicit FutureElement(std::function<Task<T>(Ref&)> build) : build_(std::move(build)) {}

private:
    using Value = AsyncValue<T>;

    void build(Ref& ref) override {
        const unsigned generation = ++generation_;
        const auto& previous = this->previousState();
        const Value loading = previous ? Value::loading().withPrevious(*previous, this->isRefresh()) : Value::loading();
        this->setState(loading);
        std::optional<Task<T>> task;
        try {
            task.emplace(build_(ref));
        } catch (...) {
            this->setState(Value::error(std::current_exception()).withPrevious(loading));
            return;
        }
        // Detached: the element may be rebuilt or disposed before the work ends; the result is
        // then dropped.
        [[maybe_unused]] auto settling = settle(this->weak_from_this(), generation, std::move(*task));
    }

    void onDisposed() override { ++generation_; }

    static QCoro::Task<> settle(std::weak_ptr<ElementBase> weak, unsigned generation, Task<T> task) {
        std::optional<T> value;
        std::exception_ptr failure;
        try {
            value.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
        auto self = std::static_pointer_cast<FutureElement>(weak.lock());
        if (!self || self->isDisposed() || self->generation_ != generation) co_return;
        if (failure) {
            const Value* now = self->stateOrNull();
            self->setState(now ? Value::error(failure).withPrevious(*now) : Value::error(failure));
        } else {
            self->setState(Value::data(std::move(*value)));
        }
    }

    std::function<Task<T>(Ref&)> build_;
    unsigned generation_ = 0;
};

// The result of asynchronous work, as loading / data / error. The build watches what it needs before
// its first co_await: watching is over once the build has returned its task. A rebuild (a watched provider changed,
// or `invalidate`) starts the work again and keeps the earlier data while it runs; the result of
// superseded work is dropped.
template <typename T>
class FutureProvider : public ProviderOf<AsyncValue<T>> {
public:
    using Build = std::function<Task<T>(Ref&)>;
    using typename ProviderOf<AsyncValue<T>>::Factory;

    explicit FutureProvider(Build build, AutoDispose autoDispose = AutoDispose::no)
        : ProviderOf<AsyncValue<T>>(autoDispose, factoryFor(std::move(build))) {}
    FutureProvider(ProviderKey key, AutoDispose autoDispose, Factory factory)
        : ProviderOf<AsyncValue<T>>(std::move(key), autoDispose, std::move(factory)) {}

    template <typename A>
    static Family<FutureProvider, A> family(std::function<Task<T>(Ref&, const A&)> build,
                                            AutoDispose autoDispose = AutoDispose::no) {
        return Family<FutureProvider, A>(
            [build](const A& argument) {
                return factoryFor([build, argument](Ref& ref) { return build(ref, argument); });
            },
            autoDispose);
    }

    ProviderOverride overrideWith(Build build) const {
        return {this->key_.origin, [build](const ProviderKey&) -> std::shared_ptr<ElementBase> {
                    return std::make_shared<FutureElement<T>>(build);
                }};
    }

    static Factory factoryFor(Build build) {
        return [build] { return std::make_shared<FutureElement<T>>(build); };
    }
};

}  // namespace velmorant
