/*
 * Drives a screen model through its Watcher. Attaching creates the watcher, whose update clears
 * the content list, refills it through the subclass's update, and then derives loading and error
 * from it. Retry invalidates the failed content. The error text function is one process-wide
 * static, empty until installed.
 */
#include "core/state/screen_model.h"

#include "core/errors/error_handlers.h"
#include "core/state/provider_scope.h"
#include "core/utils/guarded.h"

#include <stdexcept>
#include <string>

namespace velmorant {
namespace {

ScreenModel::ErrorText& installedErrorText() {
    static ScreenModel::ErrorText errorText;
    return errorText;
}

}  // namespace

ScreenModel::ScreenModel(QObject* parent) : QObject(parent) {}

ScreenModel::~ScreenModel() {
    // Updates run only from the container's flush, never during destruction; releasing the watcher
    // here lets unwatched auto-dispose providers go on the next turn.
    watcher_.reset();
}

void ScreenModel::attach(ProviderContainer& container) {
    // A second attach, or an attach after componentComplete already joined a scope, is ignored and
    // the first container stays.
    if (watcher_) return;
    container_ = &container;
    watcher_ = std::make_unique<Watcher>(
        container, [this](Ref& ref) { runUpdate(ref); }, [this] { emit changed(); });
    watcher_->start();
}

void ScreenModel::componentComplete() {
    if (ProviderContainer* scope = ProviderScope::of(this)) {
        attach(*scope);
    } else {
        reportUncaughtError(std::make_exception_ptr(
            std::logic_error(std::string(metaObject()->className()) + " was made outside a provider scope")));
    }
}

void ScreenModel::runUpdate(Ref& ref) {
    // Content is rebuilt from scratch on each update, because watchContent appends to it.
    content_.clear();
    try {
        update(ref);
    } catch (...) {
        // An update that throws counts as failed content with no invalidate, so retry cannot
        // restart it, but it still requests a new update.
        content_.push_back({false, std::current_exception(), {}});
    }
    loading_ = false;
    error_ = nullptr;
    // The first error wins and clears loading; e.g. contents {loading, error} give loading true at
    // first, then error set, break, and loading reset to false.
    for (const Content& content : content_) {
        if (content.error) {
            error_ = content.error;
            break;
        }
        loading_ = loading_ || content.loading;
    }
    if (error_) loading_ = false;
}

QString ScreenModel::errorMessage() const { return error_ ? errorText(error_) : QString(); }

void ScreenModel::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    emit activeChanged();
}

void ScreenModel::retry() {
    guarded([this] {
        if (!container_) return;
        for (const Content& content : content_) {
            if (content.error && content.invalidate) content.invalidate(*container_);
        }
        // Update runs again this turn even when nothing could be invalidated, e.g. when update
        // itself threw.
        if (error_) watcher_->requestUpdate();
    });
}

void ScreenModel::requestUpdate() {
    if (watcher_) watcher_->requestUpdate();
}

void ScreenModel::setErrorText(ErrorText errorText) { installedErrorText() = std::move(errorText); }

QString ScreenModel::errorText(const std::exception_ptr& error) {
    const ErrorText& errorText = installedErrorText();
    return errorText ? errorText(error) : QString();
}

}  // namespace velmorant
