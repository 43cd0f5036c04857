#pragma once
#include "core/state/subscription.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmorant {

// A source of values over time (a live query, the sign-in state), independent of where they come
// from. Each `listen` starts its own delivery; the returned subscription ends it. A source delivers
// on the UI thread and may deliver synchronously inside `listen`.
template <typename T>
class Stream {
public:
    using OnData = std::function<void(T)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using Start = std::function<Subscription(OnData, OnError)>;

    explicit Stream(Start start) : start_(std::move(start)) {}

    Subscription listen(OnData onData, OnError onError = {}) const {
        if (!onError) onError = [](std::exception_ptr) {};
        return start_(std::move(onData), std::move(onError));
    }

    // Delivers `value` once, at once.
    static Stream just(T value) {
        return Stream([value = std::move(value)](OnData onData, OnError) {
            onData(value);
            return Subscription();
        });
    }

    // Fails at once with `error`.
    static Stream failure(std::exception_ptr error) {
        return Stream([error](OnData, OnError onError) {
            onError(error);
            return Subscription();
        });
    }

    // A stream over a source that calls a listener for as long as a context object lives (the cloud
    // clients' `onAuthStateChanged(context, listener)` shape): each listen gets its own context, and
    // the subscription deletes it.
    template <typename Listen>
    static Stream fromContextListener(Listen listenWithContext) {
        return Stream([listenWithContext](OnData onData, OnError) {
            auto* context = new QObject();
            listenWithContext(context, onData);
            return Subscription([context] { delete context; });
        });
    }

    // The same deliveries passed through `convert`; a conversion that throws delivers its error.
    template <typename F, typename U = std::invoke_result_t<F, const T&>>
    Stream<U> map(F convert) const {
        return Stream<U>([start = start_, convert = std::move(convert)](typename Stream<U>::OnData onData,
                                                                        typename Stream<U>::OnError onError) {
            return start(
                [convert, onData, onError](T value) {
                    std::exception_ptr failure;
                    std::optional<U> converted;
                    try {
                        converted.emplace(convert(value));
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    if (failure)
                        onError(failure);
                    else
                        onData(std::move(*converted));
                },
                onError);
        });
    }

private:
    Start start_;
};

}  // namespace velmorant
