/*
 * Checks the cloud server's WebSocket routes by starting a CloudTestServer, opening QWebSocket
 * clients against it and watching their signals with QSignalSpy. An echo handler, built anew for
 * each upgrade, shares one atomic counter with the test so the test can see when the server ended
 * a socket. One case sends a message over the size limit and expects that socket alone to close.
 * Another expects a path with no route to be refused.
 */
#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"

#include <QSignalSpy>
#include <QWebSocket>
#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;

namespace {

// Answers every message with "echo:" and the message; counts the sockets that ended.
class EchoHandler final : public server::WebSocketHandler {
public:
    // The counter is shared with the test, which reads it after the server has ended the socket.
    explicit EchoHandler(std::shared_ptr<std::atomic<int>> closed) : closed_(std::move(closed)) {}
    void onOpen(std::shared_ptr<server::WebSocketChannel> channel) override { channel_ = channel; }
    void onMessage(const std::string& text) override {
        if (auto channel = channel_.lock()) channel->send("echo:" + text);
    }
    void onClose() override { ++*closed_; }

private:
    // Held weakly, so the handler does not keep the channel alive; once the channel is gone,
    // onMessage sends nothing.
    std::weak_ptr<server::WebSocketChannel> channel_;
    std::shared_ptr<std::atomic<int>> closed_;
};

}  // namespace

class CloudWebSocketTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // An empty sink discards the server's log lines during the tests.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    // Messages within the limit reach the handler; one over it closes that socket with 1009 and
    // nothing else: the next socket and plain requests are served.
    void messagesAreLimitedWhileRead() {
        CloudTestServer cloud;
        auto closed = std::make_shared<std::atomic<int>>(0);
        // The route is registered while the server restarts; every upgrade on /v1/echo gets a
        // fresh EchoHandler sharing the same counter.
        cloud.restart([closed](server::CloudServer& server) {
            server.addWebSocketRoute(
                "/v1/echo", [closed](const server::HttpRequest&) { return std::make_shared<EchoHandler>(closed); });
        });
        const QString url = cloud.baseUrl().replace("http://", "ws://") + "/v1/echo";

        QWebSocket socket;
        QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(url));
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.sendTextMessage("hola");
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), "echo:hola");

        // Sends (1 << 20) + 1 = 1048577 characters, one more than the limit.
        socket.sendTextMessage(QString((1 << 20) + 1, QLatin1Char('x')));
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        // Only the first echo arrived, so the oversized message never reached the handler.
        QCOMPARE(received.count(), 1);
        // QTRY is needed because the server runs onClose on its own side, possibly after the
        // client has seen the disconnect.
        QTRY_COMPARE(closed->load(), 1);

        QWebSocket next;
        QSignalSpy nextReceived(&next, &QWebSocket::textMessageReceived);
        next.open(QUrl(url));
        QTRY_COMPARE(next.state(), QAbstractSocket::ConnectedState);
        next.sendTextMessage("otra");
        QVERIFY(nextReceived.wait(5000));
        // A plain HTTP request still succeeds after the oversized socket was closed.
        QCOMPARE(cloud.signUp("ana@example.com").status, 200);
    }

    void anUnknownSocketPathIsRefused() {
        CloudTestServer cloud;
        QWebSocket socket;
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(cloud.baseUrl().replace("http://", "ws://") + "/v1/nothing"));
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        QVERIFY(socket.state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(CloudWebSocketTest)
#include "cloud_websocket_test.moc"
