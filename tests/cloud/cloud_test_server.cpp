/*
 * Runs a cloud server for tests and drives it with blocking HTTP calls. The constructor builds a
 * configuration from the stored limits, a shared clock counter and a shared list of missing-index
 * messages. It installs either the app backend or only the user rules, lets `prepare` add to the
 * server, then starts it; restart() repeats those steps on the same data folder. Document reads
 * and server writes run on the server's I/O thread. The destructor stops the server and turns any
 * recorded missing index into a failure.
 */
#include "cloud/cloud_test_server.h"

#include "backend/user_rules.h"
#include "backend/velmorant_backend.h"
#include "documents/store_service.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace velmorant::testing {
namespace {

// Long enough for a busy two-core machine; a request that takes longer is stuck.
constexpr int kAnswerDeadlineMs = 60'000;

}  // namespace

QString HttpResult::errorMessage() const { return body.value("error").toObject().value("message").toString(); }

QString HttpResult::errorStatus() const { return body.value("error").toObject().value("status").toString(); }

CloudTestServer::CloudTestServer(server::AuthLimits limits, const QString& dataFolder, bool withAppBackend,
                                 std::function<void(server::CloudServer&)> prepare,
                                 std::function<void(server::ServerConfig&)> adjust)
    : limits_(limits),
      withAppBackend_(withAppBackend),
      adjust_(std::move(adjust)),
      dataFolder_(dataFolder.isEmpty() ? folder_.filePath("cloud") : dataFolder) {
    server_ = std::make_unique<server::CloudServer>(config());
    install(*server_);
    if (prepare) prepare(*server_);
    server_->start();
}

CloudTestServer::~CloudTestServer() {
    // The server is stopped before the list is read, so the report covers every query it ran.
    server_->stop();
    const std::vector<std::string> missing = missingIndexes();
    if (missing.empty()) return;
    std::string message;
    for (const auto& line : missing) message += line + "\n";
    // Inside a test function, qFail marks that test failed; with no current test function there is
    // no test to fail, so the whole program stops with the list.
    if (QTest::currentTestFunction()) {
        QTest::qFail(message.c_str(), __FILE__, __LINE__);
    } else {
        qFatal("%s", message.c_str());
    }
}

std::vector<std::string> CloudTestServer::missingIndexes() const {
    // The same mutex guards the onMissingIndex callback, which may push from a server thread; the
    // caller gets a copy taken under the lock.
    const std::lock_guard lock(missing_->mutex);
    return missing_->messages;
}

server::ServerConfig CloudTestServer::config() const {
    server::ServerConfig config;
    config.dataFolder = dataFolder_.toStdString();
    config.passwordCost = server::PasswordCost::minimal();
    config.limits = limits_;
    // The clock captures the shared counter rather than `this`, so every server built from a
    // config, including those made by restart(), reads the value advanceClock() moves.
    config.clock = [now = nowShared_] { return now->load(); };
    // A test's few uploads need no floor of free space; the tests of the floor set their own.
    config.minFreeDiskBytes = 0;
    // Captures the shared list for the same reason; every start appends to one list, and the
    // destructor checks it.
    config.onMissingIndex = [missing = missing_](const std::string& message) {
        const std::lock_guard lock(missing->mutex);
        missing->messages.push_back(message);
    };
    // `adjust` runs last so it can override any default above, for example TestDisk::configure
    // raising minFreeDiskBytes from 0 to its floor.
    if (adjust_) adjust_(config);
    return config;
}

void CloudTestServer::install(server::CloudServer& server) const {
    if (withAppBackend_)
        server::installVelmorantBackend(server);
    else
        server.accessRules().add(server::userRules());  // the client tests write their own user document
}

void CloudTestServer::restart(std::function<void(server::CloudServer&)> prepare) {
    server_->stop();
    server::ServerConfig again = config();
    // std::exchange takes the port saved by stop() and resets it to 0, so only the first restart
    // after stop() reuses the old port; a later restart without stop() gets port 0 again, as a
    // first start does.
    again.port = std::exchange(stoppedPort_, 0);
    server_ = std::make_unique<server::CloudServer>(again);
    install(*server_);
    if (prepare) prepare(*server_);
    server_->start();
}

void CloudTestServer::stop() {
    // The port is saved for restart(), which reuses it so clients can reach the service at the
    // same address again.
    stoppedPort_ = server_->port();
    server_->stop();
}

QString CloudTestServer::baseUrl() const { return QString::fromStdString(server_->baseUrl()); }

HttpResult CloudTestServer::post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                                 const QByteArray& bearer) {
    return send("POST", path, body, contentType, bearer);
}

std::optional<store::Document> CloudTestServer::stored(const QString& path) {
    // onIoThread returns the lambda's result, so the lambda has run before this returns and
    // capturing `path` by reference is fine.
    return server_->onIoThread(
        [&] { return server_->documents().store().get(store::ResourcePath::parse(path.toStdString())); });
}

std::vector<store::Document> CloudTestServer::storedIn(const QString& collection) {
    return server_->onIoThread([&] {
        store::Query query;
        query.collection = store::ResourcePath::parse(collection.toStdString());
        return server_->documents().store().runQuery(query);
    });
}

void CloudTestServer::commitAsServer(std::vector<store::Write> writes) {
    // `writes` is moved into the commit, so the vector passed in is left moved-from.
    server_->onIoThread([&] { return server_->documents().commitAsServer({std::move(writes), {}}); });
}

bool CloudTestServer::dutiesDone() { return server_->dutiesIdle(); }

HttpResult CloudTestServer::get(const QString& path, const QByteArray& bearer) {
    return send("GET", path, {}, {}, bearer);
}

HttpResult CloudTestServer::send(const QByteArray& verb, const QString& path, const QByteArray& body,
                                 const QByteArray& contentType, const QByteArray& bearer) {
    QNetworkAccessManager network;
    // StrictMode makes a malformed path give an invalid URL instead of being silently corrected.
    QNetworkRequest request(QUrl(baseUrl() + path, QUrl::StrictMode));
    if (!contentType.isEmpty()) request.setRawHeader("Content-Type", contentType);
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kAnswerDeadlineMs);
    // A reply that is already finished would never emit `finished` again, so the loop only runs
    // for an unfinished one.
    if (!reply->isFinished()) loop.exec();
    // Still unfinished after the loop means the deadline timer ended it.
    if (!reply->isFinished())
        qFatal("CloudTestServer: no answer to %s %s after %d ms", verb.constData(), qUtf8Printable(path),
               kAnswerDeadlineMs);
    HttpResult result;
    // An invalid attribute (no HTTP answer, such as a refused connection) gives a status of 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.retryAfter = reply->rawHeader("Retry-After");
    // A body that is not a JSON object gives an empty object; `raw` keeps the bytes either way.
    result.body = QJsonDocument::fromJson(result.raw).object();
    reply->deleteLater();
    return result;
}

HttpResult CloudTestServer::postJson(const QString& path, const QJsonObject& body, const QByteArray& bearer) {
    return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", bearer);
}

HttpResult CloudTestServer::signUp(const QString& email, const QString& password) {
    return postJson("/v1/accounts:signUp", {{"email", email}, {"password", password}});
}

HttpResult CloudTestServer::signIn(const QString& email, const QString& password) {
    return postJson("/v1/accounts:signInWithPassword", {{"email", email}, {"password", password}});
}

bool writeTestCertificate(const QString& certificatePath, const QString& keyPath) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-subj", "/CN=127.0.0.1", "-days", "1", "-keyout", keyPath, "-out", certificatePath});
    // True only when openssl finishes within 30 s, exits normally and returns code 0; if it cannot
    // start, waitForFinished returns false.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QJsonObject jwtPayload(const QString& token) {
    const QStringList parts = token.split('.');
    // A JWT has three dot-separated parts, so any other count gives an empty object.
    if (parts.size() != 3) return {};
    // The middle part is base64url without padding; the signature is never checked.
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding |
                                                                                   QByteArray::OmitTrailingEquals))
        .object();
}

}  // namespace velmorant::testing
