/*
 * Builds storage paths for order, chat and fault photos under a dealership's folder, each ending
 * in a fresh random file name. All of them go through upload, which stores the bytes as JPEG and
 * answers the download address. rethrowMapped turns any failure inside upload into the app's own
 * exceptions. The provider builds the repository over the client from firebaseStorageProvider.
 */
#include "core/photos/media_repository.h"

#include "core/errors/map_failure.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

#include "velmorant/cloud/storage_client.h"

#include <QUuid>

namespace velmorant {
namespace {

// Ends with a slash so callers append the next segment directly; an empty id gives
// "dealerships//".
QString dealershipFolder(const QString& dealershipId) { return QStringLiteral("dealerships/") + dealershipId + u'/'; }

}  // namespace

MediaRepository::MediaRepository(std::shared_ptr<cloud::StorageClient> storage) : storage_(std::move(storage)) {}

// WithoutBraces gives the 36-character UUID text alone, and ".jpg" is appended to it.
QString MediaRepository::newFileName() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
}

Task<QString> MediaRepository::uploadOrderPhoto(QByteArray bytes, QString dealershipId, bool before,
                                                QString orderId) const {
    // For example, dealership d1, order o1 and before true give
    // "dealerships/d1/orders/o1/before/<uuid>.jpg"; false picks "after".
    const QString path = dealershipFolder(dealershipId) + QStringLiteral("orders/") + orderId + u'/' +
                         (before ? QStringLiteral("before") : QStringLiteral("after")) + u'/' + newFileName();
    return upload(path, std::move(bytes));
}

Task<QString> MediaRepository::uploadChatPhoto(QByteArray bytes, QString chatId, QString dealershipId) const {
    return upload(dealershipFolder(dealershipId) + QStringLiteral("chats/") + chatId + u'/' + newFileName(),
                  std::move(bytes));
}

Task<QString> MediaRepository::uploadFaultPhoto(QByteArray bytes, QString dealershipId, QString faultId) const {
    return upload(dealershipFolder(dealershipId) + QStringLiteral("faults/") + faultId + u'/' + newFileName(),
                  std::move(bytes));
}

Task<QString> MediaRepository::upload(QString path, QByteArray bytes) const {
    // Copied into the frame so the storage client stays alive across the awaits.
    auto storage = storage_;
    try {
        const cloud::StorageReference reference = storage->ref(path);
        cloud::SettableMetadata metadata;
        metadata.contentType = QStringLiteral("image/jpeg");
        std::shared_ptr<cloud::UploadTask> task = reference.putData(std::move(bytes), std::move(metadata));
        // The download address is asked for only after the upload finishes; a failed upload throws
        // here and never reaches getDownloadURL.
        co_await task->result();
        co_return co_await reference.getDownloadURL();
    } catch (...) {
        // Any failure from ref through getDownloadURL leaves as the mapped exception.
        rethrowMapped();
    }
}

const Provider<std::shared_ptr<MediaRepository>> mediaRepositoryProvider([](Ref& ref) {
    return std::make_shared<MediaRepository>(ref.watch(firebaseStorageProvider));
});

}  // namespace velmorant
