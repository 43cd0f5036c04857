#pragma once
// Runs a task to its end in a nested event loop and hands back its value or rethrows its failure
// (QCoro::waitFor never returns when the task fails). A task that has not ended by the deadline
// stops the test program with a message rather than hanging it.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmorant::testing {

// Long enough for a busy two-core machine; a task that takes longer is stuck.
inline constexpr std::chrono::milliseconds kTaskDeadline{60'000};

template <typename T>
T waitTask(QCoro::Task<T> task, std::chrono::milliseconds deadline = kTaskDeadline) {
    // Shared with the coroutine, which may outlive this call only if the program is about to stop.
    struct State {
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    auto run = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                state->value = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        if (state->loop) state->loop->quit();
    };
    QCoro::Task<> running = run(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        state->loop = &loop;
        timer.start(deadline);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        qFatal("waitTask: the task has not ended after %lld ms", static_cast<long long>(deadline.count()));
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

}  // namespace velmorant::testing
