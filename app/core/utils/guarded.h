#pragma once
// Every entry from Qt into app code (slots, invokables, timers, detached coroutines) passes through
// these helpers: an exception that leaves a slot terminates the process, and one that leaves a
// detached coroutine is lost. Here it reaches the uncaught-error handler instead and goes no further.

#include "core/errors/error_handlers.h"
#include "core/utils/task.h"

#include <exception>
#include <utility>

namespace velmorant {

template <typename F>
void guarded(F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

// As `guarded`, for entries that must return a value; `fallback` when the body fails.
template <typename T, typename F>
T guardedOr(T fallback, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        reportUncaughtError(std::current_exception());
        return fallback;
    }
}

// Lets a coroutine run on its own; its failure reaches the uncaught-error handler.
void spawn(Task<> task) noexcept;

}  // namespace velmorant
