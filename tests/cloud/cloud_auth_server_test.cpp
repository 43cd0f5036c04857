/*
 * Tests an authentication HTTP server through CloudTestServer, which starts a server, sends it
 * requests, and exposes the server object for direct calls such as setDisabled, setCustomClaims,
 * restart and advanceClock. The tests cover account routes and their error codes, per-account and
 * per-address limits, password reset through a mail file in the outbox folder, ID and refresh
 * token lifetimes, custom claims, the stored signing key, and malformed HTTP input. Each test
 * builds its own CloudTestServer, so accounts, limits and clock moves stay within one test.
 * LogCapture swaps the server's log sink for its own lifetime so a test can search what was
 * logged.
 */
#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTest>
#include <QJsonDocument>

#include <mutex>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

namespace {

// Route paths used by several tests. The data-driven test compares route against kSendReset to
// skip the session check on the reset-mail row.
constexpr const char* kSignUp = "/v1/accounts:signUp";
constexpr const char* kSignIn = "/v1/accounts:signInWithPassword";
constexpr const char* kSendReset = "/v1/accounts:sendOobCode";
constexpr const char* kReset = "/v1/accounts:resetPassword";
constexpr const char* kToken = "/v1/token";

// Reads the ID token from a sign-up or sign-in reply as UTF-8 bytes. A missing field becomes an
// empty array, because toString on an undefined QJsonValue gives an empty string.
QByteArray tokenOf(const HttpResult& result) { return result.body.value("idToken").toString().toUtf8(); }

// Keeps every log line the server writes while it lives.
struct LogCapture {
    // Orders appends from the sink against reads in all(), so a line being added while the test
    // reads is never seen half-written.
    std::mutex mutex;
    QStringList lines;
    LogCapture() {
        // The lambda captures this, so the destructor must clear the sink before the object goes
        // away; otherwise the server would keep calling into a dead LogCapture.
        server::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines << QString::fromStdString(line);
        });
    }
    ~LogCapture() { server::setLogSink(nullptr); }
    // Returns a snapshot of every captured line joined by newlines, taken under the lock. Callers
    // only search it for substrings.
    QString all() {
        std::lock_guard lock(mutex);
        return lines.join('\n');
    }
};

// Returns the text of the only file in the outbox. If there are zero files or more than one, it
// returns an empty string, so an extra mail makes the later checks fail instead of one mail being
// picked at random.
QString onlyOutboxMail(const QString& dataFolder) {
    const QDir outbox(dataFolder + "/outbox");
    const QStringList files = outbox.entryList(QDir::Files);
    return files.size() == 1 ? testing::readText(outbox.filePath(files.first())) : QString();
}

QString resetCodeIn(const QString& mail) {
    // Matches a run of 20 or more letters, digits, underscores or dashes that forms its own line
    // right after the blank line ending the headers. From "...\r\n\r\nAbc...xyz\r\n" it captures
    // the middle run. If nothing matches, it returns an empty string.
    static const QRegularExpression code(QStringLiteral("\\r\\n\\r\\n([A-Za-z0-9_-]{20,})\\r\\n"));
    return code.match(mail).captured(1);
}

}  // namespace

class CloudAuthServerTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Each request runs against a server holding "ana@example.com" / "secret1" and a disabled
    // "off@example.com"; the reply's error message is the code the client reports.
    void accountRequestsAndTheirCodes_data() {
        // The body is sent as raw bytes, so malformed JSON reaches the server unchanged. An empty
        // error means the row expects success.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");  // empty: success

        QTest::newRow("sign-up") << kSignUp << QByteArray(R"({"email":"new@example.com","password":"secret1"})") << 200
                                 << "";
        QTest::newRow("sign-up, e-mail taken in other case")
            << kSignUp << QByteArray(R"({"email":"  ANA@Example.com ","password":"secret1"})") << 400
            << "EMAIL_ALREADY_IN_USE";
        QTest::newRow("sign-up, five characters")
            << kSignUp << QByteArray(R"({"email":"b@example.com","password":"12345"})") << 400 << "WEAK_PASSWORD";
        // "ñññññ" is ten UTF-8 bytes but five characters. It is still rejected because the
        // six-character minimum counts characters.
        QTest::newRow("sign-up, six characters counted, not bytes")
            << kSignUp << QByteArray(R"({"email":"c@example.com","password":"ñññññ"})") << 400 << "WEAK_PASSWORD";
        QTest::newRow("sign-up, no at sign")
            << kSignUp << QByteArray(R"({"email":"nobody","password":"secret1"})") << 400 << "INVALID_EMAIL";
        // A non-string e-mail is a type error, reported apart from a string that is not an e-mail.
        QTest::newRow("sign-up, e-mail of the wrong kind")
            << kSignUp << QByteArray(R"({"email":5,"password":"secret1"})") << 400 << "INVALID_ARGUMENT";
        QTest::newRow("sign-in, e-mail in other case")
            << kSignIn << QByteArray(R"({"email":"Ana@EXAMPLE.com","password":"secret1"})") << 200 << "";
        QTest::newRow("sign-in, wrong password")
            << kSignIn << QByteArray(R"({"email":"ana@example.com","password":"secret2"})") << 400
            << "INVALID_CREDENTIAL";
        // A leading space makes a different password: passwords are not trimmed, unlike e-mails.
        QTest::newRow("sign-in, password spaces count")
            << kSignIn << QByteArray(R"({"email":"ana@example.com","password":" secret1"})") << 400
            << "INVALID_CREDENTIAL";
        // An unknown e-mail gets the same code as a wrong password, so sign-in replies don't tell
        // which accounts exist.
        QTest::newRow("sign-in, unknown e-mail")
            << kSignIn << QByteArray(R"({"email":"who@example.com","password":"secret1"})") << 400
            << "INVALID_CREDENTIAL";
        QTest::newRow("sign-in, disabled")
            << kSignIn << QByteArray(R"({"email":"off@example.com","password":"secret1"})") << 400 << "USER_DISABLED";
        // The disabled state is reported only once the password is right. With a wrong password
        // the reply is the generic credential error.
        QTest::newRow("sign-in, disabled with a wrong password says nothing of it")
            << kSignIn << QByteArray(R"({"email":"off@example.com","password":"wrong11"})") << 400
            << "INVALID_CREDENTIAL";
        QTest::newRow("reset mail") << kSendReset
                                    << QByteArray(R"({"requestType":"PASSWORD_RESET","email":"ana@example.com"})")
                                    << 200 << "";
        // Unlike sign-in, the reset-mail route reports an unknown e-mail as USER_NOT_FOUND.
        QTest::newRow("reset mail, unknown e-mail")
            << kSendReset << QByteArray(R"({"requestType":"PASSWORD_RESET","email":"who@example.com"})") << 400
            << "USER_NOT_FOUND";
        QTest::newRow("reset, unknown code")
            << kReset << QByteArray(R"({"oobCode":"nope","newPassword":"secret9"})") << 400 << "INVALID_ACTION_CODE";
        // Both a JSON array and truncated JSON map to INVALID_ARGUMENT, the same code as a wrongly
        // typed field.
        QTest::newRow("not an object") << kSignIn << QByteArray("[1,2]") << 400 << "INVALID_ARGUMENT";
        QTest::newRow("malformed JSON") << kSignIn << QByteArray("{\"email\":") << 400 << "INVALID_ARGUMENT";
    }
    void accountRequestsAndTheirCodes() {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);

        // Every row gets a fresh server holding the same two accounts. The rows signing in with
        // "secret1" pass only because that is the password signUp sets when none is given.
        CloudTestServer cloud;
        QCOMPARE(cloud.signUp("ana@example.com").status, 200);
        QCOMPARE(cloud.signUp("off@example.com").status, 200);
        // Disabling goes through the server object, by a uid looked up from the e-mail. The
        // dereference relies on the sign-up just above having succeeded.
        cloud.server().setDisabled(*cloud.server().uidForEmail("off@example.com"), true);

        const HttpResult result = cloud.post(route, body);
        // The message is compared before the status so that a failing row shows which code the
        // server sent back.
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(result.status, status);
        // Successful rows other than the reset mail must return a refresh token, plus an ID token
        // that accounts:lookup accepts at once.
        if (error.isEmpty() && route != kSendReset) {
            // Signed in: a session that the server accepts at once.
            QVERIFY(!result.body.value("refreshToken").toString().isEmpty());
            QCOMPARE(cloud.postJson("/v1/accounts:lookup", {{"idToken", result.body.value("idToken")}}).status, 200);
        }
    }

    void signUpKeepsTheTrimmedNameAndTheTypedEmail() {
        CloudTestServer cloud;
        const HttpResult result = cloud.postJson(
            kSignUp, {{"email", " Ana@Example.com "}, {"password", "secret1"}, {"displayName", "  Ana  "}});
        // The e-mail is trimmed but keeps its typed case, while the display name loses all its
        // surrounding spaces.
        QCOMPARE(result.body.value("email").toString(), "Ana@Example.com");
        QCOMPARE(result.body.value("displayName").toString(), "Ana");
        // jwtPayload decodes the token's middle segment. sub equals localId, and exp minus iat is
        // 3600 seconds, the span the expiry tests move the clock by.
        const QJsonObject payload = testing::jwtPayload(result.body.value("idToken").toString());
        QCOMPARE(payload.value("sub").toString(), result.body.value("localId").toString());
        QCOMPARE(payload.value("exp").toInteger() - payload.value("iat").toInteger(), 3600);

        const HttpResult renamed = cloud.postJson(
            "/v1/accounts:update", {{"idToken", result.body.value("idToken")}, {"displayName", "Ana B"}});
        QCOMPARE(renamed.body.value("displayName").toString(), "Ana B");
        const HttpResult cleared = cloud.postJson(
            "/v1/accounts:update", {{"idToken", result.body.value("idToken")}, {"displayName", QJsonValue::Null}});
        // isNull fails on a missing field, so this checks that the reply holds an explicit null
        // after the name is cleared.
        QVERIFY(cleared.body.value("displayName").isNull());
    }

    void failedSignInsLockTheAccountNotOthers() {
        server::AuthLimits limits;
        // With a limit of 3, three wrong passwords lock the account. The fourth attempt is refused
        // with 429 even with the right password and different case, so the lock follows the
        // normalized e-mail.
        limits.failedSignInsPerAccount = 3;
        CloudTestServer cloud(limits);
        cloud.signUp("ana@example.com");
        cloud.signUp("bea@example.com");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cloud.signIn("ana@example.com", "wrong11").errorMessage(), "INVALID_CREDENTIAL");

        const HttpResult locked = cloud.signIn("ANA@example.com");
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.errorMessage(), "TOO_MANY_REQUESTS");
        // A second account is not affected by the first one's lock.
        QCOMPARE(cloud.signIn("bea@example.com").status, 200);

        // Moving the clock by the default accountWindowSeconds lifts the lock, and the right
        // password works again.
        cloud.advanceClock(limits.accountWindowSeconds);
        QCOMPARE(cloud.signIn("ana@example.com").status, 200);
    }

    void oneAddressIsLimited() {
        server::AuthLimits limits;
        // All requests come from the same local client. Four sign-ups use up a budget of 4, so the
        // next request, a sign-in that never failed, is refused. Sign-ups and sign-ins draw on the
        // same budget.
        limits.attemptsPerAddress = 4;
        CloudTestServer cloud(limits);
        for (int i = 0; i < 4; ++i) QCOMPARE(cloud.signUp(QStringLiteral("u%1@example.com").arg(i)).status, 200);
        QCOMPARE(cloud.signIn("u0@example.com").errorMessage(), "TOO_MANY_REQUESTS");
        cloud.advanceClock(limits.addressWindowSeconds);
        QCOMPARE(cloud.signIn("u0@example.com").status, 200);
    }

    // The mail goes to the outbox, the log names no secret, the code works once, and the
    // reset ends every session of the account.
    void passwordResetThroughTheOutbox() {
        // log is declared before cloud, so it is destroyed after it. Lines the server writes while
        // shutting down still reach a live sink.
        LogCapture log;
        CloudTestServer cloud;
        const HttpResult before = cloud.signUp("ana@example.com", "secret1");
        QCOMPARE(cloud.postJson(kSendReset, {{"requestType", "PASSWORD_RESET"}, {"email", "ana@example.com"}}).status,
                 200);

        // Also checks that exactly one mail was written. The mail starts with a To header naming
        // the account.
        const QString mail = onlyOutboxMail(cloud.dataFolder());
        QVERIFY(mail.startsWith("To: ana@example.com\r\n"));
        const QString code = resetCodeIn(mail);
        QVERIFY(!code.isEmpty());
        QVERIFY(log.all().contains("password reset mail"));
        // The log records that a reset mail went out but must never contain the code itself.
        QVERIFY(!log.all().contains(code));

        // A weak new password is refused without using up the code: the next call with the same
        // code succeeds, and a third call finds the code spent.
        QCOMPARE(cloud.postJson(kReset, {{"oobCode", code}, {"newPassword", "12345"}}).errorMessage(), "WEAK_PASSWORD");
        QCOMPARE(cloud.postJson(kReset, {{"oobCode", code}, {"newPassword", "secret2"}}).status, 200);
        QCOMPARE(cloud.postJson(kReset, {{"oobCode", code}, {"newPassword", "secret3"}}).errorMessage(),
                 "INVALID_ACTION_CODE");

        QCOMPARE(cloud.signIn("ana@example.com", "secret1").errorMessage(), "INVALID_CREDENTIAL");
        QCOMPARE(cloud.signIn("ana@example.com", "secret2").status, 200);
        // The refresh token issued before the reset is refused, so a reset ends sessions that were
        // already open.
        const HttpResult oldRefresh = cloud.postJson(
            kToken, {{"grant_type", "refresh_token"}, {"refresh_token", before.body.value("refreshToken")}});
        QCOMPARE(oldRefresh.errorMessage(), "USER_TOKEN_EXPIRED");
    }

    void resetCodesExpire() {
        CloudTestServer cloud;
        cloud.signUp("ana@example.com");
        cloud.postJson(kSendReset, {{"requestType", "PASSWORD_RESET"}, {"email", "ana@example.com"}});
        // Advancing 3600 seconds on the test clock is enough to make the code invalid. The mail is
        // read afterwards; it is the same file either way.
        cloud.advanceClock(3600);
        const QString code = resetCodeIn(onlyOutboxMail(cloud.dataFolder()));
        QCOMPARE(cloud.postJson(kReset, {{"oobCode", code}, {"newPassword", "secret2"}}).errorMessage(),
                 "INVALID_ACTION_CODE");
    }

    // ID tokens: refresh gives a new one with the stored claims; an expired, altered or foreign
    // token is refused; a revoked or signed-out refresh token gives none.
    void idTokensExpireAndRefresh() {
        CloudTestServer cloud;
        const HttpResult session = cloud.signUp("ana@example.com");
        const QString refreshToken = session.body.value("refreshToken").toString();
        const auto lookup = [&](const QByteArray& token) {
            return cloud.postJson("/v1/accounts:lookup", {{"idToken", QString::fromUtf8(token)}});
        };
        QCOMPARE(lookup(tokenOf(session)).status, 200);

        // The token lives exactly 3600 seconds, so it is refused once now equals exp.
        cloud.advanceClock(3600);
        QCOMPARE(lookup(tokenOf(session)).errorMessage(), "UNAUTHENTICATED");

        const HttpResult refreshed =
            cloud.postJson(kToken, {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
        QCOMPARE(refreshed.status, 200);
        // Refresh replies use snake_case fields, unlike the camelCase of sign-up. The refresh
        // token comes back unchanged rather than replaced by a new one.
        QCOMPARE(refreshed.body.value("refresh_token").toString(), refreshToken);
        QCOMPARE(lookup(refreshed.body.value("id_token").toString().toUtf8()).status, 200);

        // Signing out revokes that refresh token, so the next refresh with it fails.
        cloud.postJson("/v1/accounts:signOut", {{"refreshToken", refreshToken}});
        QCOMPARE(
            cloud.postJson(kToken, {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}).errorMessage(),
            "USER_TOKEN_EXPIRED");

        const HttpResult second = cloud.signIn("ana@example.com");
        // A fresh sign-in gives a new refresh token, and revoking by uid cancels it as well.
        cloud.server().revokeRefreshTokens(second.body.value("localId").toString().toStdString());
        QCOMPARE(cloud
                     .postJson(kToken,
                               {{"grant_type", "refresh_token"}, {"refresh_token", second.body.value("refreshToken")}})
                     .errorMessage(),
                 "USER_TOKEN_EXPIRED");
    }

    void alteredOrForeignTokensAreRefused() {
        CloudTestServer cloud;
        // The second server signs with its own key, so its token for the same e-mail is foreign to
        // cloud.
        CloudTestServer other;
        const QByteArray token = tokenOf(cloud.signUp("ana@example.com"));
        const QByteArray foreign = tokenOf(other.signUp("ana@example.com"));

        // The same header and signature over a payload that claims the role "staff".
        QList<QByteArray> parts = token.split('.');
        QJsonObject payload = testing::jwtPayload(QString::fromUtf8(token));
        payload["role"] = "staff";
        // Re-encodes the changed payload as compact JSON in unpadded base64url, the JWT segment
        // form. The header and signature are kept, so only signature checking can catch the
        // change.
        parts[1] = QJsonDocument(payload)
                       .toJson(QJsonDocument::Compact)
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const QByteArray altered = parts.join('.');

        // A three-part token of junk and a value with no dots at all must fail the same way as the
        // forged and foreign tokens.
        for (const QByteArray& bad : {altered, foreign, QByteArray("a.b.c"), QByteArray("garbage")}) {
            QCOMPARE(cloud.postJson("/v1/accounts:lookup", {{"idToken", QString::fromUtf8(bad)}}).errorMessage(),
                     "UNAUTHENTICATED");
        }
    }

    void disablingEndsRefreshAndRequests() {
        CloudTestServer cloud;
        const HttpResult session = cloud.signUp("ana@example.com");
        // Disabling also affects tokens already issued: lookup with the old ID token fails, and so
        // does refreshing the old refresh token.
        cloud.server().setDisabled(session.body.value("localId").toString().toStdString(), true);
        QCOMPARE(cloud.postJson("/v1/accounts:lookup", {{"idToken", session.body.value("idToken")}}).errorMessage(),
                 "UNAUTHENTICATED");
        QCOMPARE(cloud
                     .postJson(kToken,
                               {{"grant_type", "refresh_token"}, {"refresh_token", session.body.value("refreshToken")}})
                     .errorMessage(),
                 "USER_TOKEN_EXPIRED");
    }

    // Setting claims raises "claimsVersion" in the user document in the same step; the next
    // refresh carries them.
    void claimsReachTheTokenAfterARefresh() {
        CloudTestServer cloud;
        const HttpResult session = cloud.signUp("ana@example.com");
        const std::string uid = session.body.value("localId").toString().toStdString();
        QVERIFY(!testing::jwtPayload(session.body.value("idToken").toString()).contains("role"));

        // Each setCustomClaims call raises claimsVersion by one, 0 to 1 to 2. The token already
        // issued is not touched.
        cloud.server().setCustomClaims(uid, {{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "admin"}});
        QCOMPARE(cloud.server().userDocument(uid).value("claimsVersion", 0), 1);
        cloud.server().setCustomClaims(uid, {{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "asesor"}});
        QCOMPARE(cloud.server().userDocument(uid).value("claimsVersion", 0), 2);

        // The refresh carries the latest set, so staffRole is the second value, and sub stays the
        // uid.
        const HttpResult refreshed = cloud.postJson(
            kToken, {{"grant_type", "refresh_token"}, {"refresh_token", session.body.value("refreshToken")}});
        const QJsonObject payload = testing::jwtPayload(refreshed.body.value("id_token").toString());
        QCOMPARE(payload.value("role").toString(), "staff");
        QCOMPARE(payload.value("dealershipId").toString(), "d1");
        QCOMPARE(payload.value("staffRole").toString(), "asesor");
        QCOMPARE(payload.value("sub").toString(), QString::fromStdString(uid));

        // A claim may not replace what the token itself says; nothing changes then.
        QVERIFY_THROWS_EXCEPTION(server::AuthFailure, cloud.server().setCustomClaims(uid, {{"sub", "someone-else"}}));
        QVERIFY_THROWS_EXCEPTION(server::AuthFailure,
                                 cloud.server().setCustomClaims("no-such-user", {{"role", "owner"}}));
        QCOMPARE(cloud.server().userDocument(uid).value("claimsVersion", 0), 2);
        QVERIFY(cloud.server().userDocument("no-such-user").empty());
    }

    // When the user document cannot announce the claims, the claims do not change either.
    void claimsStayWhenTheUserDocumentFails() {
        struct FailingRecords final : server::UserRecords {
            // Every attempt to raise the version throws, and userDocument returns an empty object.
            std::int64_t raiseClaimsVersion(const std::string&, const nlohmann::json&) override {
                throw std::runtime_error("the store is unavailable");
            }
            nlohmann::json userDocument(const std::string&) override { return nlohmann::json::object(); }
        };
        CloudTestServer cloud;
        const HttpResult session = cloud.signUp("ana@example.com");
        // restart takes a callback that installs the failing records on the server. The session
        // from before still refreshes below.
        cloud.restart([](server::CloudServer& server) { server.useUserRecords(std::make_shared<FailingRecords>()); });

        const std::string uid = session.body.value("localId").toString().toStdString();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, cloud.server().setCustomClaims(uid, {{"role", "staff"}}));
        const HttpResult refreshed = cloud.postJson(
            kToken, {{"grant_type", "refresh_token"}, {"refresh_token", session.body.value("refreshToken")}});
        QCOMPARE(refreshed.status, 200);
        // The error from the store reaches the caller, and the refreshed token has no role, so a
        // failed version raise leaves the claims unapplied.
        QVERIFY(!testing::jwtPayload(refreshed.body.value("id_token").toString()).contains("role"));
    }

    // The key is made once, private to the owner, and kept: tokens survive a restart.
    void theSigningKeyIsPrivateAndKept() {
        CloudTestServer cloud;
        const HttpResult session = cloud.signUp("ana@example.com");
        const QFileInfo key(cloud.dataFolder() + "/signing-key.ed25519");
        QVERIFY(key.exists());
        // The mask keeps only group and other read and write bits, so the comparison requires none
        // of them to be set.
        QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // The key file outlives the restart, so the ID token issued before it still passes lookup
        // and the account still signs in.
        cloud.restart();
        QCOMPARE(cloud.postJson("/v1/accounts:lookup", {{"idToken", session.body.value("idToken")}}).status, 200);
        QCOMPARE(cloud.signIn("ana@example.com").status, 200);
    }

    void tlsIsRequiredOffLoopback() {
        // No CloudTestServer here, so the folder comes from the isolated data home.
        QDir data(folders_.dataHome() + "/tls");
        server::ServerConfig config;
        config.dataFolder = data.path().toStdString();
        config.listenHost = "0.0.0.0";
        server::CloudServer server(config);
        // Listening on all interfaces with no TLS settings must make start() throw.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, server.start());
        // Any 127.x address and ::1 count as loopback; a private LAN address does not.
        QVERIFY(server::isLoopbackHost("127.0.0.5"));
        QVERIFY(server::isLoopbackHost("::1"));
        QVERIFY(!server::isLoopbackHost("192.168.1.10"));
    }

    // A declared length over the limit is answered at once: the body is never sent.
    void anOversizedBodyIsRefusedBeforeItIsRead() {
        CloudTestServer cloud;
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", cloud.server().port());
        QVERIFY(socket.waitForConnected(5000));
        // Declares a body of 104857600 bytes but sends only one. The server has to answer from the
        // headers alone, with 413.
        socket.write(
            "POST /v1/accounts:signUp HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 104857600\r\n\r\n{");
        QByteArray reply;
        // Reads until the header end and the close of a nested JSON object arrive. It stops if no
        // data comes for 10 seconds, so a silent server fails the check below instead of hanging.
        while (!reply.contains("\r\n\r\n") || !reply.contains("}}")) {
            if (!socket.waitForReadyRead(10000)) break;
            reply += socket.readAll();
        }
        // QVERIFY2 prints the reply received if the check fails.
        QVERIFY2(reply.startsWith("HTTP/1.1 413"), reply.constData());
        QVERIFY(reply.contains("\"INVALID_ARGUMENT\""));
        // The server is unharmed.
        QCOMPARE(cloud.signUp("ana@example.com").status, 200);
    }

    void badRequestsNeverStopTheServer() {
        CloudTestServer cloud;
        // Three requests, each on its own connection: a request line that isn't HTTP, a header
        // line with no colon, and a 20000-byte line before the blank line.
        for (const QByteArray& garbage :
             {QByteArray("NOT HTTP AT ALL\r\n\r\n"), QByteArray("GET / HTTP/1.1\r\nHost\r\n\r\n"),
              QByteArray(20000, 'x') + "\r\n\r\n"}) {
            QTcpSocket socket;
            socket.connectToHost("127.0.0.1", cloud.server().port());
            QVERIFY(socket.waitForConnected(5000));
            socket.write(garbage);
            socket.waitForReadyRead(5000);
            // Each must get a 4xx status line rather than a dropped connection.
            QVERIFY(socket.readAll().startsWith("HTTP/1.1 4"));
        }
        // An unknown route under /v1 is answered with 404 and the error status NOT_FOUND, and a
        // normal sign-up still succeeds afterwards.
        const HttpResult unknown = cloud.post("/v1/nothing/here", "{}");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.errorStatus(), "NOT_FOUND");
        QCOMPARE(cloud.signUp("ana@example.com").status, 200);
    }
};

// QTEST_MAIN creates a main that runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(CloudAuthServerTest)
#include "cloud_auth_server_test.moc"
