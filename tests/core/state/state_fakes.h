#pragma once
// Small controllable sources for the container tests: a stream whose deliveries the test makes, and a
// gate that holds a coroutine until the test opens it.
#include "core/state/stream.h"
#include "core/utils/task.h"

#include <QCoroSignal>
#include <QObject>

#include <map>
#include <memory>

namespace velmorant::testing {

template <typename T>
class FakeSource {
public:
    int starts = 0;
    int cancels = 0;

    Stream<T> stream() {
        return Stream<T>([this](typename Stream<T>::OnData onData, typename Stream<T>::OnError onError) {
            ++starts;
            const int id = nextId_++;
            listeners_[id] = {std::move(onData), std::move(onError)};
            return Subscription([this, id] {
                ++cancels;
                listeners_.erase(id);
            });
        });
    }
    int listening() const { return static_cast<int>(listeners_.size()); }

    void emitValue(const T& value) {
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) listener.first(value);
    }
    void emitError(std::exception_ptr error) {
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) listener.second(error);
    }

private:
    std::map<int, std::pair<typename Stream<T>::OnData, typename Stream<T>::OnError>> listeners_;
    int nextId_ = 0;
};

// Holds the coroutines that await it until `open` or `fail`.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(true); }
    void fail() { emit opened(false); }

signals:
    void opened(bool succeeded);
};

struct GateFailure : std::runtime_error {
    GateFailure() : std::runtime_error("the gate failed") {}
};

template <typename T>
Task<T> valueAfter(Gate* gate, T value) {
    const bool succeeded = co_await qCoro(gate, &Gate::opened);
    if (!succeeded) throw GateFailure();
    co_return value;
}

inline Task<> passAfter(Gate* gate) {
    const bool succeeded = co_await qCoro(gate, &Gate::opened);
    if (!succeeded) throw GateFailure();
}

}  // namespace velmorant::testing
