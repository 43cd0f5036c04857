/*
 * Runs a loopback TCP server that parses each HTTP request's head and Content-Length body, records
 * it, and answers with whatever reply holds, or stays silent when answers is false. Tests set
 * reply and answers before the client sends, point the client at url(), then inspect requests and
 * connections.
 */
#pragma once
// A loopback HTTP server that answers every request with one canned reply (or never answers),
// and keeps what it received.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velmorant::testing {

struct CannedReply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";  // empty: no Content-Type header
    QByteArray body;
};

struct ReceivedRequest {
    QByteArray head;  // request line and headers
    QByteArray body;

    // Matches header names case-insensitively; the trailing carriage return is removed by trimmed.
    // Returns empty when absent, so a missing Content-Length reads as length zero.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

class CannedHttpServer : public QObject {
public:
    CannedHttpServer() {
        // Binds to a port chosen by the system; url() reads it back.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/fn")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    CannedReply reply;
    bool answers = true;
    int connections = 0;
    QList<ReceivedRequest> requests;

private:
    void serve(QTcpSocket* socket) {
        // Requests may arrive in several chunks, so each socket buffers until the head and full
        // body are present: a head ending at offset 100 with Content-Length 20 needs 124 bytes.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        ReceivedRequest request{buffer.left(headEnd), {}};
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length) return;
        request.body = buffer.mid(headEnd + 4, length);
        // The buffer is dropped once a request is complete, so each socket is answered at most
        // once.
        buffers_.remove(socket);
        requests.append(request);
        if (!answers) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
        if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
        out +=
            "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(out);
        // The reply carries Connection: close and the socket is closed, ending the exchange.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace velmorant::testing
