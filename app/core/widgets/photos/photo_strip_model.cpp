/*
 * Drives a photo strip. The photo list and the page's PhotoStripActions feed the strip's
 * properties, and addPhoto and removePhoto spawn coroutines that run the page's callbacks. The add
 * flow asks for a source on the sheet and writes the pending marker while the picker is open. It
 * then runs the add action with busy set, and adding_ keeps a second flow from starting until the
 * first ends. PhotoStripActions::set replaces the callbacks and emits changed, which the strip
 * forwards.
 */
#include "core/widgets/photos/photo_strip_model.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/photos/image_picker_service.h"
#include "core/photos/pending_photo_store.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"

#include <QScopeGuard>

namespace velmorant {
namespace {

// The QPointer lets the task skip a strip that was deleted before the task ran.
Task<> runAdd(QPointer<PhotoStripModel> strip) {
    if (strip) co_await strip->runAddFlow();
}

// The callback is taken by value, so the removal runs with the callback held when the button was
// tapped, even if set() replaces it later.
Task<> runRemove(std::function<Task<>(QString)> remove, QString url) { co_await remove(std::move(url)); }

}  // namespace

PhotoStripModel::PhotoStripModel(QObject* parent) : ScreenModel(parent), sourceSheet_(new PhotoSourceSheetHost(this)) {}

void PhotoStripModel::setPhotos(const QStringList& photos) {
    if (photos_ == photos) return;
    photos_ = photos;
    emit changed();
}

void PhotoStripActions::set(std::function<Task<>(QByteArray)> add, std::function<Task<>(QString)> remove,
                            std::optional<PendingPhoto> pendingMarker) {
    this->add = std::move(add);
    this->remove = std::move(remove);
    this->pendingMarker = std::move(pendingMarker);
    emit changed();
}

void PhotoStripModel::setActions(PhotoStripActions* actions) {
    if (actions_ == actions) return;
    // Disconnecting the old actions keeps their changed signal from reaching this strip.
    if (actions_) disconnect(actions_, nullptr, this, nullptr);
    actions_ = actions;
    if (actions_) connect(actions_, &PhotoStripActions::changed, this, &PhotoStripModel::changed);
    emit changed();
}

void PhotoStripModel::update(Ref&) {}

void PhotoStripModel::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit changed();
}

void PhotoStripModel::addPhoto() {
    guarded([&] {
        if (adding_ || !canAdd()) return;
        spawn(runAdd(QPointer<PhotoStripModel>(this)));
    });
}

void PhotoStripModel::removePhoto(const QString& url) {
    guarded([&] {
        if (!canRemove()) return;
        spawn(runRemove(actions_->remove, url));
    });
}

Task<> PhotoStripModel::runAddFlow() {
    QPointer<PhotoStripModel> self(this);
    ProviderContainer* scope = container();
    // The checks are repeated here because runAddFlow is public and can be awaited directly,
    // without going through addPhoto.
    if (!scope || !canAdd() || adding_) co_return;
    // One add at a time: a second tap while the sheet or the file dialog is open, or while the photo
    // is stored, starts nothing.
    adding_ = true;
    // The scope guard clears adding_ on every exit, including co_return and a rethrow, but only if
    // the strip still exists.
    const auto addDone = qScopeGuard([self] {
        if (self) self->adding_ = false;
    });
    // The callback and the marker are copied before the first suspension, so a set() during the
    // flow does not change this run.
    const std::function<Task<>(QByteArray)> add = actions_->add;
    const std::optional<PendingPhoto> marker = actions_->pendingMarker;
    const auto picker = scope->read(imagePickerServiceProvider);
    const auto pending = scope->read(pendingPhotoStoreProvider);

    const std::optional<PhotoSource> source =
        co_await showPhotoSourceSheet(scope->read(platformCapabilitiesProvider), sourceSheet_);
    // A dismissed sheet or a deleted strip ends the flow before any marker is written.
    if (!source || !self) co_return;

    if (marker) co_await pending->write(*marker);
    // outcomeOf catches a pick failure, so the marker is cleared before the failure is rethrown.
    Outcome<std::optional<QByteArray>> picked = co_await outcomeOf(picker->pick(*source));
    // The marker lives only while the picker is open.
    if (marker) co_await pending->clear();
    if (picked.failure) std::rethrow_exception(picked.failure);
    // An empty optional means no photo was picked.
    if (!*picked.value || !self) co_return;

    self->setBusy(true);
    const Outcome<> added = co_await outcomeOf(add(std::move(**picked.value)));
    // busy is cleared before any add failure is rethrown.
    if (self) self->setBusy(false);
    if (added.failure) std::rethrow_exception(added.failure);
}

}  // namespace velmorant
