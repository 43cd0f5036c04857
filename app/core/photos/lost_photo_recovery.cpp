#include "core/photos/lost_photo_recovery.h"

#include "core/errors/app_exception.h"

#include <QDebug>

namespace velmorant {
namespace {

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
    if (!capabilities_.supportsLostPhotoRecovery) co_return std::nullopt;
    auto picker = picker_;
    auto store = store_;
    auto media = media_;
    auto addToOrder = addToOrder_;

    const std::optional<PendingPhoto> marker = co_await store->read();
    std::optional<QByteArray> photo;
    std::exception_ptr platformFailure;
    try {
        photo = co_await picker->retrieveLost();
    } catch (const PlatformPickerError&) {
        platformFailure = std::current_exception();
    }
    if (platformFailure) {
        qDebug().noquote() << QStringLiteral("No se pudo recuperar la foto perdida: ") +
                                  describeRecoveryError(platformFailure);
        co_await store->clear();
        co_return std::nullopt;
    }
    if (!marker) co_return std::nullopt;  // a lost photo without a marker is dropped
    co_await store->clear();
    if (!photo) co_return std::nullopt;

    std::exception_ptr uploadFailure;
    try {
        const QString url =
            co_await media->uploadOrderPhoto(*photo, marker->dealershipId, marker->isBefore, marker->orderId);
        co_await addToOrder(*marker, url);
    } catch (...) {
        uploadFailure = std::current_exception();
    }
    if (uploadFailure) {
        qDebug().noquote() << QStringLiteral("No se pudo subir la foto recuperada: ") +
                                  describeRecoveryError(uploadFailure);
        co_return std::nullopt;
    }
    co_return marker;
}

}  // namespace velmorant
