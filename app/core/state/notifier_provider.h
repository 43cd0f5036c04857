#pragma once
#include "core/state/provider.h"

#include <memory>

namespace velmorant {

template <typename N>
class NotifierElement;

// A state with the operations that change it. `build` gives the first state (and runs again when a
// watched provider changes; the same notifier object stays); the operations call `setState`.
// Operations that await must check `lifetime()` after every co_await: an auto-disposed notifier may be
// gone by then.
template <typename S>
class Notifier {
public:
    using State = S;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    virtual S build(Ref& ref) = 0;

    const S& state() const { return element_->state(); }

protected:
    void setState(S state) { element_->setState(std::move(state)); }
    // Reaches other providers from an operation (read, listen); `watch` only inside `build`.
    Ref& ref() { return element_->ref(); }
    LifetimeGuard lifetime() const { return element_->lifetime(); }

private:
    template <typename>
    friend class NotifierElement;
    Element<S>* element_ = nullptr;
};

template <typename N>
class NotifierElement final : public Element<typename N::State> {
public:
    using Create = std::function<std::unique_ptr<N>()>;
    explicit NotifierElement(Create create) : create_(std::move(create)) {}

    N& notifier() {
        if (!notifier_) throw std::logic_error("the notifier was not created");
        return *notifier_;
    }

private:
    void build(Ref& ref) override {
        if (!notifier_) {
            notifier_ = create_();
            notifier_->element_ = this;
        }
        this->setState(notifier_->build(ref));
    }

    Create create_;
    std::unique_ptr<N> notifier_;
};

// The provider of a notifier N (a subclass of Notifier<S>); its state has type S, and
// `container.notifier(provider)` / `ref.notifier(provider)` reaches the operations.
template <typename N>
class NotifierProvider : public ProviderOf<typename N::State> {
public:
    using S = typename N::State;
    using Create = typename NotifierElement<N>::Create;
    using typename ProviderOf<S>::Factory;

    explicit NotifierProvider(
        Create create = [] { return std::make_unique<N>(); }, AutoDispose autoDispose = AutoDispose::no)
        : ProviderOf<S>(autoDispose, factoryFor(std::move(create))) {}
    NotifierProvider(ProviderKey key, AutoDispose autoDispose, Factory factory)
        : ProviderOf<S>(std::move(key), autoDispose, std::move(factory)) {}

    template <typename A>
    static Family<NotifierProvider, A> family(std::function<std::unique_ptr<N>(const A&)> create,
                                              AutoDispose autoDispose = AutoDispose::no) {
        return Family<NotifierProvider, A>(
            [create](const A& argument) { return factoryFor([create, argument] { return create(argument); }); },
            autoDispose);
    }

    // In one container, the notifier is the one `create` makes (a fake, in tests).
    ProviderOverride overrideWith(Create create) const {
        return {this->key_.origin, [create](const ProviderKey&) -> std::shared_ptr<ElementBase> {
                    return std::make_shared<NotifierElement<N>>(create);
                }};
    }

    static Factory factoryFor(Create create) {
        return [create] { return std::make_shared<NotifierElement<N>>(create); };
    }
};

}  // namespace velmorant
