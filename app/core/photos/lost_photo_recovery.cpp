/*
 * Recovers a photo the platform kept after the system ended the app while its picker was open. run
 * reads the pending marker, asks the picker service for the lost photo and clears the marker. It
 * then uploads the photo to the order the marker names and passes the address to the addToOrder
 * callback. Platform picker failures and upload failures are logged and end as none; any other
 * failure from retrieving the photo is rethrown.
 */
#include "core/photos/lost_photo_recovery.h"

#include "core/errors/app_exception.h"
#include "core/photos/platform_image_picker.h"
#include "core/utils/outcome.h"

#include <QDebug>

namespace velmorant {
namespace {

// An AppException is described by its own toString before the generic exception message is tried.
QString describeRecoveryError(const std::exception_ptr& error) {
    if (const AppException* app = asAppException(error)) return app->toString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Whether `failure` is the platform's own: it could not hand back the lost photo.
bool isPlatformFailure(const std::exception_ptr& failure) {
    // Rethrowing is how the stored exception's type is tested; only PlatformPickerError and its
    // subclasses give true.
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformPickerError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Upload and add run as one task, so a failure in either is caught by the single outcomeOf in run.
Task<> uploadToOrder(std::shared_ptr<MediaRepository> media, LostPhotoRecovery::AddToOrder addToOrder,
                     PendingPhoto marker, QByteArray photo) {
    const QString url =
        co_await media->uploadOrderPhoto(std::move(photo), marker.dealershipId, marker.isBefore, marker.orderId);
    co_await addToOrder(marker, url);
}

}  // namespace

LostPhotoRecovery::LostPhotoRecovery(PlatformCapabilities capabilities, std::shared_ptr<ImagePickerService> picker,
                                     std::shared_ptr<PendingPhotoStore> store, std::shared_ptr<MediaRepository> media,
                                     AddToOrder addToOrder)
    : capabilities_(capabilities),
      picker_(std::move(picker)),
      store_(std::move(store)),
      media_(std::move(media)),
      addToOrder_(std::move(addToOrder)) {}

Task<std::optional<PendingPhoto>> LostPhotoRecovery::run() const {
    // Returns before the store or the picker is touched, so a stored marker stays in place when
    // recovery is switched off.
    if (!capabilities_.supportsLostPhotoRecovery) co_return std::nullopt;
    auto picker = picker_;
    auto store = store_;
    auto media = media_;
    auto addToOrder = addToOrder_;

    const std::optional<PendingPhoto> marker = co_await store->read();
    const Outcome<std::optional<QByteArray>> lost = co_await outcomeOf(picker->retrieveLost());
    if (lost.failure) {
        // Any other failure of retrieveLost propagates and leaves the marker stored.
        if (!isPlatformFailure(lost.failure)) std::rethrow_exception(lost.failure);
        qDebug().noquote() << QStringLiteral("No se pudo recuperar la foto perdida: ") +
                                  describeRecoveryError(lost.failure);
        co_await store->clear();
        co_return std::nullopt;
    }
    if (!marker) co_return std::nullopt;  // a lost photo without a marker is dropped
    // Cleared before the upload, so even when retrieveLost gave none or the upload later fails,
    // this marker is not used again.
    co_await store->clear();
    if (!*lost.value) co_return std::nullopt;

    // A failure here is only logged; the marker is already gone by this point.
    const Outcome<> upload = co_await outcomeOf(uploadToOrder(media, addToOrder, *marker, **lost.value));
    if (upload.failure) {
        qDebug().noquote() << QStringLiteral("No se pudo subir la foto recuperada: ") +
                                  describeRecoveryError(upload.failure);
        co_return std::nullopt;
    }
    // The returned marker tells the caller which order received the recovered photo.
    co_return marker;
}

}  // namespace velmorant
