#pragma once
#include "core/state/subscription.h"

#include <functional>
#include <optional>

namespace velmorant {

class Node;
class ProviderBase;
class ProviderContainer;
template <typename S>
class ProviderOf;
template <typename N>
class NotifierProvider;

// What a provider's build (or a screen model's update) uses to reach other providers.
//  - watch: the state now, and a rebuild whenever it changes (only while building);
//  - read: the state now, without a rebuild later;
//  - listen: a callback on every later change, for as long as this build stands;
//  - onDispose: clean-up when the state is rebuilt or disposed.
class Ref {
public:
    explicit Ref(Node& node) : node_(node) {}

    template <typename S>
    S watch(const ProviderOf<S>& provider);
    template <typename S>
    S read(const ProviderOf<S>& provider);
    template <typename S, typename F>
    void listen(const ProviderOf<S>& provider, F onChange);
    template <typename N>
    N& notifier(const NotifierProvider<N>& provider);

    void onDispose(std::function<void()> disposer);
    void invalidate(const ProviderBase& provider);
    // Rebuilds this state (or screen model) in this turn's flush.
    void invalidateSelf();
    ProviderContainer& container() const;

private:
    Node& node_;
};

}  // namespace velmorant
