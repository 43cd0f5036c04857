#include "core/utils/guarded.h"

namespace velmorant {
namespace {

QCoro::Task<> runDetached(Task<> task) {
    try {
        co_await task;
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

}  // namespace

void spawn(Task<> task) noexcept {
    // Dropping QCoro's task detaches the coroutine; it frees itself when it ends.
    [[maybe_unused]] auto detached = runDetached(std::move(task));
}

}  // namespace velmorant
