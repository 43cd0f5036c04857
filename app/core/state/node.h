#pragma once
#include "core/state/ref.h"
#include "core/state/subscription.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmorant {

class ElementBase;
class ProviderContainer;

// A place in a container's dependency graph: a provider's state, or a watcher outside the
// container (a screen model). It knows what it watched in its last build and who watches it; the
// container rebuilds it at most once per event-loop turn, after everything it watches.
class Node {
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    ProviderContainer* container() const { return container_; }
    bool isBuilding() const { return building_; }
    // The Ref its builds get; it stays valid as long as the node.
    Ref& ref() { return ref_; }

protected:
    friend class ProviderContainer;
    friend class Ref;

    // Recomputes from the current states of what it watches.
    virtual void rebuild() = 0;
    // Whether the container refreshes it at the end of the turn; otherwise at its next read.
    virtual bool refreshesEagerly() const = 0;

    // Starts a build: forgets the previous build's dependencies, disposers and subscriptions.
    std::vector<std::shared_ptr<ElementBase>> beginBuild();
    // Ends a build: stops watching what the previous build watched and this one did not.
    void endBuild(std::vector<std::shared_ptr<ElementBase>> previousDependencies);
    // Runs and forgets the disposers and subscriptions of the last build.
    void runDisposers();

    ProviderContainer* container_ = nullptr;
    Ref ref_{*this};
    std::vector<std::shared_ptr<ElementBase>> dependencies_;
    std::vector<Node*> dependents_;
    std::vector<std::function<void()>> disposers_;
    std::vector<Subscription> subscriptions_;
    int depth_ = 0;
    bool dirty_ = false;              // something it watches changed: rebuild
    bool maybeStale_ = false;         // something further up changed: check what it watches first
    bool invalidated_ = false;        // asked to rebuild by `invalidate`
    bool dependencyChanged_ = false;  // asked to rebuild by a change of what it watches
    bool scheduled_ = false;
    bool building_ = false;
};

}  // namespace velmorant
