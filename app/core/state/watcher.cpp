/*
 * Runs an update function as a Node of the container. Construction registers the watcher with the
 * container; start, requestUpdate and the destructor act only while it is attached.
 */
#include "core/state/watcher.h"

#include "core/errors/error_handlers.h"
#include "core/state/provider_container.h"

namespace velmorant {

Watcher::Watcher(ProviderContainer& container, Update update, std::function<void()> afterUpdate)
    : update_(std::move(update)), afterUpdate_(std::move(afterUpdate)) {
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
        update_(ref_);
    } catch (...) {
        // A throwing update is reported rather than propagated, so endBuild still closes the
        // build.
        reportUncaughtError(std::current_exception());
    }
    endBuild(std::move(previous));
    // Last, touching nothing of this watcher afterwards: what it notifies may delete its owner.
    if (auto updated = afterUpdate_) updated();
}

}  // namespace velmorant
