#pragma once
#include "core/state/async_value.h"
#include "core/state/notifier_provider.h"
#include "core/utils/task.h"

#include <exception>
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
    template <typename F>
    Task<bool> run(F action) {
        auto outcome = co_await runFor([action = std::move(action)]() -> Task<Unit> {
            co_await action();
            co_return Unit{};
        });
        co_return outcome.has_value();
    }

    // Runs `action` (returning Task<R>): loading, then its outcome. Its result, none when it failed.
    template <typename F, typename R = typename std::invoke_result_t<F>::value_type>
    Task<std::optional<R>> runFor(F action) {
        const LifetimeGuard alive = lifetime();
        setState(AsyncVoid::loading());
        std::optional<R> result;
        std::exception_ptr failure;
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive) co_return std::nullopt;
        setState(failure ? AsyncVoid::error(failure) : AsyncVoid::data({}));
        co_return result;
    }

    // As `run`, for an action already started (a coroutine called with its inputs by value). Prefer
    // it where the action needs values: on this compiler a lambda that captures them, handed to
    // `run` from a coroutine or not, has its captures destroyed twice.
    Task<bool> perform(Task<> started) {
        const LifetimeGuard alive = lifetime();
        setState(AsyncVoid::loading());
        std::exception_ptr failure;
        try {
            co_await std::move(started);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive) co_return false;
        setState(failure ? AsyncVoid::error(failure) : AsyncVoid::data({}));
        co_return !failure;
    }

    // Sets the error state at once, without loading (an action refused before it starts).
    void fail(std::exception_ptr error) { setState(AsyncVoid::error(std::move(error))); }
};

}  // namespace velmorant
