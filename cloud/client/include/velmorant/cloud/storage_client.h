#pragma once
// The file-storage client: files at paths ("dealerships/d1/chats/c1/4f7c.jpg") in the service's
// one bucket. Published by the host under the plugin name "storage" as a
// std::shared_ptr<StorageClient>. Every request carries the signed-in user's ID token; the
// download address carries the file's own token instead, which alone opens it.
//
// Failures are CloudFailure with origin storage and the canonical codes: "permission-denied"
// (the rules refuse, or a download token is wrong), "unauthenticated" (nobody signed in, or a
// token the service rejects), "not-found", "invalid-argument" (a path or metadata the service
// refuses, a body too large), "unavailable" (the service cannot be reached), "cancelled".

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/storage_types.h"
#include "velmorant/cloud/upload_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <memory>

class QNetworkAccessManager;

namespace velmorant::cloud {

class StorageClient;

class StorageReference {
public:
    StorageReference() = default;
    QString fullPath() const { return path_; }
    // The last segment of the path.
    QString name() const;

    // Uploads the bytes with their content type, replacing any file at the path (whose download
    // address stays valid). The task starts at once.
    std::shared_ptr<UploadTask> putData(QByteArray data, SettableMetadata metadata = {}) const;
    QCoro::Task<FullMetadata> getMetadata() const;
    // The address that reads the file's bytes without any sign-in, as records keep it.
    QCoro::Task<QString> getDownloadURL() const;

private:
    friend class StorageClient;
    StorageReference(StorageClient* client, QString path) : client_(client), path_(std::move(path)) {}
    StorageClient* client_ = nullptr;
    QString path_;
};

class StorageClient final : public QObject {
    Q_OBJECT
public:
    StorageClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth, QObject* parent = nullptr);
    ~StorageClient() override;

    // The path is sent as given; the service refuses (never rewrites) one it does not accept.
    StorageReference ref(const QString& path);

private:
    friend class StorageReference;
    QUrl objectsUrl() const;
    // A request to `url` with the current ID token when someone is signed in.
    QCoro::Task<QNetworkRequest> authorizedRequest(QUrl url);
    QCoro::Task<QJsonObject> fetchMetadata(QString path);

    std::shared_ptr<CloudCore> core_;
    std::shared_ptr<AuthClient> auth_;
    QNetworkAccessManager* network_;
};

}  // namespace velmorant::cloud
