#pragma once
#include "core/state/element.h"
#include "core/state/provider_key.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace velmorant {

// Whether a state is dropped when its last watcher and listener are gone (at the next event-loop
// turn, so a page rebuilt within one turn keeps it) or lives as long as its container.
enum class AutoDispose { no, yes };

// A replacement of a provider (or of a whole family) inside one container.
struct ProviderOverride {
    const void* origin = nullptr;
    std::function<std::shared_ptr<ElementBase>(const ProviderKey&)> makeElement;
};

// What every provider has: the key of its state and whether it auto-disposes.
class ProviderBase {
public:
    const ProviderKey& key() const { return key_; }
    bool autoDisposes() const { return autoDispose_ == AutoDispose::yes; }

protected:
    ProviderBase(ProviderKey key, AutoDispose autoDispose) : key_(std::move(key)), autoDispose_(autoDispose) {}
    // A key of its own for a provider that is not a family member.
    static ProviderKey freshKey(std::shared_ptr<const void>& identity) {
        identity = std::make_shared<const char>(0);
        return ProviderKey{identity.get(), nullptr};
    }

    std::shared_ptr<const void> identity_;
    ProviderKey key_;
    AutoDispose autoDispose_;
};

// A fixed state, for overrides.
template <typename S>
class ValueElement final : public Element<S> {
public:
    explicit ValueElement(S value) : value_(std::move(value)) {}

private:
    void build(Ref&) override { this->setState(value_); }
    S value_;
};

// A provider whose state has type S (AsyncValue<T> for futures and streams).
template <typename S>
class ProviderOf : public ProviderBase {
public:
    using State = S;
    using Factory = std::function<std::shared_ptr<Element<S>>()>;

    std::shared_ptr<Element<S>> createElement() const { return factory_(); }

    // This provider, in one container, holds `value` instead.
    ProviderOverride overrideWithValue(S value) const {
        return {key_.origin, [value](const ProviderKey&) -> std::shared_ptr<ElementBase> {
                    return std::make_shared<ValueElement<S>>(value);
                }};
    }

    // Used by families for their members.
    ProviderOf(ProviderKey key, AutoDispose autoDispose, Factory factory)
        : ProviderBase(std::move(key), autoDispose), factory_(std::move(factory)) {}

protected:
    ProviderOf(AutoDispose autoDispose, Factory factory)
        : ProviderBase(ProviderKey{}, autoDispose), factory_(std::move(factory)) {
        key_ = freshKey(identity_);
    }

    Factory factory_;
};

// Providers of one kind keyed by an argument A (compared with ==, hashed with qHash):
// `vehicleProvider(id)` is the member for `id`. Each member has its own state.
template <typename P, typename A>
class Family {
public:
    using Member = P;
    using Factory = std::function<typename P::Factory(const A&)>;

    Family(Factory factory, AutoDispose autoDispose)
        : identity_(std::make_shared<const char>(0)), factory_(std::move(factory)), autoDispose_(autoDispose) {}

    P operator()(A argument) const {
        auto makeElement = factory_(argument);
        ProviderKey key{identity_.get(), std::make_shared<TypedFamilyArgument<A>>(std::move(argument))};
        return P(std::move(key), autoDispose_, std::move(makeElement));
    }

    const void* origin() const { return identity_.get(); }

    // Every member of this family, in one container, is built by `build` instead.
    template <typename Build>
    ProviderOverride overrideWith(Build build) const {
        Family replacement(
            [build](const A& argument) {
                return P::factoryFor([build, argument](Ref& ref) { return build(ref, argument); });
            },
            autoDispose_);
        return {identity_.get(), [replacement](const ProviderKey& key) -> std::shared_ptr<ElementBase> {
                    auto& argument = dynamic_cast<const TypedFamilyArgument<A>&>(*key.argument);
                    return replacement(argument.value).createElement();
                }};
    }

private:
    std::shared_ptr<const char> identity_;
    Factory factory_;
    AutoDispose autoDispose_;
};

template <typename T>
class PlainElement final : public Element<T> {
public:
    explicit PlainElement(std::function<T(Ref&)> build) : build_(std::move(build)) {}

private:
    void build(Ref& ref) override { this->setState(build_(ref)); }
    std::function<T(Ref&)> build_;
};

// A value computed from other providers (or a fixed service object), rebuilt when what it watches
// changes. A build that throws leaves the failure as its state: reading it rethrows.
template <typename T>
class Provider : public ProviderOf<T> {
public:
    using Build = std::function<T(Ref&)>;
    using typename ProviderOf<T>::Factory;

    explicit Provider(Build build, AutoDispose autoDispose = AutoDispose::no)
        : ProviderOf<T>(autoDispose, factoryFor(std::move(build))) {}
    Provider(ProviderKey key, AutoDispose autoDispose, Factory factory)
        : ProviderOf<T>(std::move(key), autoDispose, std::move(factory)) {}

    template <typename A>
    static Family<Provider, A> family(std::function<T(Ref&, const A&)> build,
                                      AutoDispose autoDispose = AutoDispose::no) {
        return Family<Provider, A>(
            [build](const A& argument) {
                return factoryFor([build, argument](Ref& ref) { return build(ref, argument); });
            },
            autoDispose);
    }

    // This provider, in one container, is built by `build` instead.
    ProviderOverride overrideWith(Build build) const {
        return {this->key_.origin, [build](const ProviderKey&) -> std::shared_ptr<ElementBase> {
                    return std::make_shared<PlainElement<T>>(build);
                }};
    }

    static Factory factoryFor(Build build) {
        return [build] { return std::make_shared<PlainElement<T>>(build); };
    }
};

}  // namespace velmorant
