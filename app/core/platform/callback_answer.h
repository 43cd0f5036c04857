#pragma once
// Waits, inside a coroutine, for a platform plugin's one-time callback.

#include "core/utils/task.h"

#include <QCoroSignal>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

class CallbackSignal : public QObject {
    Q_OBJECT
signals:
    void answered();
};

// Starts `start` with a callback and resolves to the value it is called with. The callback may run
// at once or later (on this thread); a callback that outlives the wait is ignored.
template <typename T>
Task<T> awaitCallback(std::function<void(std::function<void(T)>)> start) {
    struct Wait {
        std::optional<T> value;
        CallbackSignal signal;
    };
    auto wait = std::make_shared<Wait>();
    std::weak_ptr<Wait> weak = wait;
    start([weak](T value) {
        if (auto waiting = weak.lock(); waiting && !waiting->value) {
            waiting->value = std::move(value);
            emit waiting->signal.answered();
        }
    });
    if (!wait->value) co_await qCoro(&wait->signal, &CallbackSignal::answered);
    co_return std::move(*wait->value);
}

// The implementation the host published under a plugin name; none when it published nothing or no
// engine has handed over (tests without one).
std::shared_ptr<void> hostPlugin(std::string_view name);

}  // namespace velmorant
