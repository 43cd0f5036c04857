// The single-instance claim under Qt: a lock file in the per-user folder says who is first, and a
// local socket named after that folder carries the hand-over.

#include "velmorant/engine/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <cstdio>

namespace velmorant::engine {
namespace {

constexpr QByteArrayView kComeForward = "come-forward\n";

QString socketPathFor(const std::filesystem::path& folder) {
    const QByteArray key = QCryptographicHash::hash(QByteArray::fromStdString(folder.lexically_normal().string()),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    return QString::fromStdString((perUserRuntimeFolder() / ("velmorant-" + key.toStdString() + ".sock")).string());
}

class QtInstanceClaim final : public InstanceClaim {
public:
    QtInstanceClaim(std::unique_ptr<QLockFile> lock, const QString& socketPath, std::function<void()> bringForward)
        : lock_(std::move(lock)), bringForward_(std::move(bringForward)) {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(socketPath);  // left by a run that ended without cleaning up
        if (!server_.listen(socketPath)) {
            std::fprintf(stderr, "Later launches cannot hand over: %s\n", qPrintable(server_.errorString()));
            return;
        }
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine()) return;
                    if (socket->readLine(64) == kComeForward.toByteArray() && bringForward_) bringForward_();
                    socket->disconnectFromServer();
                });
            }
        });
    }

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> bringForward_;
};

// Asks the running launch to come forward. It holds the lock but may not listen yet: a few tries.
void handOver(const QString& socketPath) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(kComeForward.data(), kComeForward.size());
            socket.waitForBytesWritten(1000);
            socket.waitForDisconnected(1000);
            return;
        }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "Velmorant is already running for this user; it did not answer.\n");
}

}  // namespace

std::unique_ptr<InstanceClaim> claimSingleInstance(const std::filesystem::path& perUserFolder,
                                                   std::function<void()> bringForward) {
    const QString folder = QString::fromStdString(perUserFolder.string());
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("velmorant.lock")));
    lock->setStaleLockTime(0);  // stale only when its process is gone, however old
    const QString socketPath = socketPathFor(perUserFolder);
    if (lock->tryLock(0))
        return std::make_unique<QtInstanceClaim>(std::move(lock), socketPath, std::move(bringForward));
    if (lock->error() == QLockFile::LockFailedError) {
        handOver(socketPath);
        return nullptr;
    }
    // The folder cannot hold a lock (read-only, full): run without the guarantee rather than not at all.
    std::fprintf(stderr, "Cannot lock %s; running without the one-instance check.\n", qPrintable(folder));
    return std::make_unique<InstanceClaim>();
}

}  // namespace velmorant::engine
