#pragma once
// One upload in flight: reports the bytes sent as they go and ends with the stored file's
// metadata or a CloudFailure (origin storage). An upload the service refuses for now (its disk at
// the floor of free space it keeps) is sent again after the wait it names, as the store's queued
// writes are; the task runs meanwhile. Dropping the last handle to a running task abandons the
// upload.

#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_types.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace velmorant::cloud {

class UploadTask final : public QObject, public std::enable_shared_from_this<UploadTask> {
    Q_OBJECT
public:
    enum class State { running, success, canceled, error };

    ~UploadTask() override;

    State state() const { return state_; }
    qint64 bytesTransferred() const { return bytesTransferred_; }
    qint64 totalBytes() const { return totalBytes_; }

    // Stops a running upload; its result fails with "cancelled". Nothing happens once it ended.
    void cancel();

    // The stored metadata once the service has kept the file; rethrows the upload's failure.
    QCoro::Task<FullMetadata> result();

signals:
    // Bytes of the body sent so far, out of all of them (not repeated for the same count).
    void progress(qint64 bytesTransferred, qint64 totalBytes);
    // Once, when the task leaves `running`.
    void finished();

private:
    friend class StorageReference;
    explicit UploadTask(qint64 totalBytes);
    // Sends the upload (again): posts it and attaches the reply.
    void setSend(std::function<void()> send) { send_ = std::move(send); }
    void attach(QNetworkReply* reply);
    void onReplyFinished();
    void succeed(FullMetadata metadata);
    void fail(CloudFailure failure);

    State state_ = State::running;
    qint64 bytesTransferred_ = 0;
    qint64 totalBytes_ = 0;
    bool cancelRequested_ = false;
    QPointer<QNetworkReply> reply_;
    std::function<void()> send_;
    std::optional<FullMetadata> metadata_;
    std::optional<CloudFailure> failure_;
};

}  // namespace velmorant::cloud
