/*
 * Drives the velmorant-cloud program end to end. Some cases start it as a child process and talk
 * to it over HTTP; others build a server::CloudServer in process or call parseCommandLine
 * directly. runToEnd runs a short invocation and collects its exit code and both output streams.
 * RunningProgram keeps one child alive on a data folder and learns its base URL from the first
 * line it prints. postJson issues a request and finished blocks until it ends, then parses the
 * JSON body. The crash cases reuse one data folder across kills, so a restarted program reads
 * whatever the killed one left on disk.
 */
#include "program/command_line.h"
#include "support/test_support.h"
#include "util/sqlite.h"

#include <velmorant/store/document_store.h>
#include <velmorant/store/sqlite_engine.h>
#include <velmorant/store/duties.h>

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <chrono>
#include <csignal>
#include <set>

using namespace velmorant;

namespace {

// Outcome of runToEnd: the exit code and the standard output and error, decoded as UTF-8.
struct Finished {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Waits at most 30 seconds for the program to exit. Both streams are read only after that wait, so
// they hold everything the run wrote until then.
Finished runToEnd(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(VELMORANT_CLOUD_PROGRAM), arguments);
    program.waitForFinished(30000);
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// velmorant-cloud run as a child on a data folder, answering on the address it prints.
class RunningProgram {
public:
    // Asks for port 0 on loopback so the system picks a free port, which the program's first
    // output line then names. If that line does not match, baseUrl_ stays empty, and callers check
    // for that to detect a failed start.
    explicit RunningProgram(const QString& dataFolder) {
        process_.start(QStringLiteral(VELMORANT_CLOUD_PROGRAM), {"--data", dataFolder, "--listen", "127.0.0.1:0"});
        // canReadLine needs a complete line. waitForReadyRead returns false on timeout or exit,
        // which ends the loop even without one.
        while (!process_.canReadLine() && process_.waitForReadyRead(30000)) {}
        const auto match = QRegularExpression(R"(listening on (http://127\.0\.0\.1:\d+))")
                               .match(QString::fromUtf8(process_.readLine()));
        if (match.hasMatch()) baseUrl_ = match.captured(1);
    }
    // No child outlives the object. kill returns at once for a process that is already stopped, so
    // an explicit kill before destruction is harmless.
    ~RunningProgram() { kill(); }
    const QString& baseUrl() const { return baseUrl_; }
    // Serves as the context object for a timer, so the timer's callback is dropped if this object
    // is destroyed first.
    QObject* context() { return &process_; }
    // SIGKILL gives the program no chance to flush or shut down, so this acts as a crash. Waiting
    // afterwards reaps the process before a new one opens the same folder.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
    QString baseUrl_;
};

// A JSON POST; the reply is the caller's to wait for and delete.
QNetworkReply* postJson(QNetworkAccessManager& network, const QString& url, const QJsonObject& body,
                        const QByteArray& bearer = {}) {
    // The Authorization header is added only when a token is given, so sign-up goes without one.
    // The 30-second transfer timeout ends a stalled request with an error instead of leaving
    // finished blocked forever.
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    request.setTransferTimeout(30000);
    return network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A local event loop runs only if the reply has not already finished, since a finished signal
// already emitted would never wake it. A reply with no HTTP response gives status 0, and a body
// that is not a JSON object yields an empty object. deleteLater frees the reply once control
// returns to an event loop.
QJsonObject finished(QNetworkReply* reply, int* status = nullptr) {
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return body;
}

// Commit `n`: adds the entry "t<n>" to the user's fcmTokens, applied once per writeId "w<n>".
QJsonObject tokenCommit(const QString& uid, int n) {
    // For n = 7 this sets users/<uid> field fcmTokens.t7 to true with writeId w7. The updateMask
    // limits the write to that one map entry, so successive commits add entries rather than
    // replace the map.
    const QString token = QStringLiteral("t%1").arg(n);
    return {
        {"writeId", QStringLiteral("w%1").arg(n)},
        {"writes",
         QJsonArray{QJsonObject{
             {"update",
              QJsonObject{
                  {"name", "users/" + uid},
                  {"fields",
                   QJsonObject{{"fcmTokens",
                                QJsonObject{{"mapValue",
                                             QJsonObject{{"fields", QJsonObject{{token, QJsonObject{{"booleanValue",
                                                                                                     true}}}}}}}}}}}}},
             {"updateMask", QJsonObject{{"fieldPaths", QJsonArray{"fcmTokens." + token}}}}}}}};
}

}  // namespace

// Each private slot is one Qt Test case, and each *_data slot supplies rows for the case of the
// same name.
class CloudProgramTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Started as the README says: it tells where it listens, serves, and stops cleanly on SIGTERM.
    void servesUntilTerminated() {
        QTemporaryDir data;
        QProcess program;
        program.start(QStringLiteral(VELMORANT_CLOUD_PROGRAM),
                      {"--data", data.filePath("cloud"), "--listen", "127.0.0.1:0", "--project", "taller"});
        while (!program.canReadLine() && program.waitForReadyRead(30000)) {}
        const QString line = QString::fromUtf8(program.readLine());
        const auto match = QRegularExpression(R"(listening on (http://127\.0\.0\.1:\d+))").match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // By the time the listening line has been read, the signing key file already exists in the
        // data folder.
        QVERIFY(QFile::exists(data.filePath("cloud/signing-key.ed25519")));

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        // Unlike RunningProgram's SIGKILL, SIGTERM must lead to a normal exit with code 0 and a
        // "stopping" message on standard output.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains("stopping"));
    }

    // Exit codes tell the outcomes apart: 1 when the program refuses to run a configuration (plain
    // HTTP on a non-loopback address), 2 for an unknown argument, and 0 for --help, which prints
    // usage to standard output.
    void refusesWhatItCannotServe() {
        QTemporaryDir data;
        const Finished plainOffLoopback = runToEnd({"--data", data.filePath("a"), "--listen", "0.0.0.0:0"});
        QCOMPARE(plainOffLoopback.exitCode, 1);
        QVERIFY(plainOffLoopback.errors.contains("TLS is required"));

        const Finished badArgument = runToEnd({"--port", "1"});
        QCOMPARE(badArgument.exitCode, 2);
        QVERIFY(badArgument.errors.contains("unknown argument --port"));

        const Finished help = runToEnd({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.output.contains("--tls-cert"));
        QVERIFY(help.output.contains("--retry-set-aside"));
        // The help text must also name the collection where failed duties are kept.
        QVERIFY(help.output.contains("serverDuties/triggers/failed"));
    }

    // With a certificate and key the service speaks only TLS.
    void servesOverTls() {
        // Makes a throwaway self-signed certificate with the openssl command, so the case needs
        // openssl on PATH. -nodes leaves the key unencrypted, so the server can load it without a
        // passphrase.
        QTemporaryDir data;
        const QString cert = data.filePath("cert.pem");
        const QString key = data.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-subj", "/CN=127.0.0.1", "-days", "1", "-keyout", key, "-out", cert});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);

        server::ServerConfig config;
        config.dataFolder = data.filePath("cloud").toStdString();
        config.tlsCertificate = cert.toStdString();
        config.tlsKey = key.toStdString();
        config.passwordCost = server::PasswordCost::minimal();
        // Built in process rather than as a child, so the base URL is read directly from the
        // object.
        server::CloudServer cloud(config);
        cloud.start();
        QVERIFY(QString::fromStdString(cloud.baseUrl()).startsWith("https://127.0.0.1:"));

        // Returns the HTTP status of one sign-up against base. The self-signed certificate is
        // accepted by ignoring SSL errors on that reply. A request that gets no HTTP answer yields
        // 0.
        const auto signUp = [&](const QString& base) {
            QNetworkAccessManager network;
            QNetworkRequest request(QUrl(base + "/v1/accounts:signUp"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setTransferTimeout(10000);
            QNetworkReply* reply = network.post(request, R"({"email":"ana@example.com","password":"secret1"})");
            QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            delete reply;
            return status;
        };
        QCOMPARE(signUp(QString::fromStdString(cloud.baseUrl())), 200);
        // The same port addressed as plain HTTP gets no HTTP response at all, hence status 0.
        QCOMPARE(signUp(QString::fromStdString(cloud.baseUrl()).replace("https:", "http:")), 0);
        cloud.stop();
    }

    // Killed at random moments and started again on its folder, the service keeps every commit it
    // acknowledged; one sent again with its writeId (its answer lost to the kill, or already had)
    // is recognised and not applied twice.
    void acknowledgedCommitsSurviveSigkill() {
        // Makes 1000 commits with 10 kills at distinct random indices. The seed is drawn fresh on
        // each run and printed in every failure message, so a failing run can be repeated.
        constexpr int kCommits = 1000;
        constexpr int kKills = 10;
        QTemporaryDir data;
        const QString folder = data.filePath("cloud");
        auto program = std::make_unique<RunningProgram>(folder);
        QVERIFY(!program->baseUrl().isEmpty());
        QNetworkAccessManager network;
        // The same id token is used after every restart, so tokens must stay accepted by a
        // restarted program on the same folder.
        const QJsonObject account = finished(postJson(network, program->baseUrl() + "/v1/accounts:signUp",
                                                      {{"email", "ana@example.com"}, {"password", "secret1"}}));
        const QString uid = account.value("localId").toString();
        const QByteArray token = account.value("idToken").toString().toUtf8();
        QVERIFY(!uid.isEmpty());

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // Drawing into a set discards duplicates, so the loop runs until 10 distinct indices in
        // [0, 1000) are chosen.
        std::set<int> killAt;
        while (int(killAt.size()) < kKills) killAt.insert(int(random.bounded(kCommits)));
        // program->baseUrl() is read at call time, so after a restart commits go to the new port.
        const auto commit = [&](int n) {
            return postJson(network, program->baseUrl() + "/v1/store:commit", tokenCommit(uid, n), token);
        };

        std::set<int> acknowledged;
        std::vector<int> resent;
        for (int n = 0; n < kCommits; ++n) {
            QNetworkReply* reply = commit(n);
            int status = 0;
            if (killAt.contains(n)) {
                // Killed while this commit is on its way, being applied or being answered.
                RunningProgram* running = program.get();
                // The kill fires after 0, 1 or 2 ms, so it can land before, during or after the
                // server handles the request. The context argument drops the timer if the
                // RunningProgram is destroyed first.
                QTimer::singleShot(int(random.bounded(3)), running->context(), [running] { running->kill(); });
                // The status is 200 only if the answer got through before the kill. Otherwise it
                // is 0 and the commit's fate is unknown.
                finished(reply, &status);
                // finished can return before the timer fires, so the child is killed here in any
                // case. The replacement must not share the folder with a live process.
                program->kill();
                if (status == 200) acknowledged.insert(n);
                // The new object is constructed before the old one is destroyed. That is harmless
                // only because the old child is already dead.
                program = std::make_unique<RunningProgram>(folder);
                QVERIFY2(!program->baseUrl().isEmpty(), qPrintable(QStringLiteral("no restart (seed %1)").arg(seed)));
                // The client cannot know whether it was applied: it sends it again, as the app's queue does.
                reply = commit(n);
                resent.push_back(n);
            }
            // Whether or not the first try got through, the answer that counts for commit n must
            // be 200.
            finished(reply, &status);
            QVERIFY2(status == 200,
                     qPrintable(QStringLiteral("commit %1 answered %2 (seed %3)").arg(n).arg(status).arg(seed)));
            acknowledged.insert(n);
        }

        int status = 0;
        const QJsonObject user = finished(
            postJson(network, program->baseUrl() + "/v1/store:get", {{"name", "users/" + uid}}, token), &status);
        QCOMPARE(status, 200);
        // Chained operator[] on QJsonValue gives undefined for any missing step, so a missing
        // document shows up as zero tokens rather than a crash.
        const QJsonObject tokens = user["document"]["fields"]["fcmTokens"]["mapValue"]["fields"].toObject();
        // Exactly 1000 entries means no acknowledged or resent commit was lost. Applying one twice
        // would rewrite the same key, which is why the writeResults check below is needed.
        QCOMPARE(tokens.size(), kCommits);
        for (int n : acknowledged)
            QVERIFY2(tokens.contains(QStringLiteral("t%1").arg(n)), qPrintable(QString::number(n)));

        // Sent again, an applied commit writes nothing: its writeId is known across every restart.
        for (int n = 0; n < kCommits; n += 97) resent.push_back(n);
        // resent now holds the commits resent after a kill plus every 97th one (0, 97, …, 970,
        // eleven in all).
        for (int n : resent) {
            const QJsonObject again = finished(commit(n), &status);
            QCOMPARE(status, 200);
            // An already-applied writeId is answered 200 with an empty writeResults array, which
            // is how "not applied twice" is observed.
            QVERIFY2(again.value("writeResults").toArray().isEmpty(),
                     qPrintable(QStringLiteral("commit %1 applied twice").arg(n)));
        }
    }

    // Killed while duty entries wait for their retry, the service runs each of them once after it
    // starts again: the running sums of an order's payments are neither short nor doubled. The
    // entries are written as a data folder of any earlier version holds them.
    void dutiesWaitingForARetrySurviveSigkill() {
        using namespace velmorant::store;
        // The store file is written directly with DocumentStore before the program ever runs, so
        // the program finds these entries at start-up.
        QTemporaryDir data;
        const QString folder = data.filePath("cloud");
        const std::string storeFile = folder.toStdString() + "/velmorant-store.sqlite3";
        QVERIFY(QDir().mkpath(folder));
        // Current time in microseconds since the epoch. The waiting entry's notBefore is set 1.5
        // seconds after it.
        const Timestamp now{
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()};
        {
            // What a killed service left: one payment's entry waiting for its retry, the order's
            // next payment behind it, and another order's payment.
            DocumentStore store(std::make_unique<SqliteEngine>(storeFile));
            // Orders start with no paidTotal, so any paidTotal read later was written by the
            // duties.
            const auto order = [](const char* id, std::int64_t number) {
                return Write::set(
                    ResourcePath::parse(std::string("serviceOrders/") + id),
                    {{"dealershipId", Value{"d1"}}, {"status", Value{"abierta"}}, {"number", Value{number}}});
            };
            // Returns the payment's write together with a duty entry for its creation. The entry
            // has no before image and an after image holding the amount and both times.
            const auto payment = [&](const char* order, const char* id, std::int64_t amount) {
                const std::string path = std::string("serviceOrders/") + order + "/payments/" + id;
                Map entry{{"trigger", Value{"serviceOrderPaidTotal"}},
                          {"event", Value{"create"}},
                          {"path", Value{path}},
                          {"before", Value{}},
                          {"after", Value{Map{{"fields", Value{Map{{"amount", Value{amount}}}}},
                                              {"createTime", Value{now}},
                                              {"updateTime", Value{now}}}}},
                          {"commitTime", Value{now}}};
                return std::pair{Write::set(ResourcePath::parse(path), {{"amount", Value{amount}}}), entry};
            };
            auto [p1, e1] = payment("o1", "p1", 100);
            auto [p2, e2] = payment("o1", "p2", 50);
            auto [p3, e3] = payment("o2", "p3", 30);
            // e1 is made to look tried once and failed, deferred until now plus 1.5 seconds, and
            // given key serviceOrders/o1, the order e2 also belongs to.
            e1["attempts"] = Value{1};
            e1["notBefore"] = Value{Timestamp{now.micros + 1'500'000}};
            e1["key"] = Value{"serviceOrders/o1"};
            e1["lastError"] = Value{"busy"};
            // Orders, payments and all three entries go in one commit. The store is closed at the
            // end of the block, before the program opens the file.
            store.commit(
                {{order("o1", 1), order("o2", 2), p1, p2, p3,
                  // The collections by the names data folders hold them under, not the
                  // constants: a rename would leave existing entries behind.
                  Write::set(ResourcePath::parse("serverDuties/triggers/waiting/00000000000000000001-00000-000"), e1),
                  Write::set(ResourcePath::parse("serverDuties/triggers/pending/00000000000000000002-00000-000"), e2),
                  Write::set(ResourcePath::parse("serverDuties/triggers/pending/00000000000000000003-00000-000"), e3)},
                 {}});
        }

        // The first start is killed at once, well before notBefore, so the waiting entry must
        // survive a kill while still waiting. The second start is left to run the duties.
        auto program = std::make_unique<RunningProgram>(folder);
        QVERIFY(!program->baseUrl().isEmpty());
        program->kill();  // well before the retry is due
        program = std::make_unique<RunningProgram>(folder);
        QVERIFY(!program->baseUrl().isEmpty());
        // Counts the documents still in the pending or waiting collections by reading the SQLite
        // file directly while the program runs.
        const auto entriesLeft = [&] {
            server::SqliteDatabase db(storeFile);
            auto count = db.prepare("SELECT count(*) FROM documents WHERE parent IN (?, ?)");
            count.bind(1, std::string("serverDuties/triggers/pending"))
                .bind(2, std::string("serverDuties/triggers/waiting"));
            count.step();
            return count.integer(0);
        };
        // Polls for up to 30 seconds, which covers the 1.5-second retry delay.
        QTRY_COMPARE_WITH_TIMEOUT(entriesLeft(), std::int64_t{0}, 30000);
        // The program is stopped before the store is opened in process, so the two never use the
        // file at once.
        program.reset();

        DocumentStore store(std::make_unique<SqliteEngine>(storeFile));
        const auto paid = [&](const char* id) {
            return store.get(ResourcePath::parse(std::string("serviceOrders/") + id))
                ->fields.at("paidTotal")
                .asInteger();
        };
        // o1 must total 100 + 50 = 150 and o2 must total 30. A lost entry would give 50 or 100; a
        // doubled one would give 250 or 200.
        QCOMPARE(paid("o1"), std::int64_t{150});
        QCOMPARE(paid("o2"), std::int64_t{30});
        // No entry may have ended up in the failed collection.
        QVERIFY(store.runQuery(Query{Duties::failedCollection(), {}, {}, {}}).empty());
    }

    // Rows for commandLine. On rows with an error, host and port go unused, because that case
    // returns after comparing the error.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("defaults") << QStringList{} << "127.0.0.1" << 8080 << "";
        QTest::newRow("host and port") << QStringList{"--listen", "10.0.0.5:8443"} << "10.0.0.5" << 8443 << "";
        // The brackets around an IPv6 host are removed in the stored host.
        QTest::newRow("IPv6") << QStringList{"--listen", "[::1]:9000"} << "::1" << 9000 << "";
        QTest::newRow("no port") << QStringList{"--listen", "10.0.0.5"} << "" << 0
                                 << "--listen takes HOST:PORT, not 10.0.0.5";
        // 70000 is above 65535, the largest TCP port, and gets the same message as a missing port.
        QTest::newRow("port too large") << QStringList{"--listen", "h:70000"} << "" << 0
                                        << "--listen takes HOST:PORT, not h:70000";
        QTest::newRow("missing value") << QStringList{"--data"} << "" << 0 << "--data needs a value";
        QTest::newRow("bound not a number") << QStringList{"--uploads-per-day", "many"} << "" << 0
                                            << "--uploads-per-day takes a positive whole number, not many";
        // Zero is refused like a non-number: bounds must be positive.
        QTest::newRow("bound of zero") << QStringList{"--listen-targets", "0"} << "" << 0
                                       << "--listen-targets takes a positive whole number, not 0";
    }

    // Origins and bounds reach the configuration in the units --help names; --help shows each default.
    void boundsAndOriginsOnTheCommandLine() {
        // Repeated --public-origin values accumulate in order. Sizes given in KiB or MiB are
        // stored in bytes: 512 << 10 = 524288, 64 << 20 = 67108864, 2048 << 20 = 2147483648, which
        // is too large for a 32-bit int.
        const server::CommandLine line =
            server::parseCommandLine({"--public-origin", "https://cloud.taller.example", "--public-origin",
                                      "https://10.0.0.5:8443", "--listen-targets", "100", "--listen-socket-kib", "512",
                                      "--upload-mib-per-day", "64", "--min-free-disk-mib", "2048"});
        QCOMPARE(QString::fromStdString(line.error), QString());
        QCOMPARE(line.config.publicOrigins,
                 (std::vector<std::string>{"https://cloud.taller.example", "https://10.0.0.5:8443"}));
        QCOMPARE(line.config.maxListenTargetsPerSocket, std::size_t(100));
        QCOMPARE(line.config.maxListenQueryBytesPerSocket, std::size_t(512) << 10);
        QCOMPARE(line.config.uploadBytesPerAccountPerDay, std::int64_t(64) << 20);
        QCOMPARE(line.config.minFreeDiskBytes, std::int64_t(2048) << 20);
        const QString help = QString::fromStdString(server::usageText());
        // These checks only require each piece of text somewhere in the help, not next to its
        // option.
        QVERIFY2(help.contains("--listen-targets N") && help.contains("(default 256)"), qPrintable(help));
        QVERIFY2(help.contains("--min-free-disk-mib MIB") && help.contains("(default 1024)"), qPrintable(help));
        QVERIFY(help.contains("--public-origin URL"));
    }

    // Listening on every address names no origin for photo addresses: it needs --public-origin,
    // which must be an origin and nothing more.
    void aWildcardAddressNeedsAPublicOrigin_data() {
        // Each row names the refusal expected for a set of origins. The last origin is accepted,
        // trailing slash and all, so start goes on and fails at loading the certificate instead.
        QTest::addColumn<QStringList>("origins");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("none") << QStringList{} << "needs --public-origin";
        QTest::newRow("with a path") << QStringList{"https://cloud.example.com/app"} << "takes an address like";
        QTest::newRow("another scheme") << QStringList{"ftp://cloud.example.com"} << "takes an address like";
        QTest::newRow("an origin") << QStringList{"https://cloud.example.com/"} << "TLS certificate";
    }
    // start must throw std::runtime_error with the row's refusal in its message. A start that
    // returns fails the case.
    void aWildcardAddressNeedsAPublicOrigin() {
        QFETCH(QStringList, origins);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        server::ServerConfig config;
        config.dataFolder = folder.path().toStdString();
        config.listenHost = "0.0.0.0";
        config.tlsCertificate = (folder.path() + "/missing-cert.pem").toStdString();  // gets past the TLS rule,
        config.tlsKey = (folder.path() + "/missing-key.pem").toStdString();           // then fails to load
        for (const QString& origin : origins) config.publicOrigins.push_back(origin.toStdString());
        server::CloudServer server(config);
        try {
            server.start();
            QFAIL("the service started");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(refusal), error.what());
        }
    }
    // Converts the row's arguments to std::string and compares the parse error first. Only rows
    // without an error go on to check host and port.
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        std::vector<std::string> list;
        for (const QString& argument : arguments) list.push_back(argument.toStdString());
        const server::CommandLine line = server::parseCommandLine(list);
        QCOMPARE(QString::fromStdString(line.error), error);
        if (!error.isEmpty()) return;
        QCOMPARE(QString::fromStdString(line.config.listenHost), host);
        QCOMPARE(int(line.config.port), port);
    }
};

// Expands to the test program's main, which runs the slots in the order they are declared.
QTEST_MAIN(CloudProgramTest)
#include "cloud_program_test.moc"
