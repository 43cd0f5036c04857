#pragma once
#include "core/state/node.h"

#include <functional>

namespace velmorant {

class ProviderContainer;

// A watcher outside the container (a screen model): `update` watches providers through the Ref and
// runs again, once per turn and after every provider it watches is up to date, when any of them
// changes. Dropping the watcher stops watching; its auto-dispose providers go on the next turn.
class Watcher final : public Node {
public:
    using Update = std::function<void(Ref&)>;

    // `afterUpdate` runs after each update has finished (to announce it); it may delete the watcher.
    Watcher(ProviderContainer& container, Update update, std::function<void()> afterUpdate = {});
    ~Watcher() override;

    // Runs the update now.
    void start();
    // Runs the update again in this turn's flush.
    void requestUpdate();
    bool isAttached() const { return container_ != nullptr; }

private:
    void rebuild() override;
    bool refreshesEagerly() const override { return true; }

    Update update_;
    std::function<void()> afterUpdate_;
};

}  // namespace velmorant
