#include "support/test_support.h"
#include "velmorant/engine/single_instance.h"

#include <QProcess>
#include <QTest>

using namespace velmorant;

class SingleInstanceTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // The program started while this process holds the claim for the same folder hands over
    // (this side is asked to come forward) and ends with 0 without making a window.
    void aSecondLaunchHandsOverToTheFirst() {
        int broughtForward = 0;
        const auto claim = engine::claimSingleInstance(engine::perUserApplicationFolder(), [&] { ++broughtForward; });
        QVERIFY(claim);

        QProcess second;
        second.start(QStringLiteral(VELMORANT_PROGRAM), {});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(broughtForward, 1);
    }

    // Same folder in this process: refused and handed over; another folder, or the same folder
    // once the claim is gone: a claim of its own.
    void theClaimIsKeyedToTheFolder() {
        const std::filesystem::path folder = engine::perUserApplicationFolder();
        const std::filesystem::path other = folders_.dataHome().toStdString() + "/elsewhere";
        int broughtForward = 0;
        auto first = engine::claimSingleInstance(folder, [&] { ++broughtForward; });
        QVERIFY(first);
        QVERIFY(!engine::claimSingleInstance(folder, {}));
        QTRY_COMPARE(broughtForward, 1);
        QVERIFY(engine::claimSingleInstance(other, {}));

        first.reset();
        QVERIFY(engine::claimSingleInstance(folder, {}));
    }

    void foldersFollowTheEnvironment() {
        QCOMPARE(QString::fromStdString(engine::perUserApplicationFolder().string()), folders_.applicationFolder());
        QCOMPARE(QString::fromStdString(engine::perUserRuntimeFolder().string()), folders_.runtimeDir());
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
