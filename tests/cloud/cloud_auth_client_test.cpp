/*
 * Tests the email sign-in client against CloudTestServer, a local service, through real HTTP. Each
 * client saves its session in a per-test folder and restores it on start. Both state streams
 * deliver the restored state first, after that attempt. HoldingProxy sits between client and
 * service and withholds replies for one route until the test releases them, so a sign-up can be
 * made to overlap a restore. failureCode runs a task to its end and reduces it to an
 * authentication failure code. deadAddress gives a local port where nothing listens, for the
 * offline cases.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "support/test_support.h"
#include "util/log.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <utility>
#include <vector>

using namespace velmorant;
using cloud::AuthClient;
using cloud::AuthUser;
using cloud::CloudFailure;
using velmorant::testing::CloudTestServer;

namespace {

// A fresh core per client, aimed at the given base URL, so a second client can start from the same
// session folder.
std::shared_ptr<cloud::CloudCore> coreFor(const QString& url) {
    auto core = std::make_shared<cloud::CloudCore>();
    core->initialize({QStringLiteral("velmorant"), QUrl(url)});
    return core;
}

// Records what a stream delivered: "none" or the uid, in order.
struct StreamLog {
    QStringList values;
    void add(const std::optional<AuthUser>& user) { values << (user ? user->uid : QStringLiteral("none")); }
};

// Distinct results for success ("no failure") and for a failure of another origin ("wrong
// origin"). A mismatch then shows what actually happened.
template <typename T>
QString failureCode(QCoro::Task<T>&& task) {
    try {
        testing::waitTask(std::move(task));
    } catch (const CloudFailure& failure) {
        if (failure.origin() != cloud::FailureOrigin::authentication) return QStringLiteral("wrong origin");
        return failure.code();
    }
    return QStringLiteral("no failure");
}

// A loopback address where nothing answers.
QString deadAddress() {
    // Takes a free local port from the OS and closes the listener, so connections there find
    // nothing.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Passes HTTP requests on to the service, except those for one route, which it holds until
// release(): a reply the test decides the arrival of. One request per connection.
class HoldingProxy : public QObject {
public:
    // Each accepted socket is parented to the proxy, so it is deleted with it. Every readyRead
    // feeds readRequest.
    HoldingProxy(const QString& service, const QString& heldPath) : service_(service), heldPath_(heldPath.toUtf8()) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int held() const { return int(held_.size()); }
    // held_ is emptied by the exchange before forwarding, so held() drops to 0 at once. Replies
    // arrive later, asynchronously.
    void release() {
        for (const auto& request : std::exchange(held_, {})) forward(request);
    }

private:
    struct Request {
        // A QPointer, so a client socket closed while its reply is pending reads as null and is
        // skipped.
        QPointer<QTcpSocket> socket;
        QByteArray path;
        QByteArray headers;
        QByteArray body;
    };

    // Bytes are gathered per socket until the header end and Content-Length body bytes have
    // arrived. For example, a header ending at 100 with length 20 needs 124 bytes.
    void readRequest(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length) return;
        // The path is the second word of the request line, so "POST /v1/token HTTP/1.1" gives
        // "/v1/token". Matching it is an exact comparison.
        Request request{socket, head.split(' ').value(1), head, buffer.mid(end + 4, length)};
        // The buffer is dropped once a request is complete, so only one request per connection is
        // read.
        buffers_.remove(socket);
        if (request.path == heldPath_)
            held_.push_back(request);
        else
            forward(request);
    }

    // Only Content-Type and Authorization are copied, and every request is sent upstream as a
    // POST.
    void forward(const Request& request) {
        QNetworkRequest upstream(QUrl(service_ + QString::fromUtf8(request.path)));
        for (const QByteArray& line : request.headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed();
            // colon > 0 skips the request line and lines without a name.
            if (colon > 0 && (name.compare("content-type", Qt::CaseInsensitive) == 0 ||
                              name.compare("authorization", Qt::CaseInsensitive) == 0))
                upstream.setRawHeader(name, line.mid(colon + 1).trimmed());
        }
        QNetworkReply* reply = network_.post(upstream, request.body);
        connect(reply, &QNetworkReply::finished, this, [reply, socket = request.socket] {
            reply->deleteLater();
            if (!socket) return;
            const QByteArray body = reply->readAll();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The client gets the upstream status and body, with a fixed reason phrase and a JSON
            // content type. The connection is then closed.
            socket->write("HTTP/1.1 " + QByteArray::number(status) +
                          " Answer\r\nContent-Type: application/json\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QNetworkAccessManager network_;
    QString service_;
    QByteArray heldPath_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::vector<Request> held_;
};

}  // namespace

class CloudAuthClientTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // The session folder of the current test, set in init().
    QString sessionFolder_;

private slots:
    void initTestCase() {
        // Silences the server log output for the whole run.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }
    void init() {
        // The counter gives each test its own folder, run1, run2 and so on, so no test restores
        // another's session.
        static int run = 0;
        sessionFolder_ = folders_.applicationFolder() + QStringLiteral("/run%1").arg(++run);
    }

    // Both streams first give the restored state, once, and only after the stored sign-in was tried.
    void streamsStartWithTheRestoredState() {
        CloudTestServer server;
        {
            AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
            StreamLog auth, token;
            client.onAuthStateChanged(this, [&](const auto& user) { auth.add(user); });
            client.onIdTokenChanged(this, [&](const auto& user) { token.add(user); });
            // The folder is empty, so the restore delivers "none" once on each stream.
            QTRY_COMPARE(auth.values, QStringList{"none"});
            QCOMPARE(token.values, QStringList{"none"});

            const AuthUser user =
                testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"));
            QVERIFY(client.currentUser());
            QCOMPARE(client.currentUser()->uid, user.uid);
            QCOMPARE(client.currentUser()->email, "ana@example.com");
            // The sign-up adds exactly one value to each stream.
            QCOMPARE(auth.values, (QStringList{"none", user.uid}));
            QCOMPARE(token.values, (QStringList{"none", user.uid}));
        }

        // A new run restores the user from the stored refresh token before its first value.
        AuthClient again(coreFor(server.baseUrl()), sessionFolder_);
        StreamLog auth, token;
        again.onAuthStateChanged(this, [&](const auto& user) { auth.add(user); });
        again.onIdTokenChanged(this, [&](const auto& user) { token.add(user); });
        // The first client is gone, but its session file remains and this client restores from it.
        QTRY_COMPARE(auth.values.size(), 1);
        QCOMPARE(token.values.size(), 1);
        QVERIFY(again.currentUser());
        QCOMPARE(again.currentUser()->email, "ana@example.com");
        QCOMPARE(auth.values.first(), again.currentUser()->uid);

        // A listener that comes later gets the current state first, too.
        StreamLog late;
        again.onAuthStateChanged(this, [&](const auto& user) { late.add(user); });
        QTRY_COMPARE(late.values, QStringList{again.currentUser()->uid});
    }

    // A sign-up while the stored sign-in is still being restored wins: the restore's late answers
    // never put the stored user back.
    void aSignUpDuringTheRestoreIsKept() {
        CloudTestServer server;
        // The restore's token renewal is answered only once the sign-up has ended.
        HoldingProxy proxy(server.baseUrl(), "/v1/token");
        {
            AuthClient client(coreFor(proxy.url()), sessionFolder_);
            testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"));
        }
        AuthClient again(coreFor(proxy.url()), sessionFolder_);
        // Waits until the restore's request is held, so the sign-up below overlaps it.
        QTRY_COMPARE(proxy.held(), 1);
        const AuthUser bea = testing::waitTask(again.createUserWithEmailAndPassword("bea@example.com", "secret1"));
        // The held answer is still pending, so the restore has not ended.
        QVERIFY(!again.isRestored());
        proxy.release();
        QTRY_VERIFY(again.isRestored());  // the held answer has been handled
        QVERIFY(again.currentUser());
        QCOMPARE(again.currentUser()->uid, bea.uid);
        // The saved session was rewritten for bea.
        QVERIFY(testing::readText(sessionFolder_ + "/cloud-session.json").contains(bea.uid));
    }

    void theStoredSignInIsPrivateAndHoldsNoPassword() {
        CloudTestServer server;
        AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
        testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret-password"));
        const QString file = sessionFolder_ + "/cloud-session.json";
        // Neither group nor others may read the session file.
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(!testing::readText(file).contains("secret-password"));
    }

    void aRevokedOrDisabledAccountIsSignedOutAtStart() {
        CloudTestServer server;
        std::string uid;
        {
            AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
            uid = testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"))
                      .uid.toStdString();
        }
        // The disabled flag is set between runs, so only the restore meets it.
        server.server().setDisabled(uid, true);
        AuthClient again(coreFor(server.baseUrl()), sessionFolder_);
        QTRY_VERIFY(again.isRestored());
        QVERIFY(!again.currentUser());
        // The refused restore also deletes the stored session.
        QVERIFY(!QFile::exists(sessionFolder_ + "/cloud-session.json"));
    }

    void failuresCarryTheServiceCode_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("code");
        QTest::newRow("taken e-mail") << "sign-up ana@example.com"
                                      << "email-already-in-use";
        QTest::newRow("wrong password") << "sign-in wrong"
                                        << "invalid-credential";
        QTest::newRow("reset of an unknown e-mail") << "reset who@example.com"
                                                    << "user-not-found";
        QTest::newRow("token without a user") << "token"
                                              << "no-current-user";
    }
    void failuresCarryTheServiceCode() {
        QFETCH(QString, action);
        QFETCH(QString, code);
        CloudTestServer server;
        // ana exists on the server, but the new folder holds no session, so every row runs with
        // nobody signed in.
        server.signUp("ana@example.com");
        AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
        QTRY_VERIFY(client.isRestored());
        // The second word of the action: an e-mail, or for "sign-in wrong" the password "wrong".
        const QString argument = action.section(' ', 1);
        if (action.startsWith("sign-up"))
            QCOMPARE(failureCode(client.createUserWithEmailAndPassword(argument, "secret1")), code);
        if (action.startsWith("sign-in"))
            QCOMPARE(failureCode(client.signInWithEmailAndPassword("ana@example.com", argument)), code);
        if (action.startsWith("reset")) QCOMPARE(failureCode(client.sendPasswordResetEmail(argument)), code);
        if (action.startsWith("token")) QCOMPARE(failureCode(client.getIdTokenResult(true)), code);
        QVERIFY(!client.currentUser());
    }

    void anUnreachableServiceIsANetworkFailure() {
        AuthClient client(coreFor(deadAddress()), sessionFolder_);
        // There is no stored session here, so the restore ends without the service.
        QTRY_VERIFY(client.isRestored());
        QCOMPARE(failureCode(client.signInWithEmailAndPassword("ana@example.com", "secret1")),
                 "network-request-failed");
    }

    // Claims set on the server show after a forced refresh, which the token stream reports.
    void claimsAfterAForcedRefresh() {
        CloudTestServer server;
        AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
        const AuthUser user = testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"));
        QVERIFY(!testing::waitTask(client.getIdTokenResult(false)).claims.contains("role"));

        server.server().setCustomClaims(user.uid.toStdString(),
                                        {{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "admin"}});
        // Without forcing, the cached token is returned, still lacking the new claims.
        QVERIFY(!testing::waitTask(client.getIdTokenResult(false)).claims.contains("role"));
        QSignalSpy tokenChanges(&client, &AuthClient::idTokenChanged);
        const cloud::IdTokenResult result = testing::waitTask(client.getIdTokenResult(true));
        QCOMPARE(result.claims.value("role").toString(), "staff");
        QCOMPARE(result.claims.value("dealershipId").toString(), "d1");
        QCOMPARE(result.claims.value("staffRole").toString(), "admin");
        // The server issues tokens for 3,600 s.
        QCOMPARE(result.expirationTime.toSecsSinceEpoch() - result.issuedAt.toSecsSinceEpoch(), 3600);
        // The forced refresh reported exactly one token change.
        QCOMPARE(tokenChanges.count(), 1);
    }

    // A client whose margin is the whole lifetime but one second renews on its own.
    void theTokenIsRenewedBeforeExpiry() {
        CloudTestServer server;
        // The margin is 3,599 s of a 3,600 s lifetime, so renewal is due about one second after
        // issue.
        AuthClient client(coreFor(server.baseUrl()), sessionFolder_, std::chrono::seconds(3599));
        testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"));
        const QString first = testing::waitTask(client.getIdTokenResult(false)).token;
        QSignalSpy tokenChanges(&client, &AuthClient::idTokenChanged);
        server.advanceClock(60);  // so the renewed token differs
        // Up to 10 s for the client's own renewal to report a new token.
        QVERIFY(tokenChanges.wait(10000));
        QVERIFY(testing::waitTask(client.getIdTokenResult(false)).token != first);
        QVERIFY(client.currentUser());
    }

    void displayNameAndSignIn() {
        CloudTestServer server;
        AuthClient client(coreFor(server.baseUrl()), sessionFolder_);
        testing::waitTask(client.createUserWithEmailAndPassword(" Ana@Example.com ", "secret1"));
        QCOMPARE(testing::waitTask(client.updateDisplayName("Ana")).displayName, "Ana");
        QCOMPARE(client.currentUser()->displayName, "Ana");
        client.signOut();
        const AuthUser again = testing::waitTask(client.signInWithEmailAndPassword("ana@example.com", "secret1"));
        QCOMPARE(again.displayName, "Ana");
        QCOMPARE(again.email, "Ana@Example.com");
    }

    // Sign-out ends the session here at once, also with the service gone.
    void signOutWorksOffline() {
        // Held by pointer so the service can be shut down partway through.
        auto server = std::make_unique<CloudTestServer>();
        AuthClient client(coreFor(server->baseUrl()), sessionFolder_);
        testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1"));
        server.reset();

        QSignalSpy authChanges(&client, &AuthClient::authStateChanged);
        QSignalSpy tokenChanges(&client, &AuthClient::idTokenChanged);
        // Sign-out completes at once, emitting one change on each stream.
        client.signOut();
        QVERIFY(!client.currentUser());
        QCOMPARE(authChanges.count(), 1);
        QCOMPARE(tokenChanges.count(), 1);
        QVERIFY(!QFile::exists(sessionFolder_ + "/cloud-session.json"));
        QCOMPARE(failureCode(client.getIdTokenResult(false)), "no-current-user");
    }

    // Signed in, then started while the service is out of reach: the user stays signed in.
    void anOfflineStartKeepsTheUser() {
        // The server lives only in the inner scope, so this address is unreachable once it closes.
        QString uid;
        QString url;
        {
            CloudTestServer server;
            url = server.baseUrl();
            AuthClient client(coreFor(url), sessionFolder_);
            uid = testing::waitTask(client.createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;
        }
        AuthClient offline(coreFor(url), sessionFolder_);
        QTRY_VERIFY(offline.isRestored());
        QVERIFY(offline.currentUser());
        QCOMPARE(offline.currentUser()->uid, uid);
        // Getting a token needs the service and fails as a network error. The user remains signed
        // in afterwards.
        QCOMPARE(failureCode(offline.getIdTokenResult(false)), "network-request-failed");
        QVERIFY(offline.currentUser());
    }
};

QTEST_MAIN(CloudAuthClientTest)
#include "cloud_auth_client_test.moc"
