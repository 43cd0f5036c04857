/*
 * Tests the callable-function endpoint end to end: handlers are registered on a fresh
 * CloudTestServer, then HTTP posts are sent and their JSON replies checked. A call that succeeds
 * returns its value under "result". Every refusal returns an "error" object with an HTTP status,
 * an upper-case status name, a non-empty message that carries no exception text, and optional
 * details. Tests that use the shared handlers register them on their own server before posting,
 * and the log sink is silenced for the whole run.
 */
#include "cloud/cloud_test_server.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include <QJsonArray>
#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

namespace {

// The path a call to "echo" is posted to; as the other rows show, the function name is the last
// segment.
constexpr const char* kEcho = "/functions/us-central1/echo";

// Adds four handlers that the tests reach by name: one that echoes, one that throws a
// FunctionError with details, and two that fail with ordinary C++ exceptions, which the endpoint
// must report as INTERNAL.
void registerFunctions(server::FunctionRegistry& functions) {
    // Answers with the caller and the data it was given.
    functions.add("echo", [](const server::CallContext& caller, const nlohmann::json& data) {
        // claims.value with a default yields "" when the token has no role claim, so "role" is
        // present even for an account without custom claims.
        return nlohmann::json{{"uid", caller.uid}, {"role", caller.claims.value("role", "")}, {"data", data}};
    });
    functions.add("redeem", [](const server::CallContext&, const nlohmann::json& data) -> nlohmann::json {
        // requiredDataText must refuse a "code" that is not text: the "data of the wrong kind" row
        // sends 7 and expects INVALID_ARGUMENT rather than a handler fault.
        if (server::requiredDataText(data, "code") == "old")
            throw server::FunctionError("failed-precondition", "The invitation has expired.",
                                        {{"reason", "INVITE_EXPIRED"}});
        return {{"staffRole", "mecanico"}};
    });
    functions.add("broken", [](const server::CallContext&, const nlohmann::json&) -> nlohmann::json {
        throw std::logic_error("a fault in the handler");
    });
    // Reads something it stored as if it had another shape.
    functions.add("oddStoredData", [](const server::CallContext&, const nlohmann::json&) -> nlohmann::json {
        const nlohmann::json stored = nlohmann::json::parse(R"({"count":"seven"})");
        // get<std::int64_t> on the string "seven" throws a nlohmann type error; the row expects
        // 500 INTERNAL with no "json.exception" text in the message.
        return {{"next", stored.at("count").get<std::int64_t>() + 1}};
    });
}

}  // namespace

class CloudFunctionsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // Drops every log line, so refusal rows produce no output; cleanupTestCase sets the sink
        // back to nullptr.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void aCallGetsTheVerifiedCallerAndItsResult() {
        CloudTestServer cloud;
        registerFunctions(cloud.server().functions());
        const HttpResult session = cloud.signUp("ana@example.com");
        const QString uid = session.body.value("localId").toString();
        // The claims are set after sign-up, so the call uses an id token obtained afterwards
        // through the refresh-token grant rather than the sign-up's idToken.
        cloud.server().setCustomClaims(uid.toStdString(), {{"role", "owner"}});
        const HttpResult refreshed = cloud.postJson(
            "/v1/token", {{"grant_type", "refresh_token"}, {"refresh_token", session.body.value("refreshToken")}});

        // The content type carries a charset parameter, so this also checks that such a type is
        // still accepted as JSON; the "not JSON" row shows that text/plain is refused.
        const HttpResult result =
            cloud.post(kEcho, R"({"data":{"name":"Taller Sur","n":[1,2]}})", "application/json; charset=utf-8",
                       refreshed.body.value("id_token").toString().toUtf8());
        QCOMPARE(result.status, 200);
        const QJsonObject value = result.body.value("result").toObject();
        QCOMPARE(value.value("uid").toString(), uid);
        QCOMPARE(value.value("role").toString(), "owner");
        QCOMPARE(value.value("data").toObject().value("name").toString(), "Taller Sur");
        QCOMPARE(value.value("data").toObject().value("n").toArray().size(), 2);
    }

    // Every refusal is an "error" object whose "status" is the code's upper-case name.
    void refusalsCarryTheStatusName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // "valid" signs up a fresh account and uses its idToken, "none" sends an empty bearer, and
        // any other text is sent as the bearer unchanged.
        QTest::addColumn<QString>("token");  // "valid", "none" or a literal token
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");

        // Only this row expects a details.reason. The other rows expect "", which matches because
        // a missing details object or reason reads as an empty string.
        QTest::newRow("error with a reason")
            << "/functions/us-central1/redeem" << QByteArray(R"({"data":{"code":"old"}})")
            << QByteArray("application/json") << "valid" << 400 << "FAILED_PRECONDITION"
            << "INVITE_EXPIRED";
        QTest::newRow("unknown function") << "/functions/us-central1/nothing" << QByteArray(R"({"data":{}})")
                                          << QByteArray("application/json") << "valid" << 404 << "NOT_FOUND"
                                          << "";
        QTest::newRow("no token") << kEcho << QByteArray(R"({"data":{}})") << QByteArray("application/json") << "none"
                                  << 401 << "UNAUTHENTICATED"
                                  << "";
        QTest::newRow("bad token") << kEcho << QByteArray(R"({"data":{}})") << QByteArray("application/json") << "x.y.z"
                                   << 401 << "UNAUTHENTICATED"
                                   << "";
        // A body cut off mid-object must come back as INVALID_ARGUMENT, not as a parser exception
        // surfacing as INTERNAL.
        QTest::newRow("bad JSON") << kEcho << QByteArray(R"({"data":)") << QByteArray("application/json") << "valid"
                                  << 400 << "INVALID_ARGUMENT"
                                  << "";
        QTest::newRow("no data member") << kEcho << QByteArray(R"({"value":1})") << QByteArray("application/json")
                                        << "valid" << 400 << "INVALID_ARGUMENT"
                                        << "";
        QTest::newRow("not JSON") << kEcho << QByteArray(R"({"data":{}})") << QByteArray("text/plain") << "valid" << 400
                                  << "INVALID_ARGUMENT"
                                  << "";
        QTest::newRow("data of the wrong kind")
            << "/functions/us-central1/redeem" << QByteArray(R"({"data":{"code":7}})") << QByteArray("application/json")
            << "valid" << 400 << "INVALID_ARGUMENT"
            << "";
        // One hundred nested arrays inside "data" must be refused as INVALID_ARGUMENT before any
        // handler sees them.
        QTest::newRow("data nested too deep")
            << kEcho << QByteArray(R"({"data":)") + QByteArray(100, '[') + QByteArray(100, ']') + "}"
            << QByteArray("application/json") << "valid" << 400 << "INVALID_ARGUMENT"
            << "";
        QTest::newRow("a fault in the handler") << "/functions/us-central1/broken" << QByteArray(R"({"data":null})")
                                                << QByteArray("application/json") << "valid" << 500 << "INTERNAL"
                                                << "";
        QTest::newRow("stored data of another shape")
            << "/functions/us-central1/oddStoredData" << QByteArray(R"({"data":null})")
            << QByteArray("application/json") << "valid" << 500 << "INTERNAL"
            << "";
    }
    void refusalsCarryTheStatusName() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, token);
        QFETCH(int, httpStatus);
        QFETCH(QString, status);
        QFETCH(QString, reason);

        CloudTestServer cloud;
        registerFunctions(cloud.server().functions());
        const QByteArray bearer = token == "valid"
                                      ? cloud.signUp("ana@example.com").body.value("idToken").toString().toUtf8()
                                  : token == "none" ? QByteArray()
                                                    : token.toUtf8();
        const HttpResult result = cloud.post(path, body, contentType, bearer);
        QCOMPARE(result.status, httpStatus);
        // A refusal must not also carry a "result" member.
        QVERIFY(!result.body.contains("result"));
        QCOMPARE(result.errorStatus(), status);
        const QString message = result.body.value("error").toObject().value("message").toString();
        QVERIFY(!message.isEmpty());
        // No exception text reaches the caller.
        QVERIFY2(!message.contains("json.exception") && !message.contains("a fault"), qPrintable(message));
        // Both sides are "" when the reply has no details, which keeps this comparison valid for
        // rows without a reason.
        QCOMPARE(result.body.value("error").toObject().value("details").toObject().value("reason").toString(), reason);

        // Nothing of it harms the server.
        QCOMPARE(cloud.signUp("after@example.com").status, 200);
    }

    void anExpiredTokenIsUnauthenticated() {
        CloudTestServer cloud;
        registerFunctions(cloud.server().functions());
        const QByteArray token = cloud.signUp("ana@example.com").body.value("idToken").toString().toUtf8();
        QCOMPARE(cloud.post(kEcho, R"({"data":1})", "application/json", token).status, 200);
        // The clock is advanced one hour, and the token that was accepted just before is then
        // refused. Tokens are therefore checked against the server's own clock, with a lifetime of
        // at most 3600 seconds.
        cloud.advanceClock(3600);
        QCOMPARE(cloud.post(kEcho, R"({"data":1})", "application/json", token).errorStatus(), "UNAUTHENTICATED");
    }

    // The store and the accounts belong to the I/O thread: reached from another they refuse, and
    // onIoThread called on the I/O thread (from a handler) refuses rather than wait for itself.
    void theIoThreadContractIsChecked() {
        CloudTestServer cloud;
        server::CloudServer& server = cloud.server();
        // From the test thread, documents() and auth() throw logic_error. The same access inside
        // onIoThread succeeds, and onIoThread returns the lambda's value.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, server.documents());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, server.auth());
        QVERIFY(server.onIoThread([&] { return server.documents().store().now().micros > 0; }));

        server.functions().add("nested",
                               [&server](const server::CallContext&, const nlohmann::json&) -> nlohmann::json {
                                   // Handlers run on the I/O thread, so this nested onIoThread
                                   // throws instead of waiting on itself, and the endpoint reports
                                   // the failure as INTERNAL.
                                   return server.onIoThread([] { return 1; });
                               });
        const QByteArray token = cloud.signUp("ana@example.com").body.value("idToken").toString().toUtf8();
        QCOMPARE(cloud.post("/functions/us-central1/nested", R"({"data":1})", "application/json", token).errorStatus(),
                 "INTERNAL");
    }
};

// Creates the application object and runs every private slot, with initTestCase first and
// cleanupTestCase last; each _data slot feeds the test of the same name.
QTEST_MAIN(CloudFunctionsTest)
#include "cloud_functions_test.moc"
