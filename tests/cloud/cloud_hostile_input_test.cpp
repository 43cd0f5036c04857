// The running service against what a hostile client or web page sends: each attack gets its
// refusal, quickly, and the service goes on answering a normal client.

#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"

#include "documents/store_service.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/write.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <openssl/ssl.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QTest>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORANT_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORANT_SANITIZER_HEAP 1
#endif
#ifdef VELMORANT_SANITIZER_HEAP
// The sanitizers' own heap keeps the count (their runtime's interface; its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

namespace {

constexpr int kDeadlineMs = 30000;

// `{"a": [[[…]]]}` of about `bytes` bytes, nested far past any limit.
QByteArray deeplyNested(qsizetype bytes) {
    const qsizetype depth = (bytes - 8) / 2;
    return "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// `{"k0": 0, "k1": 1, …}` with `keys` members.
QByteArray flatObject(int keys) {
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + "}";
}

QByteArray fieldFilter(const QByteArray& field, const QByteArray& op, const QByteArray& value) {
    return R"({"fieldFilter":{"field":{"fieldPath":")" + field + R"("},"op":")" + op + R"(","value":)" + value + "}}";
}

QByteArray queryOf(const QByteArray& where, const QByteArray& orderBy = "[]") {
    return R"({"parent":"","structuredQuery":{"from":[{"collectionId":"open"}],"where":)" + where + R"(,"orderBy":)" +
           orderBy + "}}";
}

// An "in" filter listing `count` integers.
QByteArray inFilter(int count) {
    QByteArray values;
    for (int i = 0; i < count; ++i)
        values += (i ? "," : "") + QByteArray(R"({"integerValue":")") + QByteArray::number(i) + "\"}";
    return fieldFilter("n", "IN", R"({"arrayValue":{"values":[)" + values + "]}}");
}

// `count` order-bys, on distinct fields.
QByteArray orderBys(int count) {
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray(R"({"field":{"fieldPath":"f)") + QByteArray::number(i) + "\"}}";
    return list + "]";
}

// A commit whose writes array holds `count` elements.
QByteArray manyWrites(int count) {
    QByteArray writes;
    for (int i = 0; i < count; ++i) writes += i ? ",{}" : "{}";
    return R"({"writes":[)" + writes + "]}";
}

// Everyone may read, query and write "open/{id}", so refusals below come from the input alone.
void openCollection(server::CloudServer& server) {
    const auto anyone = [](const auto&) { return true; };
    server.accessRules().add({"open/{id}", anyone, anyone, anyone});
}

// One HTTP/1.1 exchange over a fresh connection from `localAddress` (any address of 127/8 reaches
// the service on 127.0.0.1 as another peer). Gives the answer until the service closes the
// connection (or only its head, for an upgrade that keeps it open).
QByteArray rawExchange(quint16 port, const QByteArray& request,
                       const QString& localAddress = QStringLiteral("127.0.0.1"), bool headOnly = false) {
    QTcpSocket socket;
    socket.bind(QHostAddress(localAddress));
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kDeadlineMs)) return {};
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(kDeadlineMs);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(deadline.remainingTime()))) answer += socket.readAll();
        if (headOnly && answer.contains("\r\n\r\n")) return answer;
    }
    return answer + socket.readAll();
}

QByteArray postRequest(const QByteArray& path, const QByteArray& body,
                       const QByteArray& contentType = "application/json", const QByteArray& extraHeaders = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// The bytes the program's heap holds now (the service's included: it runs in this process).
std::int64_t heapBytesInUse() {
#ifdef VELMORANT_SANITIZER_HEAP
    return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return std::int64_t(heap.uordblks + heap.hblkhd);
#endif
}

// Uploads under "open/" for any signed-in account, of any bytes.
void openUploads(server::CloudServer& server) {
    const auto signedIn = [](const server::StorageAccess& access) { return access.auth.has_value(); };
    server.storageRules().add({"open/{file}", signedIn, signedIn});
}

QByteArray upgradeRequest(const QByteArray& origin) {
    QByteArray request =
        "GET /v1/store:listen HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    if (!origin.isEmpty()) request += "Origin: " + origin + "\r\n";
    return request + "\r\n";
}

int statusOf(const QByteArray& answer) { return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0; }

// Messages over one listen socket, read in order.
class ListenClient {
public:
    explicit ListenClient(CloudTestServer& cloud) : received_(&socket_, &QWebSocket::textMessageReceived) {
        socket_.open(QUrl(cloud.baseUrl().replace("http://", "ws://") + "/v1/store:listen"));
    }
    QWebSocket& socket() { return socket_; }
    bool connected() {
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, kDeadlineMs);
    }
    void send(const QByteArray& text) { socket_.sendTextMessage(QString::fromUtf8(text)); }
    // The next message holding `member` (any, when empty), skipping others; empty once the deadline passes.
    QJsonObject next(const QString& member) {
        for (;;) {
            while (read_ < received_.size()) {
                const auto message =
                    QJsonDocument::fromJson(received_.at(read_++).first().toString().toUtf8()).object();
                if (member.isEmpty() || message.contains(member)) return message;
            }
            if (!received_.wait(kDeadlineMs)) return {};
        }
    }

private:
    QWebSocket socket_;
    QSignalSpy received_;
    qsizetype read_ = 0;
};

// A normal client is still served: an account is made and its token verifies.
bool stillServes(CloudTestServer& cloud) {
    static int n = 0;
    const HttpResult made = cloud.signUp(QStringLiteral("normal%1@example.com").arg(++n));
    if (made.status != 200) return false;
    const auto token = made.body.value("idToken").toString();
    return cloud.postJson("/v1/accounts:lookup", {{"idToken", token}}).status == 200;
}

// Log lines, with a wait for one to appear.
class LogWatch {
public:
    LogWatch() {
        server::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
        });
    }
    ~LogWatch() {
        server::setLogSink([](const std::string&) {});
    }
    // Blocks this thread (its event loop too) until a line holds `text`; false at the deadline.
    bool waitFor(const std::string& text, int ms = kDeadlineMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const auto& line : lines_)
                if (line.find(text) != std::string::npos) return true;
            return false;
        });
    }

    std::size_t count(const std::string& text) {
        std::lock_guard lock(mutex_);
        return std::count_if(lines_.begin(), lines_.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// `count` requests sent down one keep-alive connection, a batch at a time; gives the status of
// each answer (fewer when the connection ends early).
std::vector<int> pipelined(quint16 port, const QByteArray& request, int count) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kDeadlineMs)) return {};
    std::vector<int> statuses;
    QByteArray answers;
    constexpr int kBatch = 500;
    for (int sent = 0; sent < count; sent += kBatch) {
        const int batch = std::min(kBatch, count - sent);
        socket.write(request.repeated(batch));
        const std::size_t wanted = statuses.size() + batch;
        QDeadlineTimer deadline(kDeadlineMs);
        while (statuses.size() < wanted && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(int(deadline.remainingTime()))) break;
            answers += socket.readAll();
            // Each answer is a head with a Content-Length, then that many bytes.
            for (;;) {
                const qsizetype headEnd = answers.indexOf("\r\n\r\n");
                if (headEnd < 0) break;
                const QByteArray head = answers.left(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length: ");
                const qsizetype length =
                    at < 0 ? 0 : head.mid(at + 16, head.indexOf("\r\n", at) - at - 16).toLongLong();
                if (answers.size() < headEnd + 4 + length) break;
                statuses.push_back(statusOf(answers));
                answers.remove(0, headEnd + 4 + length);
            }
        }
        if (statuses.size() < wanted) break;
    }
    return statuses;
}

QByteArray keepAlivePost(const QByteArray& path, const QByteArray& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

class CloudHostileInputTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void hostileBodiesAreRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("httpStatus");

        const QByteArray json = "application/json";
        const QList<QPair<const char*, QString>> routes = {{"sign-up", "/v1/accounts:signUp"},
                                                           {"sign-in", "/v1/accounts:signInWithPassword"},
                                                           {"token", "/v1/token"},
                                                           {"store get", "/v1/store:get"},
                                                           {"store query", "/v1/store:runQuery"},
                                                           {"store commit", "/v1/store:commit"},
                                                           {"function", "/functions/us-central1/echo"}};
        for (const auto& [name, path] : routes) {
            QTest::addRow("%s nested 200 KB deep", name) << path << deeplyNested(200 << 10) << json << 400;
            QTest::addRow("%s nested 1 MiB deep", name) << path << deeplyNested((1 << 20) - 64) << json << 400;
        }
        QTest::newRow("sign-up of 40,000 keys") << "/v1/accounts:signUp" << flatObject(40000) << json << 400;
        QTest::newRow("commit of 40,000 keys") << "/v1/store:commit" << flatObject(40000) << json << 400;
        QTest::newRow("commit of 50,000 writes") << "/v1/store:commit" << manyWrites(50000) << json << 400;
        QTest::newRow("query with 31 values in an in") << "/v1/store:runQuery" << queryOf(inFilter(31)) << json << 400;
        QTest::newRow("query with 40,000 values in an in")
            << "/v1/store:runQuery" << queryOf(inFilter(40000)) << json << 400;
        QTest::newRow("query with 30,000 order-bys")
            << "/v1/store:runQuery" << queryOf(fieldFilter("n", "EQUAL", R"({"integerValue":"1"})"), orderBys(30000))
            << json << 400;
        QByteArray manyFilters = R"({"compositeFilter":{"op":"AND","filters":[)";
        for (int i = 0; i < 31; ++i)
            manyFilters += (i ? "," : "") + fieldFilter("n", "EQUAL", R"({"integerValue":"1"})");
        QTest::newRow("query with 31 filters") << "/v1/store:runQuery" << queryOf(manyFilters + "]}}") << json << 400;
        QByteArray nestedFilters = fieldFilter("n", "EQUAL", R"({"integerValue":"1"})");
        for (int i = 0; i < 20; ++i)
            nestedFilters = R"({"compositeFilter":{"op":"AND","filters":[)" + nestedFilters + "]}}";
        QTest::newRow("composite filters 20 deep") << "/v1/store:runQuery" << queryOf(nestedFilters) << json << 400;
        QTest::newRow("text/plain sign-in")
            << "/v1/accounts:signInWithPassword" << QByteArray(R"({"email":"ana@example.com","password":"secret1"})")
            << QByteArray("text/plain") << 400;
        QTest::newRow("form-encoded sign-up")
            << "/v1/accounts:signUp" << QByteArray(R"({"email":"eve@example.com","password":"secret1"})")
            << QByteArray("application/x-www-form-urlencoded") << 400;
        QTest::newRow("text/plain commit")
            << "/v1/store:commit" << QByteArray(R"({"writes":[]})") << QByteArray("text/plain") << 400;
        QTest::newRow("text/plain function call")
            << "/functions/us-central1/echo" << QByteArray(R"({"data":1})") << QByteArray("text/plain") << 400;
        QTest::newRow("text/plain upload")
            << "/v0/b/default/o?name=open/a.txt" << QByteArray("hola") << QByteArray("text/plain") << 400;
        QTest::newRow("multipart upload") << "/v0/b/default/o?name=open/a.txt" << QByteArray("hola")
                                          << QByteArray("multipart/form-data; boundary=x") << 400;
    }
    void hostileBodiesAreRefused() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, httpStatus);

        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) {
            openCollection(server);
            server.functions().add("echo", [](const server::CallContext&, const nlohmann::json& data) { return data; });
        });
        cloud.signUp("ana@example.com");
        const QByteArray token = cloud.signIn("ana@example.com").body.value("idToken").toString().toUtf8();

        const HttpResult answer = cloud.post(path, body, contentType, token);
        QCOMPARE(answer.status, httpStatus);
        QVERIFY2(!answer.errorStatus().isEmpty() || !answer.errorMessage().isEmpty(), answer.raw.left(200).constData());
        QVERIFY(stillServes(cloud));
    }

    // The listen socket refuses the same shapes per message and stays open for the next one.
    void hostileSocketMessagesAreRefused_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("nested 200 KB deep") << deeplyNested(200 << 10);
        QTest::newRow("nested 1 MiB deep") << deeplyNested((1 << 20) - 64);
        QTest::newRow("sync nested deep") << "{\"sync\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
        QTest::newRow("sync of an object") << QByteArray(R"({"sync":{"a":1}})");
        QTest::newRow("flat object of 40,000 keys") << flatObject(40000);
        QTest::newRow("target without an id") << QByteArray(R"({"addTarget":{"document":"open/a"}})");
        QTest::newRow("query target with 30,000 order-bys")
            << R"({"addTarget":{"targetId":1,"query":)" +
                   queryOf(fieldFilter("n", "EQUAL", R"({"integerValue":"1"})"), orderBys(30000)) + "}}";
        QTest::newRow("query target with 31 values in an in")
            << R"({"addTarget":{"targetId":1,"query":)" + queryOf(inFilter(31)) + "}}";
    }
    void hostileSocketMessagesAreRefused() {
        QFETCH(QByteArray, message);
        CloudTestServer cloud;
        cloud.restart(&openCollection);
        ListenClient client(cloud);
        QVERIFY(client.connected());

        client.send(message);
        const QJsonObject refusal = message.contains("targetId") ? client.next("targetError") : client.next("error");
        QVERIFY2(!refusal.isEmpty(), "no refusal came");
        QCOMPARE(pick(refusal), QStringLiteral("INVALID_ARGUMENT"));

        // The socket goes on: a sync is answered with the same number.
        client.send(R"({"sync":7})");
        QCOMPARE(client.next("synced").value("synced").toInteger(), 7);
        QVERIFY(stillServes(cloud));
    }

    // Only browsers send Origin; a page of a foreign one cannot open the listen socket.
    void foreignOriginsCannotOpenTheSocket() {
        CloudTestServer cloud({}, {}, false, [](server::ServerConfig& config) {
            config.allowedOrigins = {"https://admin.taller.example"};
        });
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const QString local = QStringLiteral("127.0.0.1");
        QCOMPARE(statusOf(rawExchange(port, upgradeRequest("http://evil.example"), local, true)), 403);
        QCOMPARE(statusOf(rawExchange(port, upgradeRequest("null"), local, true)), 403);
        QCOMPARE(statusOf(rawExchange(port, upgradeRequest("https://admin.taller.example"), local, true)), 101);
        QCOMPARE(statusOf(rawExchange(port, upgradeRequest({}), local, true)), 101);

        // No answer grants a page the right to read it.
        const QByteArray preflight =
            rawExchange(port,
                        "OPTIONS /v1/accounts:signUp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Origin: http://evil.example\r\nAccess-Control-Request-Method: POST\r\n\r\n");
        const QByteArray signUp =
            rawExchange(port, postRequest("/v1/accounts:signUp", R"({"email":"eve@example.com","password":"secret1"})",
                                          "application/json", "Origin: http://evil.example\r\n"));
        QCOMPARE(statusOf(signUp), 200);  // a client that is not a browser may send anything; a page cannot read this
        for (const QByteArray& answer : {preflight, signUp}) QVERIFY(!answer.toLower().contains("access-control"));

        // The app's own client sends none and listens as always.
        ListenClient client(cloud);
        QVERIFY(client.connected());
        client.send(R"({"sync":1})");
        QCOMPARE(client.next("synced").value("synced").toInteger(), 1);
    }

    // Beyond the open connections one address may hold, it gets 503; other addresses are served,
    // and the address is served again once it lets one go.
    void connectionsPerAddressAreBounded() {
        CloudTestServer cloud({}, {}, false, [](server::ServerConfig& config) { config.maxConnectionsPerAddress = 4; });
        const quint16 port = QUrl(cloud.baseUrl()).port();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->bind(QHostAddress(QStringLiteral("127.0.0.3")));
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(held.back()->waitForConnected(kDeadlineMs));
        }
        const QByteArray keys = "GET /v1/keys HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        const QByteArray refused = rawExchange(port, keys, QStringLiteral("127.0.0.3"));
        QCOMPARE(statusOf(refused), 503);
        QVERIFY(refused.contains("UNAVAILABLE"));
        QCOMPARE(statusOf(rawExchange(port, keys, QStringLiteral("127.0.0.4"))), 200);
        QVERIFY(stillServes(cloud));

        held.front()->close();
        QVERIFY(QTest::qWaitFor([&] { return statusOf(rawExchange(port, keys, QStringLiteral("127.0.0.3"))) == 200; },
                                kDeadlineMs));
    }

    // Wrong passwords from one address lock the account there only; the wider count across
    // addresses locks it everywhere.
    void failedSignInsLockTheAccountPerAddress() {
        server::AuthLimits limits;
        limits.failedSignInsPerAccount = 3;
        limits.failedSignInsPerAccountAllAddresses = 6;
        CloudTestServer cloud(limits);
        cloud.signUp("ana@example.com");
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const auto signInFrom = [&](const QString& address, const QByteArray& password) {
            return statusOf(
                rawExchange(port,
                            postRequest("/v1/accounts:signInWithPassword",
                                        "{\"email\":\"ana@example.com\",\"password\":\"" + password + "\"}"),
                            address));
        };
        for (int i = 0; i < 3; ++i) QCOMPARE(signInFrom("127.0.0.5", "wrong11"), 400);
        QCOMPARE(signInFrom("127.0.0.5", "secret1"), 429);
        QCOMPARE(cloud.signIn("ana@example.com").status, 200);  // from 127.0.0.1

        for (int i = 0; i < 3; ++i) QCOMPARE(signInFrom("127.0.0.6", "wrong11"), 400);
        QCOMPARE(cloud.signIn("ana@example.com").status, 429);
        cloud.advanceClock(limits.accountWindowSeconds);
        QCOMPARE(cloud.signIn("ana@example.com").status, 200);
    }

    // With the hashing pool's queue full, password routes answer as the attempt limits do.
    void aFullHashingQueueAnswersTooManyRequests() {
        CloudTestServer cloud({}, {}, false, [](server::ServerConfig& config) { config.maxQueuedPasswordHashes = 0; });
        const HttpResult refused = cloud.signUp("ana@example.com");
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.errorMessage(), "TOO_MANY_REQUESTS");
        QCOMPARE(cloud.signIn("ana@example.com").status, 429);
        QCOMPARE(cloud.get("/v1/keys").status, 200);
    }

    // A socket that stops reading while its query keeps changing is closed with 1008 once what
    // waits for it passes the bound; the service meanwhile answers others.
    // A body or socket message that stops coming closes its connection once its grace has passed
    // (shrunk here to a second), and a stalled upload leaves no file behind.
    void stalledBodiesAreCut_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("JSON body") << "json";
        QTest::newRow("upload with a declared length") << "upload";
        QTest::newRow("chunked upload") << "chunked";
        QTest::newRow("socket message") << "socket";
    }
    void stalledBodiesAreCut() {
        QFETCH(QString, kind);
        CloudTestServer cloud({}, {}, false, openUploads, [](server::ServerConfig& config) {
            config.bodyGraceSeconds = 1;
            config.bodyMinBytesPerSecond = 1024;
        });
        const QByteArray bearer =
            "Authorization: Bearer " + cloud.signUp("slow@example.com").body.value("idToken").toString().toUtf8();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, QUrl(cloud.baseUrl()).port());
        QVERIFY(socket.waitForConnected(kDeadlineMs));
        const QByteArray upload =
            "POST /v0/b/default/o?name=open%2Fa HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: image/jpeg\r\n" + bearer +
            "\r\n";
        if (kind == "json") socket.write(postRequest("/v1/accounts:signUp", QByteArray(1000, ' ')).left(200));
        if (kind == "upload") socket.write(upload + "Content-Length: 100000\r\n\r\nabc");
        if (kind == "chunked") socket.write(upload + "Transfer-Encoding: chunked\r\n\r\n400\r\nabc");
        if (kind == "socket") {
            socket.write(upgradeRequest({}));
            QVERIFY(QTest::qWaitFor([&] { return socket.peek(12).startsWith("HTTP/1.1 101"); }, kDeadlineMs));
            // A masked text frame announcing 1,000 bytes, of which 10 come.
            socket.write(QByteArray::fromHex("81fe03e8") + QByteArray(4, '\0') + QByteArray(10, 'x'));
        }
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kDeadlineMs));
        QVERIFY(QTest::qWaitFor([&] { return QDir(cloud.dataFolder() + "/receiving").isEmpty(); }, kDeadlineMs));
        QVERIFY(stillServes(cloud));
    }

    // Bytes in flight count as they arrive and have a share per account and per address group: the greedy one meets a
    // 503 with Retry-After, while another account's photo upload and another address go on.
    void bytesInFlightHaveABudget() {
        CloudTestServer cloud({}, {}, false, openUploads, [](server::ServerConfig& config) {
            config.maxInFlightBytesPerAccount = 2 << 20;
            config.maxInFlightBytesPerAddress = 4 << 20;
        });
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const QByteArray greedy = cloud.signUp("greedy@example.com").body.value("idToken").toString().toUtf8();
        const QByteArray other = cloud.signUp("other@example.com").body.value("idToken").toString().toUtf8();
        const QByteArray half = QByteArray(1536 << 10, 'x');
        const auto uploadOf = [](const QByteArray& token, const QByteArray& name, const QByteArray& bytes) {
            return postRequest("/v0/b/default/o?name=open%2F" + name, bytes, "image/jpeg",
                               "Authorization: Bearer " + token + "\r\n");
        };
        const QString attacker = QStringLiteral("127.0.0.3");
        const auto holdOpen = [&](const QByteArray& head) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(attacker));
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->waitForConnected(kDeadlineMs);
            socket->write(head);
            // All of it handed to the connection, so it arrives before what the test sends next.
            static_cast<void>(QTest::qWaitFor([&] { return socket->bytesToWrite() == 0; }, kDeadlineMs));
            return socket;
        };
        const auto inFlight = [&] {
            return cloud.server().onIoThread([&server = cloud.server()] { return server.bytesInFlight(); });
        };
        // The greedy account holds 1.5 MiB of its 2 MiB share with a body it never ends.
        auto held = holdOpen(uploadOf(greedy, "held", half).chopped(1));
        QVERIFY(QTest::qWaitFor([&] { return inFlight() == std::size_t(half.size() - 1); }, kDeadlineMs));
        QByteArray refused;
        QVERIFY(QTest::qWaitFor(
            [&] {
                refused = rawExchange(port, uploadOf(greedy, "more", half), attacker);
                return statusOf(refused) == 503;
            },
            kDeadlineMs));
        QVERIFY2(refused.contains("\r\nRetry-After: "), refused.constData());
        QVERIFY(refused.contains("UNAVAILABLE"));
        // A chunked body counts as it arrives: 1 MiB more is past the account's share.
        const QByteArray chunked =
            "POST /v0/b/default/o?name=open%2Fchunked HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: image/jpeg\r\nAuthorization: Bearer " +
            greedy + "\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" + QByteArray(1 << 20, 'c') + "\r\n0\r\n\r\n";
        QCOMPARE(statusOf(rawExchange(port, chunked, attacker)), 503);
        // Another account, one photo, from the same address: within both shares.
        QCOMPARE(statusOf(rawExchange(port, uploadOf(other, "photo", QByteArray(200 << 10, 'p')), attacker)), 200);

        // Two JSON bodies held open fill the address group's share with the upload.
        const QByteArray json = postRequest("/v1/accounts:signUp", QByteArray(1 << 20, ' '));
        std::vector<std::unique_ptr<QTcpSocket>> bodies;
        for (int i = 0; i < 2; ++i) bodies.push_back(holdOpen(json.chopped(1)));
        QVERIFY(QTest::qWaitFor([&] { return inFlight() == std::size_t(half.size() + (2 << 20) - 3); }, kDeadlineMs));
        QVERIFY(QTest::qWaitFor([&] { return statusOf(rawExchange(port, json, attacker)) == 503; }, kDeadlineMs));
        // A socket message from that address closes its socket with 1013 (try again later).
        QTcpSocket listen;
        listen.bind(QHostAddress(attacker));
        listen.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(listen.waitForConnected(kDeadlineMs));
        listen.write(upgradeRequest({}));
        QVERIFY(QTest::qWaitFor([&] { return listen.peek(12).startsWith("HTTP/1.1 101"); }, kDeadlineMs));
        listen.readAll();
        // A masked text frame of 600 KiB (a 64-bit length, a zero mask).
        listen.write(QByteArray::fromHex("81ff000000000009600000000000") + QByteArray(600 << 10, ' '));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QByteArray close = listen.peek(4);  // a close frame, its length, its code
                return close.startsWith('\x88') && close.mid(2) == QByteArray::fromHex("03f5");
            },
            kDeadlineMs));
        QCOMPARE(statusOf(rawExchange(port, json, QStringLiteral("127.0.0.4"))),
                 400);  // read, then refused as not JSON
        QVERIFY(stillServes(cloud));

        // What a closed connection held is given back.
        held->abort();
        QVERIFY(QTest::qWaitFor(
            [&] { return statusOf(rawExchange(port, uploadOf(greedy, "later", half), attacker)) == 200; },
            kDeadlineMs));
    }

    // A JSON body is kept as it arrives: heads that each declare the largest body and send one
    // byte of it hold about their bytes in memory, not their declared lengths.
    void aDeclaredLengthTakesNoMemoryBeforeItsBytesCome() {
        CloudTestServer cloud({}, {}, false, openCollection);
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const QByteArray largest(qsizetype(server::ServerConfig{}.maxBodyBytes), ' ');
        const QByteArray whole = postRequest("/v1/accounts:signUp", largest);
        const QByteArray headAndAByte = whole.left(whole.size() - largest.size() + 1);
        constexpr int kHeads = 16;
        const std::int64_t before = heapBytesInUse();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < kHeads; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(held.back()->waitForConnected(kDeadlineMs));
            held.back()->write(headAndAByte);
        }
        // Every byte sent has arrived and is counted: each body has begun.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return cloud.server().onIoThread([&server = cloud.server()] { return server.bytesInFlight(); }) ==
                       std::size_t(kHeads);
            },
            kDeadlineMs));
        const std::int64_t grown = heapBytesInUse() - before;
        QVERIFY2(grown < kHeads * std::int64_t(largest.size()) / 4, qPrintable(QString::number(grown)));
        held.clear();
        QVERIFY(stillServes(cloud));
    }

    // Heads that declare a body and send none hold no room: from four addresses, each past its
    // share were the declared lengths held, another address's commits, sign-in and listen socket go
    // on. Anonymous bodies that do arrive fill at most their part of the budget, and signed-in
    // users and sign-in keep the rest.
    void headsAndAnonymousBodiesLeaveRoomForSignedInUsers() {
        CloudTestServer cloud({}, {}, false, openCollection, [](server::ServerConfig& config) {
            config.maxInFlightBytes = 8 << 20;
            config.maxInFlightBytesPerAddress = 2 << 20;
            config.maxAnonymousInFlightBytes = 4 << 20;
        });
        const quint16 port = QUrl(cloud.baseUrl()).port();
        cloud.signUp("ana@example.com");
        const QByteArray token = cloud.signIn("ana@example.com").body.value("idToken").toString().toUtf8();
        // A keep-alive answer first, then what is held: once the answer is in, the service reads on.
        const auto holdFrom = [&](const QString& address, const QByteArray& held) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(address));
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->waitForConnected(kDeadlineMs);
            socket->write("GET /v1/keys HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + held);
            return socket;
        };
        const auto answered = [](QTcpSocket& socket) {
            return QTest::qWaitFor([&] { return socket.peek(12).startsWith("HTTP/1.1 200"); }, kDeadlineMs);
        };
        const QByteArray megabyte(1 << 20, ' ');
        const auto headOf = [&](const QByteArray& path) {
            const QByteArray whole = postRequest(path, megabyte);
            return whole.left(whole.size() - megabyte.size());
        };
        const auto signedInUsersGoOn = [&] {
            for (int i = 0; i < 10; ++i) {
                const QByteArray write = "{\"writes\":[{\"update\":{\"name\":\"open/a\",\"fields\":{\"n\":{" +
                                         QByteArray("\"integerValue\":\"") + QByteArray::number(i) + "\"}}}}]}";
                const HttpResult commit = cloud.post("/v1/store:commit", write, "application/json", token);
                if (commit.status != 200) return false;
            }
            if (cloud.signIn("ana@example.com").status != 200) return false;
            ListenClient listen(cloud);
            if (!listen.connected()) return false;
            listen.send("{\"auth\":\"" + token + "\"}");
            listen.send(R"({"addTarget":{"targetId":1,"document":"open/a"}})");
            return !listen.next("snapshot").isEmpty();
        };

        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int address = 11; address <= 14; ++address)
            for (int i = 0; i < 4; ++i)
                held.push_back(holdFrom(QStringLiteral("127.0.0.%1").arg(address), headOf("/v1/store:commit")));
        for (auto& socket : held) QVERIFY(answered(*socket));
        QVERIFY(signedInUsersGoOn());

        // Anonymous bodies, all but their last byte: one address's more than the anonymous part
        // has left is refused, while signed-in users go on in the rest.
        for (int address = 11; address <= 14; ++address)
            held.push_back(holdFrom(QStringLiteral("127.0.0.%1").arg(address),
                                    postRequest("/v1/accounts:signUp", megabyte).chopped(1)));
        for (auto it = held.end() - 4; it != held.end(); ++it) QVERIFY(answered(**it));
        const QByteArray signUp = postRequest("/v1/accounts:signUp", R"({"email":"eve@example.com"})");
        QVERIFY(QTest::qWaitFor(
            [&] { return statusOf(rawExchange(port, signUp, QStringLiteral("127.0.0.15"))) == 503; }, kDeadlineMs));
        QVERIFY(signedInUsersGoOn());
    }

    // TLS 1.2 is offered with AEAD suites and forward secrecy only; TLS 1.3 as it comes.
    void tlsOffersOnlyAeadSuites_data() {
        QTest::addColumn<QByteArray>("ciphers");
        QTest::addColumn<int>("maxVersion");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("TLS 1.2, CBC suites")
            << QByteArray(
                   "ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA:ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES256-SHA384")
            << TLS1_2_VERSION << false;
        QTest::newRow("TLS 1.2, AES-GCM") << QByteArray("ECDHE-ECDSA-AES128-GCM-SHA256") << TLS1_2_VERSION << true;
        QTest::newRow("TLS 1.2, ChaCha20-Poly1305")
            << QByteArray("ECDHE-ECDSA-CHACHA20-POLY1305") << TLS1_2_VERSION << true;
        QTest::newRow("TLS 1.3") << QByteArray("DEFAULT") << TLS1_3_VERSION << true;
    }
    void tlsOffersOnlyAeadSuites() {
        QFETCH(QByteArray, ciphers);
        QFETCH(int, maxVersion);
        QFETCH(bool, accepted);
        QTemporaryDir files;
        const QString cert = files.filePath("cert.pem");
        const QString key = files.filePath("key.pem");
        QVERIFY(testing::writeTestCertificate(cert, key));
        CloudTestServer cloud({}, {}, false, [&](server::ServerConfig& config) {
            config.tlsCertificate = cert.toStdString();
            config.tlsKey = key.toStdString();
        });

        namespace asio = boost::asio;
        asio::io_context io;
        asio::ssl::context context(asio::ssl::context::tls_client);
        QCOMPARE(SSL_CTX_set_max_proto_version(context.native_handle(), maxVersion), 1);
        QCOMPARE(SSL_CTX_set_cipher_list(context.native_handle(), ciphers.constData()), 1);
        context.set_verify_mode(asio::ssl::verify_none);
        asio::ssl::stream<asio::ip::tcp::socket> client(io, context);
        client.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), cloud.server().port()});
        boost::system::error_code error;
        client.handshake(asio::ssl::stream_base::client, error);
        QVERIFY2(!error == accepted, error.message().c_str());
    }

    void aReaderThatFallsBehindIsClosed() {
        CloudTestServer cloud({}, {}, false,
                              [](server::ServerConfig& config) { config.maxWebSocketQueuedBytes = 256 << 10; });
        cloud.restart(&openCollection);
        ListenClient slow(cloud);
        QVERIFY(slow.connected());
        QSignalSpy closed(&slow.socket(), &QWebSocket::disconnected);
        for (int id = 1; id <= 10; ++id)
            slow.send(R"({"addTarget":{"targetId":)" + QByteArray::number(id) + R"(,"query":)" +
                      queryOf(fieldFilter("n", "GREATER_THAN", R"({"integerValue":"0"})")) + "}}");
        slow.send(R"({"sync":1})");
        QVERIFY(!slow.next("synced").isEmpty());

        LogWatch log;
        std::atomic<bool> done = false;
        // Commits from another thread while this one, and with it the socket, reads nothing.
        std::thread writer([&] {
            const std::string text(100 << 10, 'x');
            for (int i = 0; i < 2000 && !done; ++i) {
                cloud.server().onIoThread([&] {
                    cloud.server().documents().commitAsServer(
                        {{store::Write::set(store::ResourcePath::parseDocument("open/d" + std::to_string(i % 50)),
                                            {{"n", store::Value{std::int64_t(i + 1)}}, {"text", store::Value{text}}})},
                         {}});
                });
            }
        });
        const bool fellBehind = log.waitFor("fell behind");
        done = true;
        writer.join();
        QVERIFY(fellBehind);

        QVERIFY(QTest::qWaitFor([&] { return closed.count() > 0; }, kDeadlineMs));
        QCOMPARE(slow.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QVERIFY(stillServes(cloud));
    }

    // A socket holds a bounded number of targets and bytes of query text, and all sockets a
    // bounded total: a target past a bound ends with "resource-exhausted" while the socket and its
    // other targets go on, and an ended target gives its room back.
    void listenTargetsAreBounded() {
        CloudTestServer cloud({}, {}, false, &openCollection, [](server::ServerConfig& config) {
            config.maxListenTargetsPerSocket = 3;
            config.maxListenQueryBytesPerSocket = 2000;
            config.maxListenQueryBytes = 3000;
        });
        ListenClient first(cloud);
        QVERIFY(first.connected());
        for (int id = 1; id <= 3; ++id) {
            first.send(listenTarget(id));
            QCOMPARE(listenAnswer(first, id), QStringLiteral("snapshot"));
        }
        first.send(listenTarget(4));
        QCOMPARE(listenAnswer(first, 4), QStringLiteral("RESOURCE_EXHAUSTED"));
        first.send(R"({"removeTarget":3})");
        first.send(listenTarget(5, QByteArray(1500, 'x')));  // room for one more target, not for its bytes
        QCOMPARE(listenAnswer(first, 5), QStringLiteral("RESOURCE_EXHAUSTED"));
        first.send(listenTarget(6, QByteArray(1000, 'x')));
        QCOMPARE(listenAnswer(first, 6), QStringLiteral("snapshot"));

        // The service-wide budget: another socket gets what is left of it, then refusals.
        ListenClient second(cloud);
        QVERIFY(second.connected());
        second.send(listenTarget(1, QByteArray(1500, 'y')));
        QCOMPARE(listenAnswer(second, 1), QStringLiteral("RESOURCE_EXHAUSTED"));
        second.send(listenTarget(2));
        QCOMPARE(listenAnswer(second, 2), QStringLiteral("snapshot"));

        // The first socket's earlier targets still hear changes.
        cloud.commitAsServer({store::Write::set(store::ResourcePath::parse("open/a"), {{"s", store::Value("")}})});
        QCOMPARE(listenAnswer(first, 1), QStringLiteral("snapshot"));
        // A closed socket gives its bytes back to the others.
        first.socket().close();
        QVERIFY(takesTheRoomGivenBack(second, 3));
        QVERIFY(stillServes(cloud));
    }

    // The sockets of one address share a part of the service's room: past it, that address's
    // targets are refused while the service still has room, and a closed socket gives it back.
    void listenQueryTextIsBoundedPerAddress() {
        CloudTestServer cloud({}, {}, false, &openCollection, [](server::ServerConfig& config) {
            config.maxListenQueryBytesPerSocket = 2000;
            config.maxListenQueryBytesPerAddress = 2500;
            config.maxListenQueryBytes = 1 << 20;
        });
        ListenClient first(cloud), second(cloud);
        QVERIFY(first.connected() && second.connected());
        first.send(listenTarget(1, QByteArray(1500, 'x')));
        QCOMPARE(listenAnswer(first, 1), QStringLiteral("snapshot"));
        second.send(listenTarget(1, QByteArray(1500, 'y')));
        QCOMPARE(listenAnswer(second, 1), QStringLiteral("RESOURCE_EXHAUSTED"));
        second.send(listenTarget(2));
        QCOMPARE(listenAnswer(second, 2), QStringLiteral("snapshot"));
        first.socket().close();
        QVERIFY(takesTheRoomGivenBack(second, 3));
    }

    // A whole field path is bounded (1,500 bytes of text, 20 segments) wherever one is named: a
    // query's field, a write's mask and transforms, and the nested keys of a stored map. The
    // refusal never quotes the path back.
    void longFieldPathsAreRefusedWithoutEcho_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body");
        const QString longPath = QStringLiteral("x").repeated(1000) + "." + QStringLiteral("y").repeated(1000);
        QStringList segments;
        for (int i = 0; i < 21; ++i) segments << QStringLiteral("s%1").arg(i);
        const QString deepPath = segments.join('.');
        const auto query = [](const QString& path) {
            return QStringLiteral(
                       R"({"parent":"","structuredQuery":{"from":[{"collectionId":"open"}],"where":{"fieldFilter":{"field":{"fieldPath":"%1"},"op":"EQUAL","value":{"integerValue":"1"}}}}})")
                .arg(path);
        };
        const auto mask = [](const QString& path) {
            return QStringLiteral(
                       R"({"writes":[{"update":{"name":"open/a","fields":{}},"updateMask":{"fieldPaths":["%1"]}}]})")
                .arg(path);
        };
        const auto transform = [](const QString& path) {
            return QStringLiteral(
                       R"({"writes":[{"update":{"name":"open/a","fields":{}},"updateTransforms":[{"fieldPath":"%1","increment":{"integerValue":"1"}}]}]})")
                .arg(path);
        };
        QString nestedKeys = QStringLiteral(R"({"integerValue":"1"})");
        for (int i = 20; i >= 1; --i)
            nestedKeys = QStringLiteral(R"({"mapValue":{"fields":{"s%1":%2}}})").arg(i).arg(nestedKeys);
        const QString longKeys =
            QStringLiteral(R"({"mapValue":{"fields":{"%1":{"mapValue":{"fields":{"%2":{"integerValue":"1"}}}}}}})")
                .arg(QStringLiteral("x").repeated(1000), QStringLiteral("y").repeated(1000));
        const auto value = [](const QString& fieldValue) {
            return QStringLiteral(R"({"writes":[{"update":{"name":"open/a","fields":{"s0":%1}}}]})").arg(fieldValue);
        };
        const QString query_ = QStringLiteral("/v1/store:runQuery");
        const QString commit = QStringLiteral("/v1/store:commit");
        QTest::newRow("query, 2,001 bytes") << query_ << query(longPath);
        QTest::newRow("query, 21 segments") << query_ << query(deepPath);
        QTest::newRow("field mask, 2,001 bytes") << commit << mask(longPath);
        QTest::newRow("field mask, 21 segments") << commit << mask(deepPath);
        QTest::newRow("transform, 2,001 bytes") << commit << transform(longPath);
        QTest::newRow("transform, 21 segments") << commit << transform(deepPath);
        QTest::newRow("nested map keys, 2,001 bytes") << commit << value(longKeys);
        QTest::newRow("nested map keys, 21 segments") << commit << value(nestedKeys);
    }
    void longFieldPathsAreRefusedWithoutEcho() {
        QFETCH(QString, route);
        QFETCH(QString, body);
        CloudTestServer cloud;
        cloud.restart(&openCollection);
        cloud.signUp("ana@example.com");
        const QByteArray token = cloud.signIn("ana@example.com").body.value("idToken").toString().toUtf8();
        const HttpResult answer = cloud.post(route, body.toUtf8(), "application/json", token);
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        QVERIFY2(!answer.raw.contains("xxxx") && !answer.raw.contains("s19") && answer.raw.size() < 400,
                 answer.raw.left(300).constData());
        QVERIFY(cloud.storedIn("open").empty());
    }

    // A commit without a token is refused before any store work: a flood of empty ones leaves no
    // mark. A signed-in caller's empty commit leaves none either; one that writes leaves one.
    void anonymousAndEmptyCommitsLeaveNoMark() {
        CloudTestServer cloud;
        cloud.restart(&openCollection);
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const std::vector<int> statuses =
            pipelined(port, keepAlivePost("/v1/store:commit", R"({"writes":[],"writeId":"w1"})"), 20000);
        QCOMPARE(statuses.size(), std::size_t(20000));
        QVERIFY(std::all_of(statuses.begin(), statuses.end(), [](int status) { return status == 401; }));
        const HttpResult anonymousWrite =
            cloud.post("/v1/store:commit", R"({"writes":[{"update":{"name":"open/a","fields":{}}}]})");
        QCOMPARE(anonymousWrite.errorStatus(), QStringLiteral("UNAUTHENTICATED"));

        cloud.signUp("ana@example.com");
        const QByteArray token = cloud.signIn("ana@example.com").body.value("idToken").toString().toUtf8();
        QCOMPARE(cloud.post("/v1/store:commit", R"({"writes":[],"writeId":"w2"})", "application/json", token).status,
                 200);
        QVERIFY(cloud.storedIn("serverDuties/writes/applied").empty());
        QVERIFY(cloud.storedIn("open").empty());
        const QByteArray write = R"({"writes":[{"update":{"name":"open/a","fields":{}}}],"writeId":"w3"})";
        QCOMPARE(cloud.post("/v1/store:commit", write, "application/json", token).status, 200);
        QCOMPARE(cloud.storedIn("serverDuties/writes/applied").size(), std::size_t(1));
    }

    // A flood of refusals from one address writes one line per interval, the next one with the
    // count held back; another address has lines of its own.
    void refusalFloodsAreLoggedOncePerInterval() {
        LogWatch log;
        const QByteArray keys = "GET /v1/keys HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        const auto holdOne = [](quint16 port, const QString& address) {
            auto held = std::make_unique<QTcpSocket>();
            held->bind(QHostAddress(address));
            held->connectToHost(QHostAddress::LocalHost, port);
            held->waitForConnected(kDeadlineMs);
            return held;
        };
        {
            CloudTestServer cloud({}, {}, false,
                                  [](server::ServerConfig& config) { config.maxConnectionsPerAddress = 1; });
            const quint16 port = QUrl(cloud.baseUrl()).port();
            const auto held = holdOne(port, QStringLiteral("127.0.0.21"));
            QVERIFY(held->state() == QAbstractSocket::ConnectedState);
            for (int i = 0; i < 40; ++i) QCOMPARE(statusOf(rawExchange(port, keys, QStringLiteral("127.0.0.21"))), 503);
            QCOMPARE(log.count("refusing a connection from 127.0.0.21"), std::size_t(1));
        }
        CloudTestServer cloud({}, {}, false, [](server::ServerConfig& config) {
            config.maxConnectionsPerAddress = 1;
            config.refusalLogIntervalMicros = 200'000;
        });
        const quint16 port = QUrl(cloud.baseUrl()).port();
        const auto held = holdOne(port, QStringLiteral("127.0.0.22"));
        int refused = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (statusOf(rawExchange(port, keys, QStringLiteral("127.0.0.22"))) == 503) ++refused;
                return log.count("refusing a connection from 127.0.0.22: too many open connections (") > 0;
            },
            kDeadlineMs));
        QVERIFY(refused >= 2);
        QVERIFY(log.count("refusing a connection from 127.0.0.22") < std::size_t(refused));
    }

private:
    // An "addTarget" message for a query pinned to a text of `padding`.
    static QByteArray listenTarget(int id, const QByteArray& padding = {}) {
        return R"({"addTarget":{"targetId":)" + QByteArray::number(id) + R"(,"query":)" +
               queryOf(fieldFilter("s", "EQUAL", R"({"stringValue":")" + padding + R"("})")) + "}}";
    }

    // Whether a target of 1,500 bytes is taken once a closed socket's room is given back
    // (asked again until it is, or the deadline passes).
    static bool takesTheRoomGivenBack(ListenClient& client, int id) {
        return QTest::qWaitFor(
            [&] {
                client.send(listenTarget(id, QByteArray(1500, 'y')));
                if (listenAnswer(client, id) == QStringLiteral("snapshot")) return true;
                client.send(R"({"removeTarget":)" + QByteArray::number(id) + "}");
                return false;
            },
            kDeadlineMs);
    }

    // The first answer for target `id`: "snapshot", the refusal's status, or "none".
    static QString listenAnswer(ListenClient& client, int id) {
        for (;;) {
            QJsonObject message = client.next(QString());
            if (message.isEmpty()) return QString("none");
            const QJsonObject snapshot = message.value("snapshot").toObject();
            const QJsonObject error = message.value("targetError").toObject();
            if (snapshot.value("targetId").toInt() == id && !snapshot.isEmpty()) return QString("snapshot");
            if (error.value("targetId").toInt() == id && !error.isEmpty()) return pick(message);
        }
    }

    static QString pick(const QJsonObject& message) {
        const QJsonObject body = message.contains("targetError")
                                     ? message.value("targetError").toObject().value("error").toObject()
                                     : message.value("error").toObject();
        return body.value("status").toString();
    }
};

QTEST_MAIN(CloudHostileInputTest)
#include "cloud_hostile_input_test.moc"
