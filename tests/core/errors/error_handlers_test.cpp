/*
 * Checks the error handlers installed for the app: which crash reporter the build chooses, and how
 * failures crossing each Qt entry point are handled and logged. `initTestCase` exposes a
 * `Boundary` object to a shared QML engine, wires its signal to its guarded slot and installs the
 * handlers once for every test. Each case records how many log entries exist before, triggers a
 * failure through a slot, a QML invokable or a detached task, then checks the process went on and
 * counts entries again. Entries are counted by their "--- " header after flushing the installed
 * reporter, so buffered writes are included. The handlers are removed in `cleanupTestCase`.
 */
#include "core/config/platform_capabilities.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_handlers.h"
#include "core/errors/file_log_reporter.h"
#include "core/utils/guarded.h"
#include "support/test_support.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QCoroTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <functional>

using namespace velmorant;

namespace {

using Raise = std::function<void()>;

// A QObject reached from Qt: through a slot and through an invokable called from QML.
class Boundary : public QObject {
    Q_OBJECT
public:
    // Set by each `boundaries` row before triggering; whatever it throws is the failure under
    // test.
    Raise raise;

public slots:
    void onSignal() {
        guarded([this] { raise(); });
    }

public:
    Q_INVOKABLE int fromQml() {
        // On a failure `guardedOr` returns its fallback of -1 instead of 1, which is how the QML
        // case shows the exception was caught.
        return guardedOr(-1, [this] {
            raise();
            return 1;
        });
    }

signals:
    void fired();
};

// The sleep makes the failure happen on a later turn of the event loop, after `spawn` has
// returned. `reached` is set before the throw so the test can wait until the failure has actually
// happened.
Task<> failAfterATurn(Raise raise, bool* reached) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    *reached = true;
    raise();
}

// Each entry starts with a "--- " header line, so counting that prefix counts entries.
int entriesIn(const QString& log) { return testing::readText(log).count(QStringLiteral("--- ")); }

}  // namespace

Q_DECLARE_METATYPE(Raise)

class ErrorHandlersTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QQmlEngine engine_;
    Boundary boundary_;

    QString log() const { return folders_.applicationFolder() + QStringLiteral("/velmorant.log"); }
    int entries() {
        // Flushing first makes entries that are still buffered show up in the file before
        // counting.
        if (CrashReporter* reporter = installedCrashReporter()) reporter->flush();
        return entriesIn(log());
    }

private slots:
    void initTestCase() {
        engine_.rootContext()->setContextProperty(QStringLiteral("boundary"), &boundary_);
        connect(&boundary_, &Boundary::fired, &boundary_, &Boundary::onSignal);
        // The returned task must already be ready, so the handlers are in place before any test
        // runs.
        auto install = installErrorHandlers(kBuildCapabilities, &engine_);
        QVERIFY(install.isReady());
    }

    void buildSwitchesChooseTheFileReporter() {
        QVERIFY(dynamic_cast<FileLogReporter*>(installedCrashReporter()));
        QVERIFY(dynamic_cast<FileLogReporter*>(chooseCrashReporter(kBuildCapabilities).get()));
        QCOMPARE(kBuildCapabilities, (PlatformCapabilities{false, false, false, false, false, false, false, true}));
    }

    // Every way Qt enters app code × every kind of failure: the process lives on, and only
    // failures other than network and permission leave an entry.
    void boundaries_data() {
        QTest::addColumn<QString>("boundary");
        QTest::addColumn<Raise>("raise");
        QTest::addColumn<bool>("logged");
        // The first two kinds are expected to be handled quietly; every other exception, and a
        // thrown non-exception value, adds one log entry.
        const QList<std::tuple<const char*, Raise, bool>> failures = {
            {"network", [] { throw NetworkException(); }, false},
            {"permission", [] { throw PermissionDeniedException(QStringLiteral("NOT_ADMIN")); }, false},
            {"not found", [] { throw NotFoundException(); }, true},
            {"unknown", [] { throw UnknownException(QStringLiteral("x")); }, true},
            {"cloud failure",
             [] { throw cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("unavailable")); }, true},
            {"std exception", [] { throw std::runtime_error("broken"); }, true},
            {"not an exception", [] { throw 42; }, true},
        };
        // Three boundaries times seven failures give 21 rows, named like "slot / network".
        for (const char* boundary : {"slot", "invokable", "detached task"}) {
            for (const auto& [name, raise, logged] : failures) {
                QTest::addRow("%s / %s", boundary, name) << QString(boundary) << raise << logged;
            }
        }
    }
    void boundaries() {
        QFETCH(QString, boundary);
        QFETCH(Raise, raise);
        QFETCH(bool, logged);
        const int before = entries();
        boundary_.raise = raise;
        if (boundary == "slot") {
            emit boundary_.fired();
        } else if (boundary == "invokable") {
            QQmlComponent component(&engine_);
            // Binding `result` calls `fromQml` while the object is created, so the failure happens
            // inside `create`.
            component.setData("import QtQml\nQtObject { property int result: boundary.fromQml() }", QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("result").toInt(), -1);
        } else {
            bool reached = false;
            spawn(failAfterATurn(raise, &reached));
            QTRY_VERIFY(reached);
        }
        QCOMPARE(entries(), before + (logged ? 1 : 0));
    }

    void buildErrorIsPrintedAndLogged() {
        const int before = entries();
        QQmlComponent component(&engine_);
        component.setData("import QtQml\nQtObject { Component.onCompleted: undefinedThing.call() }",
                          QUrl(QStringLiteral("qrc:/Broken.qml")));
        // The error is expected on the console as a warning naming the file, as well as in the
        // log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Broken.qml.*ReferenceError")));
        std::unique_ptr<QObject> object(component.create());
        QCOMPARE(entries(), before + 1);
        QVERIFY(testing::readText(log()).contains(QStringLiteral("ReferenceError: undefinedThing is not defined")));
    }

    void plainWarningIsPrintedOnly() {
        const int before = entries();
        QQmlError warning;
        warning.setDescription(QStringLiteral("Binding loop detected for property \"width\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Binding loop")));
        // A binding loop is only a warning: printed but not counted as an entry.
        reportUiErrors({warning});
        QCOMPARE(entries(), before);
    }

    void uiBuildErrors_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("isError");
        QTest::newRow("type error") << "TypeError: Cannot read property 'x' of null" << true;
        QTest::newRow("reference error") << "ReferenceError: foo is not defined" << true;
        QTest::newRow("assignment") << "Unable to assign [undefined] to int" << true;
        QTest::newRow("missing type") << "Thing is not a type" << true;
        QTest::newRow("binding loop") << "Binding loop detected for property \"x\"" << false;
        QTest::newRow("console output") << "hello" << false;
    }
    void uiBuildErrors() {
        QFETCH(QString, description);
        QFETCH(bool, isError);
        QQmlError error;
        error.setDescription(description);
        QCOMPARE(isUiBuildError(error), isError);
    }

    void cleanupTestCase() { uninstallErrorHandlers(); }
};

QTEST_MAIN(ErrorHandlersTest)
#include "error_handlers_test.moc"
