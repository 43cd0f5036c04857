/*
 * Lets a coroutine wait for the user's choice in a sheet. showPhotoSourceSheet arms the host and
 * emits opened; choose or dismiss then stores the answer and emits answered, which resumes the
 * coroutine.
 */
#include "core/photos/photo_source_sheet.h"

#include <QCoroSignal>
#include <QPointer>

namespace velmorant {

void PhotoSourceSheetHost::choose(int source) {
    // Ignored unless a sheet is waiting, so a second tap cannot emit answered twice.
    if (!waiting_) return;
    waiting_ = false;
    answer_ = source == 0 ? PhotoSource::camera : PhotoSource::gallery;
    emit answered();
}

void PhotoSourceSheetHost::dismiss() {
    if (!waiting_) return;
    waiting_ = false;
    answer_.reset();
    emit answered();
}

Task<std::optional<PhotoSource>> showPhotoSourceSheet(PlatformCapabilities capabilities, PhotoSourceSheetHost* host) {
    if (!capabilities.hasCamera) co_return PhotoSource::gallery;
    QPointer<PhotoSourceSheetHost> guard(host);
    if (!guard) co_return std::nullopt;
    host->answer_.reset();
    host->waiting_ = true;
    emit host->opened();
    // The view may answer during opened itself, so the wait is skipped when waiting_ is already
    // false.
    if (guard && guard->waiting_) co_await qCoro(host, &PhotoSourceSheetHost::answered);
    if (!guard) co_return std::nullopt;
    co_return guard->answer_;
}

}  // namespace velmorant
