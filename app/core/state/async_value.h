#pragma once
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velmorant {

// Whether values of T compare with == (kept free of <concepts>, which moc cannot read).
template <typename T, typename = void>
struct EqualityComparable : std::false_type {};
template <typename T>
struct EqualityComparable<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {};

// The value of an action or a provider that has none of its own.
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

// The state of asynchronous work: loading, data or error. Loading and error keep the data the value
// held before, so a screen can go on showing it while the work runs again or after it failed.
// Work started again by `invalidate` is a refresh: it also keeps the error before it, and views keep
// showing what they showed; work started again because a watched provider changed is a reload, shown
// as loading.
template <typename T>
class AsyncValue {
public:
    enum class Status { loading, data, error };

    static AsyncValue loading() { return AsyncValue(Status::loading, std::nullopt, nullptr); }
    static AsyncValue data(T value) { return AsyncValue(Status::data, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(Status::error, std::nullopt, std::move(error));
    }

    // This state, carrying the data of `previous` when it has none of its own; a loading refresh also
    // carries the error of `previous`.
    AsyncValue withPrevious(const AsyncValue& previous, bool refresh = false) const {
        AsyncValue next = *this;
        if (!next.value_ && previous.value_) next.value_ = previous.value_;
        if (refresh && next.status_ == Status::loading) {
            next.refreshing_ = true;
            if (!next.error_) next.error_ = previous.error_;
        }
        return next;
    }

    Status status() const { return status_; }
    bool isLoading() const { return status_ == Status::loading; }
    // Whether an error is present: the current one, or the one kept while refreshing.
    bool hasError() const { return static_cast<bool>(error_); }
    // Whether data is present: the current data, or the data kept while loading or failed.
    bool hasValue() const { return value_.has_value(); }
    // Loading again after `invalidate`, with earlier data or an earlier error.
    bool isRefreshing() const { return isLoading() && refreshing_ && (hasValue() || hasError()); }
    // Loading again because a watched provider changed, with earlier data.
    bool isReloading() const { return isLoading() && !refreshing_ && hasValue(); }

    // What a view shows by default: a spinner while loading, except during a refresh; then the
    // error when there is one; otherwise the data.
    Status shown() const {
        if (isLoading() && !isRefreshing()) return Status::loading;
        return error_ ? Status::error : Status::data;
    }

    // The data (current or kept); throws the error, or std::logic_error while loading without any.
    const T& value() const {
        if (value_) return *value_;
        if (error_) std::rethrow_exception(error_);
        throw std::logic_error("the asynchronous value has no data yet");
    }
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    const std::optional<T>& optionalValue() const { return value_; }
    const std::exception_ptr& error() const { return error_; }

    // The same state (status, refresh, error) with its data, current or kept, passed through `convert`.
    template <typename F, typename U = std::invoke_result_t<F, const T&>>
    AsyncValue<U> mapData(F convert) const {
        AsyncValue<U> mapped(static_cast<typename AsyncValue<U>::Status>(status_),
                             value_ ? std::optional<U>(convert(*value_)) : std::nullopt, error_);
        mapped.refreshing_ = refreshing_;
        return mapped;
    }

    template <typename U = T, typename = std::enable_if_t<EqualityComparable<U>::value>>
    friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
        return a.status_ == b.status_ && a.refreshing_ == b.refreshing_ && a.error_ == b.error_ && a.value_ == b.value_;
    }

private:
    template <typename>
    friend class AsyncValue;

    AsyncValue(Status status, std::optional<T> value, std::exception_ptr error)
        : status_(status), value_(std::move(value)), error_(std::move(error)) {}

    Status status_;
    bool refreshing_ = false;
    std::optional<T> value_;
    std::exception_ptr error_;
};

using AsyncVoid = AsyncValue<Unit>;

// Whether a change from `previous` to `next` is a new error: the value became an error, or holds a
// different error than before. Screens show one message for each.
template <typename T>
bool becameError(const std::optional<AsyncValue<T>>& previous, const AsyncValue<T>& next) {
    if (next.status() != AsyncValue<T>::Status::error) return false;
    return !previous || previous->status() != AsyncValue<T>::Status::error || previous->error() != next.error();
}

}  // namespace velmorant
