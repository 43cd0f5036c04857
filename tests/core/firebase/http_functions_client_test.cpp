/*
 * Tests the client that calls remote functions over HTTP and turns each reply into a result map or
 * a CallableException. Most tests point the client at a local canned HTTP server, make one call,
 * and check either the request it received or the code, message and result taken from a chosen
 * status, content type and body. initTestCase starts a local cloud service with two registered
 * functions, connects the shared core and auth client to it and signs up one user, so later calls
 * carry that user's token. init resets the canned server before every test, so each test counts
 * only its own requests and connections.
 */
#include "canned_http_server.h"
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/errors/app_exception.h"
#include "core/errors/callable_exception.h"
#include "core/errors/map_failure.h"
#include "core/firebase/http_functions_client.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velmorant;
using testing::CannedHttpServer;
using testing::CannedReply;

namespace {

// One call's end: the result map on success, or the caught CallableException, in which case result
// stays empty.
struct Outcome {
    QVariantMap result;
    std::optional<CallableException> failure;
};

// Blocks on the call's task and turns a thrown CallableException into an Outcome, so data-driven
// tests compare failures without their own try blocks; any other exception type escapes and fails
// the test.
Outcome callOnce(HttpFunctionsClient& client, const QString& name, QVariantMap data = {}) {
    try {
        return {testing::waitTask(client.call(name, std::move(data))), std::nullopt};
    } catch (const CallableException& failure) {
        return {{}, failure};
    }
}

}  // namespace

class HttpFunctionsClientTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Started once in initTestCase and kept for every test; callsTheServiceFunctions calls its
    // registered functions.
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<cloud::CloudCore> core_;
    std::shared_ptr<cloud::AuthClient> auth_;
    // Replies to each request with its reply field unless answers is false, and records the
    // requests and the connection count that tests inspect.
    CannedHttpServer canned_;

    // The address builder ignores the function name and returns the given address, so every call
    // lands on that address whatever the name.
    std::unique_ptr<HttpFunctionsClient> clientFor(
        const QUrl& address, std::chrono::milliseconds timeout = HttpFunctionsClient::kDefaultTimeout) {
        return std::make_unique<HttpFunctionsClient>(
            auth_, QStringLiteral("proj"), [address](const QString&) -> std::optional<QUrl> { return address; },
            timeout);
    }

private slots:
    // Order matters: functions are registered inside restart before the service serves, the core
    // is initialized with the service's base URL before the auth client is built on it, and the
    // sign-up leaves a current user whose token later calls send.
    void initTestCase() {
        service_ = std::make_unique<testing::CloudTestServer>();
        // The service's own functions, registered before it serves.
        service_->restart([](server::CloudServer& server) {
            server.functions().add("echo", [](const server::CallContext& caller, const nlohmann::json& data) {
                // Returns the caller's uid and the sent name, so one call proves both that the
                // token identified the user and that the data reached the function; data.at throws
                // if the name is missing.
                return nlohmann::json{{"uid", caller.uid}, {"name", data.at("name")}};
            });
            server.functions().add("refuse", [](const server::CallContext&, const nlohmann::json&) -> nlohmann::json {
                // The code, message and details thrown here are expected back as the
                // CallableException's code, message and details.
                throw server::FunctionError("failed-precondition", "Caducada", {{"reason", "INVITE_EXPIRED"}});
            });
        });
        core_ = std::make_shared<cloud::CloudCore>();
        core_->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        auth_ = std::make_shared<cloud::AuthClient>(core_, folders_.applicationFolder());
        testing::waitTask(
            auth_->createUserWithEmailAndPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret1")));
    }

    // Resets everything a test can change on the canned server, so no reply, silence, request or
    // connection count leaks into the next test.
    void init() {
        canned_.reply = {};
        canned_.answers = true;
        canned_.requests.clear();
        canned_.connections = 0;
    }

    // Checks the wire form of a call: a POST to the function's path, a UTF-8 JSON content type, a
    // bearer token and a body whose only key is data.
    void sendsTheCallableRequest() {
        canned_.reply.body = R"({"result": {"ok": true}})";
        auto client = clientFor(canned_.url());
        const Outcome outcome = callOnce(*client, QStringLiteral("fn"), {{"name", QStringLiteral("José")}, {"n", 2}});
        QVERIFY(!outcome.failure);
        QCOMPARE(canned_.requests.size(), 1);
        const auto& request = canned_.requests.first();
        QVERIFY(request.head.startsWith("POST /fn "));
        QCOMPARE(request.header("Content-Type"), "application/json; charset=utf-8");
        // The token read from the signed-in user must equal the one the client put in its
        // Authorization header.
        const QString token = testing::waitTask(auth_->getIdTokenResult(false)).token;
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.keys(), QStringList{"data"});
        QCOMPARE(body["data"].toObject()["name"].toString(), QStringLiteral("José"));  // sent as UTF-8
        QCOMPARE(body["data"].toObject()["n"].toInt(), 2);
    }

    // An empty code marks a row that must succeed with the given result; any other row must fail
    // with that code and message. For example, a 409 whose error field is a string, not an object,
    // takes its code from the status (aborted) and the status message.
    void readsTheReply_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");  // empty: success
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariantMap>("result");

        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("2xx result object") << 200 << json << QByteArray(R"({"result": {"id": "d1", "n": 3}})") << ""
                                           << "" << QVariantMap{{"id", "d1"}, {"n", 3}};
        // A 2xx reply with no body, with a result that is not an object, or with a body that is
        // not JSON still succeeds, with an empty map.
        QTest::newRow("2xx empty body") << 204 << QByteArray() << QByteArray() << ""
                                        << "" << QVariantMap();
        QTest::newRow("2xx result a number") << 200 << json << QByteArray(R"({"result": 5})") << ""
                                             << "" << QVariantMap();
        QTest::newRow("2xx body not JSON") << 200 << json << QByteArray("<html>") << ""
                                           << "" << QVariantMap();
        // With no charset named the body is read as UTF-8; the next row encodes it as Latin-1 and
        // names that charset, so decoding must follow the header.
        QTest::newRow("no charset is UTF-8")
            << 200 << QByteArray("application/json") << QString(R"({"result": {"name": "José Núñez"}})").toUtf8() << ""
            << "" << QVariantMap{{"name", QStringLiteral("José Núñez")}};
        QTest::newRow("charset named") << 200 << QByteArray("application/json; charset=ISO-8859-1")
                                       << QString(R"({"result": {"name": "José"}})").toLatin1() << ""
                                       << "" << QVariantMap{{"name", QStringLiteral("José")}};
        // An error object makes the call fail even with a 2xx status; its upper-case status
        // becomes the lower-case, hyphenated code, and without a message the default one naming
        // the function is used.
        QTest::newRow("error object with 2xx, default message")
            << 200 << json
            << QByteArray(R"({"error": {"status": "FAILED_PRECONDITION", "details": {"reason": "INVITE_EXPIRED"}}})")
            << "failed-precondition"
            << "Fallo la llamada a fn." << QVariantMap();
        // The error object's status decides the code, not the HTTP 500.
        QTest::newRow("error object wins over status")
            << 500 << json << QByteArray(R"({"error": {"status": "NOT_FOUND", "message": "Sin datos"}})") << "not-found"
            << "Sin datos" << QVariantMap();
        // A status that is not text yields unknown, still with the default message.
        QTest::newRow("error status not text") << 400 << json << QByteArray(R"({"error": {"status": 7}})") << "unknown"
                                               << "Fallo la llamada a fn." << QVariantMap();
        QTest::newRow("error not an object falls to the status")
            << 409 << json << QByteArray(R"({"error": "boom"})") << "aborted"
            << "La llamada a fn devolvio 409." << QVariantMap();
        QTest::newRow("403 not JSON") << 403 << QByteArray("text/plain") << QByteArray("Forbidden")
                                      << "permission-denied"
                                      << "La llamada a fn devolvio 403." << QVariantMap();
        // Rows with no body, so the code comes from the HTTP status alone; statuses without a
        // mapping, such as 418 and 302, give unknown, and the message carries the number.
        const QList<std::pair<int, QString>> statuses = {
            {400, "invalid-argument"}, {401, "unauthenticated"}, {404, "not-found"},   {429, "resource-exhausted"},
            {499, "cancelled"},        {500, "internal"},        {503, "unavailable"}, {504, "deadline-exceeded"},
            {418, "unknown"},          {302, "unknown"}};
        for (const auto& [status, code] : statuses) {
            QTest::addRow("status %d", status)
                << status << QByteArray() << QByteArray() << code
                << QStringLiteral("La llamada a fn devolvio %1.").arg(status) << QVariantMap();
        }
    }

    void readsTheReply() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QVariantMap, result);
        // Reply fields are set in the order status, content type, body.
        canned_.reply = {status, contentType, body};
        auto client = clientFor(canned_.url());
        const Outcome outcome = callOnce(*client, QStringLiteral("fn"));
        if (code.isEmpty()) {
            // The failure's text is shown if a success row fails.
            QVERIFY2(!outcome.failure, outcome.failure ? outcome.failure->what() : "");
            QCOMPARE(outcome.result, result);
        } else {
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->code(), code);
            QCOMPARE(outcome.failure->message().value_or(QString()), message);
        }
    }

    // mapFailure must turn this callable failure into a ConflictException whose reason is the
    // error's details.reason; any other mapped type escapes the inner catch and fails the test.
    void errorDetailsReachTheMappedFailure() {
        canned_.reply.body = R"({"error": {"status": "FAILED_PRECONDITION", "details": {"reason": "INVITE_EXPIRED"}}})";
        auto client = clientFor(canned_.url());
        try {
            testing::waitTask(client->call(QStringLiteral("redeemStaffInvite"), {}));
            QFAIL("the call succeeded");
        } catch (...) {
            try {
                std::rethrow_exception(mapFailure(std::current_exception()));
            } catch (const ConflictException& conflict) {
                QCOMPARE(conflict.reason().value_or(QString()), QStringLiteral("INVITE_EXPIRED"));
            }
        }
    }

    // With the server silent, the 200 ms timeout must end the call as deadline-exceeded with a
    // message naming the function.
    void timesOut() {
        canned_.answers = false;
        auto client = clientFor(canned_.url(), std::chrono::milliseconds(200));
        const Outcome outcome = callOnce(*client, QStringLiteral("slowFn"));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->code(), QStringLiteral("deadline-exceeded"));
        QCOMPARE(outcome.failure->message().value_or(QString()),
                 QStringLiteral("La llamada a slowFn tardo demasiado."));
    }

    // Four ways a call fails before any request arrives: a closed port, an address that does not
    // parse, data with a value that has no JSON form (a date-time) and a non-finite number.
    void failsToReachTheServer_data() {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QVariantMap>("data");
        QTcpServer probe;  // a port where nothing listens once the probe closes
        probe.listen(QHostAddress::LocalHost);
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/fn").arg(probe.serverPort()));
        probe.close();
        QTest::newRow("nothing listens") << closed << QVariantMap();
        QTest::newRow("address does not parse") << QUrl(QStringLiteral("http://")) << QVariantMap();
        QTest::newRow("data not JSON") << canned_.url() << QVariantMap{{"when", QDateTime::currentDateTimeUtc()}};
        QTest::newRow("number not finite") << canned_.url() << QVariantMap{{"n", qInf()}};
    }

    void failsToReachTheServer() {
        QFETCH(QUrl, address);
        QFETCH(QVariantMap, data);
        auto client = clientFor(address);
        const Outcome outcome = callOnce(*client, QStringLiteral("fn"), data);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->code(), QStringLiteral("unavailable"));
        QVERIFY(outcome.failure->message().value_or(QString()).startsWith("No se pudo contactar con el servidor: "));
        // No request may reach the canned server, including for the two bad-data rows, which do
        // point at it.
        QCOMPARE(canned_.requests.size(), 0);
    }

    // A second auth client on its own folder has no signed-in user; its shared_ptr gets a no-op
    // deleter because the object lives on the stack. The call must fail as unauthenticated without
    // opening any connection.
    void sendsNothingWithoutASignedInUser() {
        cloud::AuthClient nobody(core_, folders_.dataHome() + QStringLiteral("/nobody"));
        HttpFunctionsClient client(std::shared_ptr<cloud::AuthClient>(&nobody, [](cloud::AuthClient*) {}),
                                   QStringLiteral("proj"),
                                   [url = canned_.url()](const QString&) -> std::optional<QUrl> { return url; });
        const Outcome outcome = callOnce(client, QStringLiteral("fn"));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->code(), QStringLiteral("unauthenticated"));
        QCOMPARE(outcome.failure->message().value_or(QString()), QStringLiteral("No hay sesion activa."));
        QCOMPARE(canned_.connections, 0);
    }

    // Without an address builder, the address is derived from the project id and the function
    // name.
    void addressWithoutABuilder() {
        const HttpFunctionsClient client(auth_, QStringLiteral("proj"));
        QCOMPARE(client.address(QStringLiteral("createDealership")),
                 QUrl(QStringLiteral("https://us-central1-proj.functions.velmorant.app/createDealership")));
    }

    // The same client against the service's own callable route.
    void callsTheServiceFunctions() {
        // A real round trip through the service's callable route: echo returns the signed-in
        // user's uid and the sent name, and refuse's thrown code, message and details arrive
        // intact.
        auto client = clientFor(core_->functionUrl(QStringLiteral("echo")));
        const Outcome echoed = callOnce(*client, QStringLiteral("echo"), {{"name", QStringLiteral("Núria")}});
        QVERIFY2(!echoed.failure, echoed.failure ? echoed.failure->what() : "");
        QCOMPARE(echoed.result.value("uid").toString(), auth_->currentUser()->uid);
        QCOMPARE(echoed.result.value("name").toString(), QStringLiteral("Núria"));

        auto refusing = clientFor(core_->functionUrl(QStringLiteral("refuse")));
        const Outcome refused = callOnce(*refusing, QStringLiteral("refuse"));
        QVERIFY(refused.failure);
        QCOMPARE(refused.failure->code(), QStringLiteral("failed-precondition"));
        QCOMPARE(refused.failure->message().value_or(QString()), QStringLiteral("Caducada"));
        QCOMPARE(refused.failure->details().toObject().value("reason").toString(), QStringLiteral("INVITE_EXPIRED"));
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(HttpFunctionsClientTest)
#include "http_functions_client_test.moc"
