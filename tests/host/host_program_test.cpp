#include "linux/host_window.h"
#include "qt/qt_engine.h"
#include "support/test_support.h"
#include "velmorant/engine/plugin_names.h"

#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmorant;
using namespace velmorant::host;

namespace {

struct ProgramRun {
    int exitCode;
    QString errors;
};

// Runs a copy of the program from a folder of its own, whose "data" folder holds `application`
// (none: no app.so at all).
ProgramRun runCopyWith(const std::optional<QByteArray>& application) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("velmorant"));
    QFile::copy(QStringLiteral(VELMORANT_PROGRAM), program);
    QDir(folder.path()).mkdir(QStringLiteral("data"));
    // The cloud client beside app.so, so only app.so itself is in question.
    QFile::copy(QStringLiteral(VELMORANT_DATA_DIR "/libvelmorant_cloud.so"),
                folder.filePath("data/libvelmorant_cloud.so"));
    if (application) {
        QFile file(folder.filePath(QStringLiteral("data/app.so")));
        file.open(QIODevice::WriteOnly);
        file.write(*application);
    }
    QProcess process;
    process.start(program, {});
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// The shown item named `name` anywhere in the visual tree below `root` (pages sit in delegates,
// which are not object children of the outlet).
QQuickItem* shownItemNamed(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible()) return child;
        if (QQuickItem* found = shownItemNamed(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

class HostProgramTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void projectFromTheDataFolder() {
        const engine::Project project = engine::projectFromDataFolder("data");
        QCOMPARE(QString::fromStdString(project.aotLibraryPath.string()), "data/app.so");
        QCOMPARE(QString::fromStdString(project.icuDataPath.string()), "data/icudtl.dat");
        QCOMPARE(QString::fromStdString(project.assetsPath.string()), "data/assets");
        QVERIFY(project.entrypoint.empty());
        QVERIFY(project.entrypointArguments.empty());
    }

    // The run as the program makes it: app.so loaded from the data folder, plugins registered once
    // and in order, the window shown once in the splash colour, the first frame after it, the app's
    // first page, and a close that ends the run with 0.
    void runFromShowToClose() {
        HostWindow host(engine::projectFromDataFolder(VELMORANT_DATA_DIR));
        QSignalSpy firstFrame(&host, &HostWindow::firstFrame);
        QVERIFY(host.create(QStringLiteral("Velmorant"), QPoint(10, 10), QSize(1280, 800)));

        QQuickWindow* window = host.window();
        QCOMPARE(window->title(), "Velmorant");
        QCOMPARE(window->position(), QPoint(10, 10));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->color(), QColor::fromRgba(HostWindow::kSplashBackground));
        QCOMPARE(host.timesShown(), 1);
        QVERIFY(window->isVisible());
        QVERIFY(!host.firstFrameSeen());

        QVERIFY(firstFrame.wait(20000));
        QCOMPARE(firstFrame.count(), 1);
        QCOMPARE(host.timesShown(), 1);

        auto* controller = static_cast<engine::QtViewController*>(host.viewController());
        const std::vector<std::string> registered = controller->qtEngine()->plugins().registeredPlugins();
        const std::vector<std::string> expected(engine::plugins::kRegistrationOrder.begin(),
                                                engine::plugins::kRegistrationOrder.end());
        QCOMPARE(registered, expected);

        QTRY_VERIFY_WITH_TIMEOUT(shownItemNamed(window->contentItem(), QStringLiteral("splashScreen")), 20000);

        host.setQuitWhenClosed(true);
        QTimer::singleShot(0, window, [window] { window->close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!host.viewController());
    }

    void missingApplicationEndsWithOne() {
        const ProgramRun run = runCopyWith(std::nullopt);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("Failed to create view controller.")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("app.so is missing")), qPrintable(run.errors));
    }

    void brokenApplicationEndsWithOne() {
        const ProgramRun run = runCopyWith(QByteArray("not a library"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("app.so cannot be loaded")), qPrintable(run.errors));
    }
};

QTEST_MAIN(HostProgramTest)
#include "host_program_test.moc"
