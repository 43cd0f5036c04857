#pragma once
#include <QCoroTask>

namespace velmorant {

// The app's coroutine type: QCoro's task, marked [[nodiscard]] so no task is dropped by accident.
// Start work that nobody awaits with `spawn` (core/utils/guarded.h), never by dropping the task.
template <typename T = void>
class [[nodiscard]] Task : public QCoro::Task<T> {
public:
    using QCoro::Task<T>::Task;
    // The coroutine machinery hands back QCoro's own task; this adopts it.
    Task(QCoro::Task<T>&& task) noexcept : QCoro::Task<T>(std::move(task)) {}  // NOLINT(google-explicit-constructor)
};

}  // namespace velmorant
