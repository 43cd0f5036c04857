#pragma once
#include "core/state/element.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/ref.h"

#include <QObject>

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmorant {

// Holds the states of providers for one scope (the whole app, or a test). States are made on first
// use. When a state changes, everything that watches it is rebuilt once, at the end of the current
// event-loop turn, in dependency order: a state watching A and B, where B watches A, is rebuilt after
// B and never sees a new A with an old B. Reading a state whose inputs changed brings it up to date
// first. Auto-dispose states without watchers or listeners are dropped on the next turn.
// Lives on the UI thread.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
    ~ProviderContainer() override;

    // The current state (made if needed); rethrows the failure of a plain provider's build.
    template <typename S>
    S read(const ProviderOf<S>& provider);

    // Calls `onChange(previous, next)` on every change after this call, never with the state found.
    template <typename S, typename F>
    Subscription listen(const ProviderOf<S>& provider, F onChange);

    template <typename N>
    N& notifier(const NotifierProvider<N>& provider);

    // Marks the state out of date: rebuilt in this turn's flush when watched, else at its next read.
    void invalidate(const ProviderBase& provider);
    // Invalidates and reads at once.
    template <typename S>
    S refresh(const ProviderOf<S>& provider) {
        invalidate(provider);
        return read(provider);
    }

    // Whether the provider currently has a state here.
    bool holds(const ProviderBase& provider) const;

    // Runs this turn's rebuilds now (the container also runs them by itself).
    void flush();

    // Used by Ref and Watcher.
    template <typename S>
    S watchFrom(Node& watcher, const ProviderOf<S>& provider);
    void invalidateNode(Node& node);
    void registerWatcher(Node& watcher);
    void unregisterWatcher(Node& watcher);
    // Brings a node up to date: what it watches first, then itself if anything changed.
    void refreshNode(Node& node);

private:
    friend class Node;
    friend class ElementBase;

    template <typename S>
    std::shared_ptr<Element<S>> mount(const ProviderOf<S>& provider);
    std::shared_ptr<ElementBase> find(const ProviderKey& key) const;
    std::shared_ptr<ElementBase> create(const ProviderKey& key, std::shared_ptr<ElementBase> element, bool autoDispose);

    void addDependency(Node& watcher, const std::shared_ptr<ElementBase>& element);
    void removeDependent(ElementBase& element, Node& watcher);
    void raiseDepth(Node& node, int depth);
    void markChanged(ElementBase& element);
    void markMaybeStale(Node& node);
    void schedule(Node& node);
    void unschedule(Node& node);
    void scheduleDisposal(ElementBase& element);
    void runDisposals();
    void dispose(const std::shared_ptr<ElementBase>& element);
    void postFlush();

    std::unordered_map<const void*, ProviderOverride> overrides_;
    std::unordered_map<ProviderKey, std::shared_ptr<ElementBase>, ProviderKeyHash> elements_;
    std::unordered_set<Node*> watchers_;
    std::vector<Node*> pending_;
    std::vector<std::weak_ptr<ElementBase>> disposalCandidates_;
    bool flushPosted_ = false;
    bool disposalPosted_ = false;
    bool destroying_ = false;
};

template <typename S>
std::shared_ptr<Element<S>> ProviderContainer::mount(const ProviderOf<S>& provider) {
    if (destroying_) throw std::logic_error("the provider container is being destroyed");
    if (auto found = find(provider.key())) return std::static_pointer_cast<Element<S>>(found);
    std::shared_ptr<ElementBase> element;
    if (auto replacement = overrides_.find(provider.key().origin); replacement != overrides_.end()) {
        element = replacement->second.makeElement(provider.key());
        if (!std::dynamic_pointer_cast<Element<S>>(element))
            throw std::logic_error("a provider was overridden with a state of another type");
    } else {
        element = provider.createElement();
    }
    return std::static_pointer_cast<Element<S>>(create(provider.key(), std::move(element), provider.autoDisposes()));
}

template <typename S>
S ProviderContainer::read(const ProviderOf<S>& provider) {
    auto element = mount(provider);
    refreshNode(*element);
    if (!element->hasSubscribers()) scheduleDisposal(*element);
    return element->state();
}

template <typename S, typename F>
Subscription ProviderContainer::listen(const ProviderOf<S>& provider, F onChange) {
    auto element = mount(provider);
    refreshNode(*element);
    return element->addListener(typename Element<S>::Listener(std::move(onChange)));
}

template <typename N>
N& ProviderContainer::notifier(const NotifierProvider<N>& provider) {
    auto element = mount(provider);
    refreshNode(*element);
    auto* notifierElement = dynamic_cast<NotifierElement<N>*>(element.get());
    if (!notifierElement) throw std::logic_error("a notifier provider was overridden without a notifier");
    if (!element->hasSubscribers()) scheduleDisposal(*element);
    return notifierElement->notifier();
}

template <typename S>
S ProviderContainer::watchFrom(Node& watcher, const ProviderOf<S>& provider) {
    if (!watcher.isBuilding()) throw std::logic_error("watch is only for builds; use read or listen");
    auto element = mount(provider);
    if (element->isBuilding()) throw std::logic_error("a provider watches itself");
    refreshNode(*element);
    addDependency(watcher, element);
    return element->state();
}

// Ref's operations, now that the container is known.

template <typename S>
S Ref::watch(const ProviderOf<S>& provider) {
    return container().watchFrom(node_, provider);
}

template <typename S>
S Ref::read(const ProviderOf<S>& provider) {
    return container().read(provider);
}

template <typename S, typename F>
void Ref::listen(const ProviderOf<S>& provider, F onChange) {
    node_.subscriptions_.push_back(container().listen(provider, std::move(onChange)));
}

template <typename N>
N& Ref::notifier(const NotifierProvider<N>& provider) {
    return container().notifier(provider);
}

}  // namespace velmorant
