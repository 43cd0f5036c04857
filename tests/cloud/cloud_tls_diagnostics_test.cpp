// A dealership's service with a certificate this machine does not trust: the clients fail as
// offline, and the program's log says why, in one line per address however many requests fail.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::waitTask;

namespace {

// A function-local static collects lines across the whole test case.
QStringList& logged() {
    static QStringList lines;
    return lines;
}

// Only messages starting with "velmorant cloud:" are kept; all others are swallowed while this
// handler is installed.
void keepCloudLines(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("velmorant cloud:"))) logged() << message;
}

// Returns the code of a CloudFailure thrown while waiting, or "no failure" when the task
// completes; any other exception passes through.
template <typename T>
QString failureCodeOf(QCoro::Task<T>&& task) {
    try {
        waitTask(std::move(task));
    } catch (const cloud::CloudFailure& failure) {
        return failure.code();
    }
    return QStringLiteral("no failure");
}

}  // namespace

class CloudTlsDiagnosticsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QTemporaryDir files_;
    QString cert_, key_;

private slots:
    void initTestCase() {
        // The server's own log lines are discarded, so only the clients' Qt messages reach the
        // handler.
        server::setLogSink([](const std::string&) {});
        cert_ = files_.filePath("cert.pem");
        key_ = files_.filePath("key.pem");
        QProcess openssl;
        // The same command as writeTestCertificate, checked here with QVERIFY/QCOMPARE so a
        // failure names the step.
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-subj", "/CN=127.0.0.1", "-days", "1", "-keyout", key_, "-out", cert_});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void theReasonIsLoggedOncePerAddress() {
        const auto withTls = [this](server::ServerConfig& config) {
            config.tlsCertificate = cert_.toStdString();
            config.tlsKey = key_.toStdString();
        };
        // Two servers sharing one certificate give two addresses, checking that the line is kept
        // once per address rather than once overall.
        CloudTestServer first({}, {}, false, withTls);
        CloudTestServer second({}, {}, false, withTls);
        QVERIFY(first.baseUrl().startsWith("https://"));

        const QtMessageHandler previous = qInstallMessageHandler(keepCloudLines);
        int run = 0;
        for (CloudTestServer* service : {&first, &second}) {
            auto core = std::make_shared<cloud::CloudCore>();
            core->initialize({QStringLiteral("velmorant"), QUrl(service->baseUrl())});
            // The number after the folder gives each service its own auth folder, so nothing
            // restored from the first run carries into the second.
            auto auth =
                std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder() + QString::number(++run));
            QVERIFY(QTest::qWaitFor([&] { return auth->isRestored(); }, 5000));
            cloud::StoreClient store(core, auth);
            // Two failed sign-ins plus a failed read must still add only one line per address.
            for (int attempt = 0; attempt < 2; ++attempt)
                QCOMPARE(failureCodeOf(auth->signInWithEmailAndPassword("ana@example.com", "secret1")),
                         "network-request-failed");
            QCOMPARE(failureCodeOf(store.doc("users/u1").get()), "unavailable");
            // The listen socket fails there too; its listener then shows what this machine has.
            bool shown = false;
            QObject context;
            // The snapshot arrives even though the listen socket fails, carrying what this machine
            // holds for the document.
            store.doc("users/u1").onSnapshot(&context, [&shown](const cloud::DocumentSnapshot&) { shown = true; });
            QVERIFY(QTest::qWaitFor([&] { return shown; }, 10000));
            // One new line per service so far: 1 after the first, 2 after the second.
            QCOMPARE(logged().size(), run);
        }
        qInstallMessageHandler(previous);

        QCOMPARE(logged().size(), 2);
        for (int i = 0; i < 2; ++i) {
            // Lines come in service order, so line i must name service i's port and the
            // self-signed reason.
            const QUrl address((i == 0 ? first : second).baseUrl());
            QVERIFY2(logged().at(i).contains(QStringLiteral("127.0.0.1:%1").arg(address.port())),
                     qPrintable(logged().at(i)));
            QVERIFY2(logged().at(i).contains("self-signed", Qt::CaseInsensitive), qPrintable(logged().at(i)));
        }
    }
};

QTEST_GUILESS_MAIN(CloudTlsDiagnosticsTest)
#include "cloud_tls_diagnostics_test.moc"
