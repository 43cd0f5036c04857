/*
 * Implements storage references and the client that talks to the storage service's object
 * endpoint. putData validates the upload, then stores on its UploadTask a send function that
 * builds an authorized POST and attaches the reply to the task, and invokes it once. Metadata and
 * download addresses go through fetchMetadata, which awaits authorizedRequest and then a GET. The
 * coroutines guard the client, and the task where there is one, with QPointer across awaits, and a
 * gone client becomes a "cancelled" failure.
 */
#include "velmorant/cloud/storage_client.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include "storage_wire.h"

#include <velmorant/records/upload.h>

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmorant::cloud {
namespace {

using storage_detail::storageFailure;

// Metadata requests are small; uploads run as long as bytes keep moving.
constexpr int kStorageRequestTimeoutMs = 30'000;
// Used as a transfer timeout: the upload is aborted only when no bytes move for this long, however
// long it runs in total.
constexpr int kUploadStallTimeoutMs = 60'000;

CloudFailure endedClient() {
    return storageFailure(QStringLiteral("cancelled"), QStringLiteral("The storage client has ended."));
}

}  // namespace

// Gives the last path segment, so "users/u1/photo.png" gives "photo.png"; a path with no slash is
// returned whole.
QString StorageReference::name() const { return path_.section(QLatin1Char('/'), -1); }

std::shared_ptr<UploadTask> StorageReference::putData(QByteArray data, SettableMetadata metadata) const {
    std::shared_ptr<UploadTask> task(new UploadTask(data.size()));
    // A content type of only spaces is also refused. The task comes back already failed, and
    // nothing is sent.
    if (metadata.contentType.trimmed().isEmpty()) {
        task->fail(
            storageFailure(QStringLiteral("invalid-argument"), QStringLiteral("An upload needs a content type.")));
        return task;
    }
    // The service refuses a larger body before reading it and closes the connection, which would
    // reach the caller as a network fault; such a body is refused here instead.
    if (std::size_t(data.size()) > records::kMaxUploadBytes) {
        task->fail(storageFailure(QStringLiteral("invalid-argument"),
                                  QStringLiteral("The file is larger than the service accepts (%1 MiB).")
                                      .arg(records::kMaxUploadBytes >> 20)));
        return task;
    }
    // The whole path is percent-encoded, slashes included, so it travels as one query value.
    QByteArray query = "name=" + QUrl::toPercentEncoding(path_);
    if (!metadata.customMetadata.isEmpty()) {
        QJsonObject custom;
        for (auto it = metadata.customMetadata.cbegin(); it != metadata.customMetadata.cend(); ++it)
            custom.insert(it.key(), it.value());
        // Custom metadata travels as compact JSON, percent-encoded into the query.
        query += "&metadata=" +
                 QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(custom).toJson(QJsonDocument::Compact)));
    }
    // The task's own guard: nothing here outlives a task or client that has gone.
    const auto post = [](QPointer<UploadTask> task, QPointer<StorageClient> client, QUrl url, QByteArray data,
                         QString contentType) -> QCoro::Task<> {
        try {
            if (!client) throw endedClient();
            QNetworkRequest request = co_await client->authorizedRequest(url);
            // The task may have been cancelled or deleted during the await; then nothing is sent.
            if (!task || task->state() != UploadTask::State::running) co_return;
            if (!client) throw endedClient();
            request.setRawHeader("Content-Type", contentType.toUtf8());
            // Replaces the 30-second timeout set by authorizedRequest with the stall timeout.
            request.setTransferTimeout(kUploadStallTimeoutMs);
            task->attach(client->network_->post(request, data));
        } catch (const CloudFailure& failure) {
            if (task) task->fail(failure);
        } catch (const std::exception& error) {
            if (task) task->fail(storageFailure(QStringLiteral("unknown"), QString::fromUtf8(error.what())));
        }
    };
    // The closure lives in the task, so it reaches the task only through QPointer. The URL is
    // built in StrictMode from the already-encoded query, and the data moves into the closure so
    // every send reuses it.
    task->setSend([post, weak = QPointer<UploadTask>(task.get()), client = client_,
                   url = QUrl::fromEncoded(client_->objectsUrl().toEncoded() + '?' + query, QUrl::StrictMode),
                   data = std::move(data),
                   contentType = metadata.contentType] { post(weak, client, url, data, contentType); });
    task->send_();
    return task;
}

QCoro::Task<FullMetadata> StorageReference::getMetadata() const {
    co_return storage_detail::metadataFromJson(co_await client_->fetchMetadata(path_));
}

QCoro::Task<QString> StorageReference::getDownloadURL() const {
    // Copies are taken up front so nothing of *this is read after the await.
    const QString path = path_;
    QPointer<StorageClient> client = client_;
    const QJsonObject metadata = co_await client->fetchMetadata(path);
    if (!client) throw endedClient();
    // The service keeps one token per file; a list separated by commas takes the first.
    const QString token = metadata.value(QLatin1String("downloadTokens")).toString().section(QLatin1Char(','), 0, 0);
    // A file with no token has no download address and is reported as "not-found".
    if (token.isEmpty())
        throw storageFailure(QStringLiteral("not-found"), QStringLiteral("The file has no download address."));
    // For example, this gives `<objects URL>/<encoded path>?alt=media&token=<token>`.
    const QByteArray query = "alt=media&token=" + QUrl::toPercentEncoding(token);
    co_return QString::fromUtf8(storage_detail::objectUrl(client->objectsUrl(), path, query).toEncoded());
}

StorageClient::StorageClient(std::shared_ptr<CloudCore> core, std::shared_ptr<AuthClient> auth, QObject* parent)
    : QObject(parent), core_(std::move(core)), auth_(std::move(auth)), network_(new QNetworkAccessManager(this)) {
    reportTlsFailures(network_);
}

StorageClient::~StorageClient() = default;

StorageReference StorageClient::ref(const QString& path) { return StorageReference(this, path); }

QUrl StorageClient::objectsUrl() const {
    QUrl url = core_->serviceUrl();
    url.setPath(url.path() + QStringLiteral("/v0/b/default/o"));
    return url;
}

QCoro::Task<QNetworkRequest> StorageClient::authorizedRequest(QUrl url) {
    // Throws before any request is built while the core is uninitialised.
    if (!core_->isInitialized())
        throw storageFailure(QStringLiteral("failed-precondition"),
                             QStringLiteral("The cloud core is not initialised."));
    QNetworkRequest request(url);
    // The default for metadata requests; uploads override it.
    request.setTransferTimeout(kStorageRequestTimeoutMs);
    if (!auth_->currentUser()) co_return request;  // the service answers "unauthenticated" where it matters
    QPointer<StorageClient> self(this);
    QString token;
    try {
        token = (co_await auth_->getIdTokenResult()).token;
    } catch (const CloudFailure& failure) {
        // A token failure keeps its message: "network-request-failed" becomes "unavailable", and
        // any other code becomes "unauthenticated".
        const bool offline = failure.code() == QLatin1String("network-request-failed");
        throw storageFailure(offline ? QStringLiteral("unavailable") : QStringLiteral("unauthenticated"),
                             failure.message());
    }
    // The client can end while the token is awaited.
    if (!self) throw endedClient();
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    co_return request;
}

QCoro::Task<QJsonObject> StorageClient::fetchMetadata(QString path) {
    QPointer<StorageClient> self(this);
    const QNetworkRequest request = co_await authorizedRequest(storage_detail::objectUrl(objectsUrl(), path));
    if (!self) throw endedClient();
    // The reply is a child of network_, so it can vanish together with the client; hence the
    // QPointer.
    QPointer<QNetworkReply> reply = network_->get(request);
    co_await qCoro(reply.data()).waitForFinished();
    if (!self || !reply) throw endedClient();
    // Deletion is deferred to the event loop, so the reply can still be read on the next line.
    reply->deleteLater();
    co_return storage_detail::replyObject(reply, false);
}

}  // namespace velmorant::cloud
