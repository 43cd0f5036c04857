#include "velmorant/cloud/upload_task.h"

#include "refusal_wait.h"
#include "storage_wire.h"

#include <QCoroSignal>
#include <QNetworkReply>
#include <QTimer>

namespace velmorant::cloud {

UploadTask::UploadTask(qint64 totalBytes) : totalBytes_(totalBytes) {}

// A reply still running is a child of the task: it is aborted with it.
UploadTask::~UploadTask() = default;

void UploadTask::attach(QNetworkReply* reply) {
    reply_ = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (total > 0) totalBytes_ = total;
        if (sent <= bytesTransferred_) return;
        bytesTransferred_ = sent;
        emit progress(bytesTransferred_, totalBytes_);
    });
    connect(reply, &QNetworkReply::finished, this, &UploadTask::onReplyFinished);
}

void UploadTask::cancel() {
    if (state_ != State::running) return;
    cancelRequested_ = true;
    if (reply_)
        reply_->abort();  // finishes the reply, which ends the task as cancelled
    else                  // not sent yet, or waiting to be sent again
        fail(storage_detail::storageFailure(QStringLiteral("cancelled"), QStringLiteral("The upload was cancelled.")));
}

void UploadTask::onReplyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply || state_ != State::running) return;
    reply->deleteLater();
    reply_ = nullptr;
    try {
        succeed(storage_detail::metadataFromJson(storage_detail::replyObject(reply, cancelRequested_)));
    } catch (const CloudFailure& failure) {
        const int waitMs = cancelRequested_ || !send_ ? 0 : refusalWaitMs(failure);
        if (waitMs == 0) return fail(failure);
        // Refused for now: the same upload goes again once the wait the service named is over.
        QTimer::singleShot(waitMs, this, [this] {
            if (state_ == State::running) send_();
        });
    }
}

void UploadTask::succeed(FullMetadata metadata) {
    if (state_ != State::running) return;
    metadata_ = std::move(metadata);
    state_ = State::success;
    emit finished();
}

void UploadTask::fail(CloudFailure failure) {
    if (state_ != State::running) return;
    state_ = failure.code() == QLatin1String("cancelled") ? State::canceled : State::error;
    failure_ = std::move(failure);
    emit finished();
}

QCoro::Task<FullMetadata> UploadTask::result() {
    const std::shared_ptr<UploadTask> self = shared_from_this();  // alive while anyone waits
    if (state_ == State::running) co_await qCoro(this, &UploadTask::finished);
    if (failure_) throw *failure_;
    co_return *metadata_;
}

}  // namespace velmorant::cloud
