#pragma once
#include "core/state/async_value.h"
#include "core/state/notifier_provider.h"
#include "core/utils/outcome.h"
#include "core/utils/task.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmorant {

// Base of the action controllers: the state is an AsyncVoid that starts as data, is loading while an
// action runs and keeps the outcome of the action (data, or its error) afterwards. Actions are neither
// queued nor refused: each one sets loading and, when it ends, its outcome, so the state ends as the
// outcome of the action that finishes last. Screens listen for the state becoming an error.
//
//     class WorkshopController : public ActionController {
//     public:
//         Task<bool> deletePlan(QString planId) {
//             return run([this, planId]() -> Task<> { co_await repository().deletePlan(planId); });
//         }
//     };
//     inline const NotifierProvider<WorkshopController> workshopControllerProvider;
class ActionController : public Notifier<AsyncVoid> {
public:
    AsyncVoid build(Ref&) override { return AsyncVoid::data({}); }

protected:
    // Runs `action` (returning Task<>): loading, then its outcome. True when it succeeded.
    // Not a coroutine itself: the action is kept on the heap for as long as its coroutine runs,
    // since this compiler destroys a lambda temporary inside a coroutine's co_await twice.
    template <typename F>
    Task<bool> run(F action) {
        return perform(invokeHeld(std::make_shared<F>(std::move(action))));
    }

    // Runs `action` (returning Task<R>): loading, then its outcome. Its result, none when it failed.
    template <typename F, typename R = typename std::invoke_result_t<F>::value_type>
    Task<std::optional<R>> runFor(F action) {
        const LifetimeGuard alive = lifetime();
        setState(AsyncVoid::loading());
        Outcome<R> outcome = co_await outcomeOf(action());
        if (!alive) co_return std::nullopt;
        setState(outcome.failure ? AsyncVoid::error(outcome.failure) : AsyncVoid::data({}));
        co_return std::move(outcome.value);
    }

    // As `run`, for an action already started (a coroutine called with its inputs by value).
    // A caller that is itself a coroutine must not write `co_await run([captures] ...)`: name the
    // lambda first, or use this, because a lambda temporary in a co_await expression loses its
    // captures on this compiler.
    Task<bool> perform(Task<> started) {
        const LifetimeGuard alive = lifetime();
        setState(AsyncVoid::loading());
        const std::exception_ptr failure = (co_await outcomeOf(std::move(started))).failure;
        if (!alive) co_return false;
        setState(failure ? AsyncVoid::error(failure) : AsyncVoid::data({}));
        co_return !failure;
    }

    template <typename F>
    static Task<> invokeHeld(std::shared_ptr<F> action) {
        co_await (*action)();
    }

    // Sets the error state at once, without loading (an action refused before it starts).
    void fail(std::exception_ptr error) { setState(AsyncVoid::error(std::move(error))); }
};

}  // namespace velmorant
