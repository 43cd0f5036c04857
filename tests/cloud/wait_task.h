#pragma once
// Runs a task to its end in a nested event loop and hands back its value or rethrows its failure
// (QCoro::waitFor never returns when the task fails).

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace velmorant::testing {

template <typename T>
T waitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) co_await std::move(task);
            else value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = run();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace velmorant::testing
