/*
 * Logs a warning the first time a TLS handshake fails toward each host and port, whether the
 * failure comes from a network access manager's reply or from a web socket. Both hooks feed one
 * helper, whose set of reported addresses is shared by all callers for the life of the process and
 * guarded by a mutex.
 */
#include "velmorant/cloud/tls_diagnostics.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>
#include <QWebSocket>
#include <mutex>

namespace velmorant::cloud {
namespace {

void noteFailure(const QUrl& url, const QString& reason) {
    static std::mutex mutex;
    static QSet<QString> reported;
    const QString address = url.host() + QLatin1Char(':') + QString::number(url.port(443));
    {
        const std::lock_guard lock(mutex);
        if (reported.contains(address)) return;
        reported.insert(address);
    }
    // The warning is written outside the lock, because the address was already claimed and a
    // racing caller has returned.
    qWarning("velmorant cloud: no secure connection to %s: %s", qUtf8Printable(address), qUtf8Printable(reason));
}

}  // namespace

void reportTlsFailures(QNetworkAccessManager* network) {
    QObject::connect(network, &QNetworkAccessManager::finished, network, [](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::SslHandshakeFailedError) noteFailure(reply->url(), reply->errorString());
    });
}

void reportTlsFailures(QWebSocket* socket) {
    // qOverload picks the error(SocketError) signal, and the socket is the context object, so the
    // connection ends with the socket.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                     [socket](QAbstractSocket::SocketError error) {
                         if (error == QAbstractSocket::SslHandshakeFailedError)
                             noteFailure(socket->requestUrl(), socket->errorString());
                     });
}

}  // namespace velmorant::cloud
