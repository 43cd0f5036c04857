#include "core/state/watcher.h"

#include "core/errors/error_handlers.h"
#include "core/state/provider_container.h"

namespace velmorant {

Watcher::Watcher(ProviderContainer& container, Update update) : update_(std::move(update)) {
    container.registerWatcher(*this);
}

Watcher::~Watcher() {
    if (container_) container_->unregisterWatcher(*this);
}

void Watcher::start() {
    if (container_) rebuild();
}

void Watcher::requestUpdate() {
    if (container_) container_->invalidateNode(*this);
}

void Watcher::rebuild() {
    auto previous = beginBuild();
    try {
        Ref ref(*this);
        update_(ref);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
    endBuild(std::move(previous));
}

}  // namespace velmorant
