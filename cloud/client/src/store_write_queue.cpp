// The store client's writes: the queue that sends them in order, one commit at a time, keeps them
// while the service cannot be reached, and (with persistence) across runs in the local file.

#include "refusal_wait.h"
#include "store_client_private.h"
#include "store_writes.h"

#include <QCoroTimer>
#include <QRegularExpression>

#include <chrono>

namespace velmorant::cloud {

using namespace store_detail;

namespace {

// Failures after which the same commit may succeed later: the service or a token could not be
// had, or the service failed on its side. Any other answer is the server's refusal of the write,
// "resource-exhausted" without a wait too: a write past an allowance stays past it, and retried it
// would hold back every later write of its user.
bool worthRetrying(const CloudFailure& failure) {
    if (failure.origin() == FailureOrigin::authentication) return true;
    static const QStringList codes{QStringLiteral("unavailable"),     QStringLiteral("internal"),
                                   QStringLiteral("unauthenticated"), QStringLiteral("deadline-exceeded"),
                                   QStringLiteral("unknown"),         QStringLiteral("cancelled")};
    return codes.contains(failure.code());
}

// The service failed on its side. Most such failures pass, but one that follows a write every
// time would hold back every later write of its user: past a few tries it counts as a refusal.
bool serviceFault(const CloudFailure& failure) {
    return failure.origin() == FailureOrigin::store &&
           (failure.code() == QLatin1String("internal") || failure.code() == QLatin1String("unknown"));
}
constexpr int kServiceFaultAttempts = 5;

QString fileNameFor(const QString& projectId) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    return QStringLiteral("store-%1.sqlite3").arg(QString(projectId).replace(unsafe, QStringLiteral("_")));
}

QJsonObject commitBody(const QJsonArray& writes) {
    QJsonObject body;
    body.insert(QStringLiteral("writes"), writes);
    return body;
}

}  // namespace

QCoro::Task<> StoreClient::commitWrites(QList<PendingWrite> writes, QList<std::pair<QString, QString>> reads) {
    auto batch = std::make_shared<PendingBatch>();
    for (const auto& write : writes) {
        checkPath(write.path, true);
        batch->wire.append(writeToWire(write));
    }
    batch->writes = std::move(writes);
    batch->uid = currentUid();
    if (!reads.isEmpty()) {
        QJsonArray wireReads;
        for (const auto& [path, version] : reads) {
            wireReads.append(version.isEmpty() ? QJsonObject{{"document", path}, {"exists", false}}
                                               : QJsonObject{{"document", path}, {"updateTime", version}});
        }
        co_await commitTransaction(batch, wireReads);
        co_return;
    }
    batch->queued = true;
    batch->writeId = newDocumentId();
    if (d_->local) {
        // Kept before the call returns; a write that cannot be kept fails and never shows.
        QJsonArray stored;
        for (const auto& write : batch->writes) stored.append(writeToStorage(write));
        batch->localId = d_->local->enqueue(batch->uid, batch->writeId, stored);
    }
    const auto settlement = batch->settlement;
    d_->pending.append(batch);
    refreshFor(*batch);
    pumpQueue();
    // Nothing of this client is touched after this point: it may have ended meanwhile.
    co_await WriteSettlement::wait(settlement);
}

// A transaction's commit goes at once and is never queued: what it read must still hold. A refusal
// for now (a status change or a payment at the disk's floor) is waited out and the same commit sent
// again, its echo showing meanwhile, for as long as the service refuses it for now: such a write is
// never dropped while the program runs.
QCoro::Task<> StoreClient::commitTransaction(std::shared_ptr<PendingBatch> batch, QJsonArray reads) {
    QPointer<StoreClient> self(this);
    d_->pending.append(batch);
    refreshFor(*batch);
    try {
        QJsonObject request = commitBody(batch->wire);
        request.insert(QStringLiteral("reads"), reads);
        for (;;) {
            int waitMs = 0;
            try {
                co_await post(QStringLiteral("/v1/store:commit"), request);
                break;
            } catch (const CloudFailure& failure) {
                waitMs = refusalWaitMs(failure);
                if (waitMs == 0) throw;
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
            if (!self || d_->ending)
                throw CloudFailure(FailureOrigin::store, QStringLiteral("cancelled"),
                                   QStringLiteral("The store client has ended."));
        }
    } catch (...) {
        if (self && !d_->ending) {
            // Refused: the echo goes, and every listener shows the server's state again.
            d_->pending.removeOne(batch);
            refreshFor(*batch);
        }
        throw;
    }
    if (self && !d_->ending) committed(batch);
}

void StoreClient::openLocalFile() {
    if (d_->local || !d_->settings.persistenceEnabled) return;
    const QString file = d_->auth->sessionFolder() + QLatin1Char('/') + fileNameFor(d_->core->projectId());
    d_->local = std::make_unique<StoreLocalFile>(file, d_->settings.cacheSizeBytes);
    // What an earlier run could not send goes first, in its order.
    QList<std::shared_ptr<PendingBatch>> restored;
    for (const auto& queued : d_->local->queued()) {
        auto batch = std::make_shared<PendingBatch>();
        try {
            for (const auto& stored : queued.writes) {
                batch->writes.append(writeFromStorage(stored.toObject()));
                batch->wire.append(writeToWire(batch->writes.last()));
            }
        } catch (const CloudFailure& failure) {
            qWarning("velmorant store: a queued write cannot be read and is dropped: %s", failure.what());
            d_->local->dequeue(queued.id);
            continue;
        }
        batch->uid = queued.uid;
        batch->writeId = queued.writeId;
        batch->queued = true;
        batch->localId = queued.id;
        batch->serviceFaults = queued.failures;
        restored.append(batch);
    }
    // Writes made before the file could be opened are kept now, after the older ones.
    for (const auto& batch : d_->pending) {
        if (!batch->queued || batch->localId) continue;
        QJsonArray stored;
        for (const auto& write : batch->writes) stored.append(writeToStorage(write));
        batch->localId = d_->local->enqueue(batch->uid, batch->writeId, stored);
    }
    if (restored.isEmpty()) return;
    d_->pending = restored + d_->pending;
    refreshAll();
    pumpQueue();
}

void StoreClient::pumpQueue() {
    // Before the stored sign-in is restored, nobody knows whose writes may go.
    if (d_->pumping || !d_->core->isInitialized() || !d_->auth->isRestored()) return;
    // A refusal for now holds the queue until its wait is over, whatever wakes it sooner.
    if (!d_->heldUntil.hasExpired()) {
        d_->retryTimer.start(int(std::max<qint64>(d_->heldUntil.remainingTime(), 1)));
        return;
    }
    d_->pumping = true;
    sendQueued();
}

// Sends the signed-in user's queued writes, oldest first, each with its key; stops at the first
// that cannot be sent now and tries again later.
QCoro::Task<> StoreClient::sendQueued() {
    QPointer<StoreClient> self(this);
    for (;;) {
        std::shared_ptr<PendingBatch> next;
        for (const auto& batch : d_->pending) {
            if (batch->queued && batch->uid == d_->uid) {
                next = batch;
                break;
            }
        }
        if (!next) break;
        QJsonObject request = commitBody(next->wire);
        request.insert(QStringLiteral("writeId"), next->writeId);
        try {
            co_await post(QStringLiteral("/v1/store:commit"), request, next->uid);
        } catch (const CloudFailure& failure) {
            if (!self || d_->ending) co_return;
            if (const int waitMs = refusalWaitMs(failure)) {
                // The service is there and said when: the listeners stay online meanwhile.
                d_->pumping = false;
                d_->heldUntil.setRemainingTime(waitMs);
                d_->retryTimer.start(waitMs);
                co_return;
            }
            if (serviceFault(failure)) {
                // Counted in the local file too, so a restart goes on counting.
                ++next->serviceFaults;
                if (next->localId && d_->local) {
                    try {
                        next->serviceFaults =
                            std::max(next->serviceFaults, d_->local->countServerFailure(next->localId));
                    } catch (const CloudFailure& error) {
                        qWarning("velmorant store: %s", error.what());
                    }
                }
                if (next->serviceFaults >= kServiceFaultAttempts) {
                    next->setAside = QStringLiteral("%1: %2").arg(failure.code(), failure.message());
                    refused(next, std::current_exception());
                    if (!self) co_return;
                    continue;
                }
            }
            if (worthRetrying(failure)) {
                d_->pumping = false;
                if (failure.code() == QLatin1String("unavailable") && !d_->offline) goOffline();
                d_->retryTimer.start(d_->retryDelayMs);
                d_->retryDelayMs = std::min(d_->retryDelayMs * 2, kLongestReconnectDelayMs);
                co_return;
            }
            refused(next, std::current_exception());
            if (!self) co_return;
            continue;
        }
        if (!self) co_return;
        d_->retryDelayMs = kFirstReconnectDelayMs;
        committed(next);
        if (!self) co_return;
    }
    d_->pumping = false;
}

void StoreClient::committed(const std::shared_ptr<PendingBatch>& batch) {
    if (batch->localId && d_->local) {
        try {
            d_->local->dequeue(batch->localId);
        } catch (const CloudFailure& failure) {
            // The next start sends it again; its key keeps the server from applying it twice.
            qWarning("velmorant store: %s", failure.what());
        }
    }
    batch->localId = 0;
    batch->queued = false;
    if (d_->open && d_->authSent) {
        // The echo stays until the socket has carried this commit's changes (they come before the reply).
        batch->syncId = d_->nextSyncId++;
        sendMessage({{"sync", double(batch->syncId)}});
    } else {
        d_->pending.removeOne(batch);
        refreshFor(*batch);
    }
    batch->settlement->settle();
}

// The server refused the write: it leaves the queue, its echo goes, and its caller gets the failure.
// One the service kept failing on keeps its row in the local file, set aside and never sent again,
// so the data it held is not lost.
void StoreClient::refused(const std::shared_ptr<PendingBatch>& batch, std::exception_ptr failure) {
    if (batch->localId && d_->local) {
        try {
            if (batch->setAside.isEmpty())
                d_->local->dequeue(batch->localId);
            else
                d_->local->setAside(batch->localId, batch->setAside);
        } catch (const CloudFailure& error) {
            qWarning("velmorant store: %s", error.what());
        }
    }
    if (!batch->setAside.isEmpty())
        qWarning("velmorant store: a write the service kept failing on is set aside: %s",
                 qUtf8Printable(batch->setAside));
    d_->pending.removeOne(batch);
    refreshFor(*batch);
    batch->settlement->settle(std::move(failure));
}

}  // namespace velmorant::cloud
