#pragma once
// A coroutine cannot co_await inside a catch block, and one working for a page must first check the
// page is still there before it touches it. So the awaiting side takes a task's failure as a value
// and handles it afterwards, with its own busy flag and message:
//
//     const Outcome<> payment = co_await outcomeOf(repository->addPayment(...));
//     if (!guard) co_return;
//     if (payment.failure) emit errorRaised(errorText(payment.failure));
//
// The failure is handed back as it was raised (its kind and reason intact); reporting it stays
// the caller's job.

#include "core/utils/task.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmorant {

// What a task ended with: its value, or what it raised (then no value).
template <typename T = void>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

// A task without a value ends with nothing, or what it raised.
template <>
struct Outcome<void> {
    std::exception_ptr failure;
};

// Awaits `task`; what it ended with. Never raises what the task raised.
template <typename T>
Task<Outcome<T>> outcomeOf(Task<T> task) {
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

}  // namespace velmorant
