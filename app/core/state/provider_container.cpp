/*
 * Runs the dependency graph of provider states. A changed element marks its direct dependents
 * dirty and everything below them maybe stale, queues them in pending_, and posts one flush per
 * event-loop turn. The flush takes the shallowest node first, and refreshNode brings its
 * dependencies up to date before deciding whether to rebuild it. Auto-dispose elements left
 * without subscribers are queued weakly and checked again on a later turn.
 */
#include "core/state/provider_container.h"

#include "core/errors/error_handlers.h"

#include <QMetaObject>
#include <algorithm>

namespace velmorant {

// Node

std::vector<std::shared_ptr<ElementBase>> Node::beginBuild() {
    // Ends the previous build's subscriptions and disposers before the new build runs, and hands
    // its dependencies to endBuild for comparison with the ones this build records.
    runDisposers();
    building_ = true;
    return std::exchange(dependencies_, {});
}

void Node::endBuild(std::vector<std::shared_ptr<ElementBase>> previousDependencies) {
    building_ = false;
    if (!container_) return;
    // Each element watched last time but not this time loses this node as a dependent and may be
    // queued for disposal.
    for (const auto& element : previousDependencies) {
        if (std::find(dependencies_.begin(), dependencies_.end(), element) == dependencies_.end())
            container_->removeDependent(*element, *this);
    }
}

void Node::runDisposers() {
    // Both lists are taken out before anything runs, so work done by a disposer cannot alter the
    // list being walked; a throwing disposer is reported and the rest still run.
    auto subscriptions = std::exchange(subscriptions_, {});
    subscriptions.clear();
    auto disposers = std::exchange(disposers_, {});
    for (auto& disposer : disposers) {
        try {
            disposer();
        } catch (...) {
            reportUncaughtError(std::current_exception());
        }
    }
}

// ElementBase

void ElementBase::attach(ProviderContainer* container, ProviderKey key, bool autoDispose) {
    container_ = container;
    key_ = std::move(key);
    autoDispose_ = autoDispose;
}

void ElementBase::announceChange() {
    if (container_) container_->markChanged(*this);
}

void ElementBase::listenerRemoved() {
    if (container_ && !hasSubscribers()) container_->scheduleDisposal(*this);
}

void ElementBase::reportListenerFailure(std::exception_ptr error) const { reportUncaughtError(std::move(error)); }

// Ref

void Ref::onDispose(std::function<void()> disposer) { node_.disposers_.push_back(std::move(disposer)); }

void Ref::invalidate(const ProviderBase& provider) { container().invalidate(provider); }

void Ref::invalidateSelf() { container().invalidateNode(node_); }

ProviderContainer& Ref::container() const {
    if (!node_.container_) throw std::logic_error("the provider container is gone");
    return *node_.container_;
}

// ProviderContainer

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, QObject* parent) : QObject(parent) {
    // Overrides are keyed by origin, so a family override covers every member; of two with one
    // origin, the later wins.
    for (auto& replacement : overrides) overrides_[replacement.origin] = std::move(replacement);
}

ProviderContainer::~ProviderContainer() {
    destroying_ = true;
    pending_.clear();
    for (Node* watcher : watchers_) {
        watcher->container_ = nullptr;
        watcher->dependencies_.clear();
    }
    watchers_.clear();
    // Elements are moved out so find sees none; all are disposed while their links still exist,
    // the links are cleared only afterwards, and the local map keeps every element alive
    // meanwhile.
    auto elements = std::exchange(elements_, {});
    for (auto& [key, element] : elements) {
        element->disposed_ = true;
        element->onDisposed();
        element->runDisposers();
    }
    for (auto& [key, element] : elements) {
        element->container_ = nullptr;
        element->dependencies_.clear();
        element->dependents_.clear();
    }
}

std::shared_ptr<ElementBase> ProviderContainer::find(const ProviderKey& key) const {
    auto found = elements_.find(key);
    return found == elements_.end() ? nullptr : found->second;
}

std::shared_ptr<ElementBase> ProviderContainer::create(const ProviderKey& key, std::shared_ptr<ElementBase> element,
                                                       bool autoDispose) {
    element->attach(this, key, autoDispose);
    // Stored before the first build, so nested reads during it find this element instead of making
    // a second one, and watchFrom can see that it is building.
    elements_.emplace(key, element);
    element->rebuild();
    return element;
}

bool ProviderContainer::holds(const ProviderBase& provider) const { return find(provider.key()) != nullptr; }

void ProviderContainer::invalidate(const ProviderBase& provider) {
    // A provider with no state here is not created by invalidating it.
    if (auto element = find(provider.key())) invalidateNode(*element);
}

void ProviderContainer::invalidateNode(Node& node) {
    node.dirty_ = true;
    node.invalidated_ = true;
    markMaybeStale(node);
    schedule(node);
}

void ProviderContainer::registerWatcher(Node& watcher) {
    watcher.container_ = this;
    watchers_.insert(&watcher);
}

void ProviderContainer::unregisterWatcher(Node& watcher) {
    unschedule(watcher);
    watchers_.erase(&watcher);
    for (const auto& element : std::exchange(watcher.dependencies_, {})) removeDependent(*element, watcher);
    watcher.runDisposers();
    watcher.container_ = nullptr;
}

void ProviderContainer::addDependency(Node& watcher, const std::shared_ptr<ElementBase>& element) {
    if (std::find(watcher.dependencies_.begin(), watcher.dependencies_.end(), element) != watcher.dependencies_.end())
        return;
    watcher.dependencies_.push_back(element);
    if (std::find(element->dependents_.begin(), element->dependents_.end(), &watcher) == element->dependents_.end())
        element->dependents_.push_back(&watcher);
    // A watcher sits at least one level below what it watches: an element at depth 2 makes it 3.
    raiseDepth(watcher, element->depth_ + 1);
}

void ProviderContainer::removeDependent(ElementBase& element, Node& watcher) {
    std::erase(element.dependents_, &watcher);
    if (!element.hasSubscribers()) scheduleDisposal(element);
}

void ProviderContainer::raiseDepth(Node& node, int depth) {
    if (node.depth_ >= depth) return;
    node.depth_ = depth;
    for (Node* dependent : node.dependents_) raiseDepth(*dependent, depth + 1);
}

void ProviderContainer::markChanged(ElementBase& element) {
    for (Node* dependent : element.dependents_) {
        // Direct dependents must rebuild; the nodes below them are only maybe stale and rebuild
        // only if a refresh shows their own inputs changed.
        dependent->dirty_ = true;
        dependent->dependencyChanged_ = true;
        schedule(*dependent);
        markMaybeStale(*dependent);
    }
}

void ProviderContainer::markMaybeStale(Node& node) {
    for (Node* dependent : node.dependents_) {
        // Nodes already flagged are skipped, so a node reached by two paths is walked once.
        if (dependent->maybeStale_) continue;
        dependent->maybeStale_ = true;
        schedule(*dependent);
        markMaybeStale(*dependent);
    }
}

void ProviderContainer::schedule(Node& node) {
    if (destroying_) return;
    if (!node.scheduled_) {
        node.scheduled_ = true;
        pending_.push_back(&node);
    }
    postFlush();
}

void ProviderContainer::unschedule(Node& node) {
    if (!node.scheduled_) return;
    node.scheduled_ = false;
    std::erase(pending_, &node);
}

void ProviderContainer::postFlush() {
    if (flushPosted_) return;
    flushPosted_ = true;
    // Queued, so the flush runs in a later pass of the event loop and collects every change made
    // until then.
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
}

void ProviderContainer::flush() {
    flushPosted_ = false;
    while (!pending_.empty()) {
        // The lowest depth is picked on every pass, so nodes scheduled during a refresh are
        // ordered too; with B watching A and C watching both, B rebuilds before C.
        auto lowest = std::min_element(pending_.begin(), pending_.end(),
                                       [](const Node* a, const Node* b) { return a->depth_ < b->depth_; });
        Node* node = *lowest;
        pending_.erase(lowest);
        node->scheduled_ = false;
        if (!node->refreshesEagerly()) continue;  // brought up to date at its next read
        // Holds the element so it is not destroyed during its own refresh, even if it is disposed
        // meanwhile.
        std::shared_ptr<ElementBase> keepAlive;
        if (auto* element = dynamic_cast<ElementBase*>(node)) keepAlive = element->shared_from_this();
        refreshNode(*node);
    }
}

void ProviderContainer::refreshNode(Node& node) {
    if (node.building_ || (!node.dirty_ && !node.maybeStale_)) return;
    if (auto* element = dynamic_cast<ElementBase*>(&node); element && element->disposed_) return;
    // Refreshing the dependencies first settles a maybe stale node: a dependency whose state
    // changes marks this node dirty through markChanged, and if none changes, only the flag is
    // cleared. The copy holds each dependency during its refresh.
    auto dependencies = node.dependencies_;
    for (const auto& dependency : dependencies) refreshNode(*dependency);
    node.maybeStale_ = false;
    if (!node.dirty_) return;
    node.dirty_ = false;
    node.rebuild();
}

void ProviderContainer::scheduleDisposal(ElementBase& element) {
    if (destroying_ || !element.autoDispose_ || element.disposalPending_ || element.disposed_) return;
    element.disposalPending_ = true;
    disposalCandidates_.push_back(element.weak_from_this());
    if (disposalPosted_) return;
    disposalPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runDisposals(); }, Qt::QueuedConnection);
}

void ProviderContainer::runDisposals() {
    disposalPosted_ = false;
    auto candidates = std::exchange(disposalCandidates_, {});
    for (const auto& weak : candidates) {
        auto element = weak.lock();
        if (!element) continue;
        element->disposalPending_ = false;
        // Checked again at disposal time: an element that regained a watcher or listener within
        // the turn stays.
        if (element->disposed_ || element->hasSubscribers() || element->isBuilding()) continue;
        // Skips an element whose key now maps to another element or to none, so a newer state is
        // not erased.
        if (find(element->key_) != element) continue;
        dispose(element);
    }
}

void ProviderContainer::dispose(const std::shared_ptr<ElementBase>& element) {
    // Erased first so a later read makes a fresh state; disposed_ then stops refreshNode from
    // rebuilding this one.
    elements_.erase(element->key_);
    unschedule(*element);
    element->disposed_ = true;
    element->onDisposed();
    element->runDisposers();
    // What it watched may now be unwatched in turn; those go on a later turn.
    for (const auto& dependency : std::exchange(element->dependencies_, {})) removeDependent(*dependency, *element);
}

}  // namespace velmorant
