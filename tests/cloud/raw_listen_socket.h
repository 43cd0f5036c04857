#pragma once
// A listen socket over a plain TCP connection from a chosen local address (any address of 127/8
// reaches a service on 127.0.0.1 as another peer), speaking just enough WebSocket for the listen
// messages: masked text frames out, text frames (possibly fragmented) in.

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace velmorant::testing {

class RawListenSocket {
public:
    static constexpr int kDeadlineMs = 30000;

    RawListenSocket(quint16 port, const QString& localAddress = QStringLiteral("127.0.0.1")) {
        socket_.bind(QHostAddress(localAddress));
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(kDeadlineMs)) return;
        socket_.write(
            "GET /v1/store:listen HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QDeadlineTimer deadline(kDeadlineMs);
        while (!buffer_.contains("\r\n\r\n") && socket_.waitForReadyRead(int(deadline.remainingTime())))
            buffer_ += socket_.readAll();
        const auto end = buffer_.indexOf("\r\n\r\n");
        open_ = end >= 0 && buffer_.startsWith("HTTP/1.1 101");
        buffer_.remove(0, end + 4);
    }

    // Whether the upgrade was answered and the connection is still up.
    bool open() const { return open_ && socket_.state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& text) {
        QByteArray frame;
        frame += char(0x81);  // a whole text message
        if (text.size() < 126) {
            frame += char(0x80 | text.size());
        } else {
            frame += char(0x80 | 126);
            frame += char((text.size() >> 8) & 0xff);
            frame += char(text.size() & 0xff);
        }
        const quint32 key = QRandomGenerator::global()->generate();
        const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < text.size(); ++i) frame += char(text[i] ^ mask[i % 4]);
        socket_.write(frame);
        socket_.flush();
    }
    void send(const QJsonObject& message) { send(QJsonDocument(message).toJson(QJsonDocument::Compact)); }

    // The next message holding `member` (any, when empty), skipping others; empty at the deadline.
    QJsonObject next(const QString& member = {}) {
        QDeadlineTimer deadline(kDeadlineMs);
        for (;;) {
            QByteArray text;
            while (takeMessage(text)) {
                const QJsonObject message = QJsonDocument::fromJson(text).object();
                if (member.isEmpty() || message.contains(member)) return message;
            }
            if (deadline.hasExpired() || !socket_.waitForReadyRead(int(deadline.remainingTime()))) return {};
            buffer_ += socket_.readAll();
        }
    }

private:
    // Takes one whole text message out of the buffer; false until one has arrived.
    bool takeMessage(QByteArray& text) {
        qsizetype at = 0;
        QByteArray payload;
        for (;;) {
            if (buffer_.size() < at + 2) return false;
            const auto head = quint8(buffer_[at]);
            quint64 length = quint8(buffer_[at + 1]) & 0x7f;
            qsizetype start = at + 2;
            const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
            if (buffer_.size() < start + extra) return false;
            if (extra > 0) {
                length = 0;
                for (int i = 0; i < extra; ++i) length = (length << 8) | quint8(buffer_[start + i]);
                start += extra;
            }
            if (quint64(buffer_.size() - start) < length) return false;
            const QByteArray part = buffer_.mid(start, qsizetype(length));
            at = start + qsizetype(length);
            const int opcode = head & 0x0f;
            if (opcode >= 0x8) continue;  // a control frame (ping, close): skipped
            payload += part;
            if (head & 0x80) break;
        }
        buffer_.remove(0, at);
        text = payload;
        return true;
    }

    QTcpSocket socket_;
    QByteArray buffer_;
    bool open_ = false;
};

}  // namespace velmorant::testing
