#include "program/command_line.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace velmorant;

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
    QString errors;
};

Finished runToEnd(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(VELMORANT_CLOUD_PROGRAM), arguments);
    program.waitForFinished(30000);
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
}

}  // namespace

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
        while (!program.canReadLine() && program.waitForReadyRead(30000)) {
        }
        const QString line = QString::fromUtf8(program.readLine());
        const auto match = QRegularExpression(R"(listening on (http://127\.0\.0\.1:\d+))").match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY(QFile::exists(data.filePath("cloud/signing-key.ed25519")));

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains("stopping"));
    }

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
    }

    // With a certificate and key the service speaks only TLS.
    void servesOverTls() {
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
        server::CloudServer cloud(config);
        cloud.start();
        QVERIFY(QString::fromStdString(cloud.baseUrl()).startsWith("https://127.0.0.1:"));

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
        QCOMPARE(signUp(QString::fromStdString(cloud.baseUrl()).replace("https:", "http:")), 0);
        cloud.stop();
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("defaults") << QStringList{} << "127.0.0.1" << 8080 << "";
        QTest::newRow("host and port") << QStringList{"--listen", "10.0.0.5:8443"} << "10.0.0.5" << 8443 << "";
        QTest::newRow("IPv6") << QStringList{"--listen", "[::1]:9000"} << "::1" << 9000 << "";
        QTest::newRow("no port") << QStringList{"--listen", "10.0.0.5"} << "" << 0 << "--listen takes HOST:PORT, not 10.0.0.5";
        QTest::newRow("port too large") << QStringList{"--listen", "h:70000"} << "" << 0 << "--listen takes HOST:PORT, not h:70000";
        QTest::newRow("missing value") << QStringList{"--data"} << "" << 0 << "--data needs a value";
    }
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

QTEST_MAIN(CloudProgramTest)
#include "cloud_program_test.moc"
