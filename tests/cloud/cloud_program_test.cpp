#include "program/command_line.h"
#include "support/test_support.h"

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
