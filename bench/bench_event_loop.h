#pragma once
// Running the event loop in the benchmark programs: until a condition holds, or until a task ends.

#include <QCoreApplication>
#include <QTimer>
#include <QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>

namespace velmorant::bench {

// Runs the event loop until `done` holds; false when `timeoutMs` passed first. A condition that no
// event announces (a poll of another thread) needs `pollMs`: the loop then wakes that often to look.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 0) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    QTimer poll;
    if (pollMs > 0) poll.start(pollMs);
    while (!done()) {
        if (!deadline.isActive()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The task's result; a failure or a task still running after a minute ends the program.
template <typename T>
T runToEnd(QCoro::Task<T> task, const char* what) {
    std::optional<T> result;
    [](QCoro::Task<T> task, std::optional<T>& result, const char* what) -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s failed: %s\n", what, error.what());
            std::exit(1);
        }
    }(std::move(task), result, what);
    if (!runUntil([&] { return result.has_value(); }, 60'000)) {
        std::fprintf(stderr, "%s did not finish\n", what);
        std::exit(1);
    }
    return *result;
}

inline void runToEnd(QCoro::Task<> task, const char* what) {
    runToEnd(
        [](QCoro::Task<> task) -> QCoro::Task<bool> {
            co_await std::move(task);
            co_return true;
        }(std::move(task)),
        what);
}

}  // namespace velmorant::bench
