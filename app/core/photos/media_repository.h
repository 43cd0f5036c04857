#pragma once
#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace velmorant {

namespace cloud {
class StorageClient;
}

// Uploads photos (JPEG bytes) to file storage under the dealership and the record they belong to,
// each with a new random file name, and answers their download addresses. Failures are the
// AppException that mapFailure makes of them.
class MediaRepository {
public:
    explicit MediaRepository(std::shared_ptr<cloud::StorageClient> storage);

    // "dealerships/<d>/orders/<order>/before|after/<uuid>.jpg"
    Task<QString> uploadOrderPhoto(QByteArray bytes, QString dealershipId, bool before, QString orderId) const;
    // "dealerships/<d>/chats/<chat>/<uuid>.jpg"
    Task<QString> uploadChatPhoto(QByteArray bytes, QString chatId, QString dealershipId) const;
    // "dealerships/<d>/faults/<fault>/<uuid>.jpg"
    Task<QString> uploadFaultPhoto(QByteArray bytes, QString dealershipId, QString faultId) const;

    // The one upload: the bytes as "image/jpeg" at `path`, then the file's download address.
    Task<QString> upload(QString path, QByteArray bytes) const;

    // A new file name: a random version-4 UUID and ".jpg".
    static QString newFileName();

private:
    std::shared_ptr<cloud::StorageClient> storage_;
};

extern const Provider<std::shared_ptr<MediaRepository>> mediaRepositoryProvider;

}  // namespace velmorant
