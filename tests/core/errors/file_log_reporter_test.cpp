/*
 * Tests `FileLogReporter`, which appends error entries to a file in a folder it asks a callback
 * for. Each reporter is turned on with `setEnabled(true)`, which finishes at once and opens or
 * creates the file. `recordError` and `recordUiError` queue entries that `flush` writes, so every
 * check reads the file only after a flush. All tests except the blocked-folder one share one
 * nested folder, and `init` deletes the log before each test so every test starts from no file.
 * The cases cover entry layout, the size limit, order under many writes, UTF-8 text, being off,
 * and folders or files that cannot be written.
 */
#include "core/errors/file_log_reporter.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace velmorant;
using velmorant::testing::readText;

namespace {

// Fails the calling test through `QVERIFY` if enabling had to wait, since the tests then write
// right away.
void enable(FileLogReporter& reporter) {
    // setEnabled finishes without suspending; the task is done when it returns.
    auto task = reporter.setEnabled(true);
    QVERIFY(task.isReady());
}

}  // namespace

class FileLogReporterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The folder does not exist beforehand, so enabling must create the missing folders.
    QString folder() const { return dir_.filePath(QStringLiteral("app/nested")); }

private slots:
    void init() { QFile::remove(folder() + QStringLiteral("/velmorant.log")); }

    void entryWithAndWithoutStackTrace() {
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        reporter.recordError(QStringLiteral("first failure"), std::nullopt);
        reporter.recordError(QStringLiteral("second failure"), QStringLiteral("#0 frame"));
        reporter.recordUiError(
            {QStringLiteral("e"), QStringLiteral("ui description"), QStringLiteral("qrc:/A.qml:3:1")});
        reporter.flush();

        // Expected lines: 0-1 first entry, 2-4 the entry with a stack trace, 5-7 the UI entry with
        // its description and location, then the empty piece after the last line feed.
        const QStringList lines = readText(reporter.filePath()).split(u'\n');
        // A header is "--- " and an ISO time with milliseconds, optionally followed by three more
        // digits.
        const QRegularExpression header(QStringLiteral(R"(^--- \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
        QCOMPARE(lines.size(), 2 + 3 + 3 + 1);  // two-line entry, two three-line entries, final line feed
        QVERIFY2(header.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QCOMPARE(lines[1], "first failure");
        QVERIFY(header.match(lines[2]).hasMatch());
        QCOMPARE(lines[3], "second failure");
        QCOMPARE(lines[4], "#0 frame");
        QCOMPARE(lines[6], "ui description");
        QCOMPARE(lines[7], "qrc:/A.qml:3:1");
        QCOMPARE(lines[8], "");
    }

    void sizeLimit_data() {
        QTest::addColumn<qint64>("existing");
        QTest::addColumn<bool>("emptied");
        // A file of exactly `kMaxBytes` is kept and appended to, while one byte more is emptied
        // before the new entry. For example, at `kMaxBytes + 1` the file afterwards holds only the
        // new entry.
        QTest::newRow("at the limit") << FileLogReporter::kMaxBytes << false;
        QTest::newRow("one byte over") << FileLogReporter::kMaxBytes + 1 << true;
    }
    void sizeLimit() {
        QFETCH(qint64, existing);
        QFETCH(bool, emptied);
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        {
            QFile file(reporter.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(existing, 'x'));
        }
        reporter.recordError(QStringLiteral("next"), std::nullopt);
        reporter.flush();
        // The entry's own length varies (its time drops the microseconds when they are zero), so
        // the file is checked as what was kept followed by exactly one entry.
        QFile file(reporter.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const qint64 kept = emptied ? 0 : existing;
        // `left(kept)` checks the old bytes survived unchanged; with `kept` 0 this trivially holds
        // and only the appended entry is tested.
        QVERIFY(written.size() > kept);
        QVERIFY(written.left(kept) == QByteArray(kept, 'x'));
        const QRegularExpression oneEntry(
            QStringLiteral(R"(^--- \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\nnext\n$)"));
        const QString appended = QString::fromUtf8(written.mid(kept));
        QVERIFY2(oneEntry.match(appended).hasMatch(), qPrintable(appended));
    }

    void burstKeepsOrder() {
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        constexpr int count = 400;
        for (int i = 0; i < count; ++i) reporter.recordError(QStringLiteral("error %1").arg(i), std::nullopt);
        reporter.flush();
        const QStringList lines = readText(reporter.filePath()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2 * count);
        for (int i = 0; i < count; ++i) QCOMPARE(lines[2 * i + 1], QStringLiteral("error %1").arg(i));
    }

    void accentsWrittenAsUtf8() {
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        reporter.recordError(QStringLiteral("Revisión técnica"), std::nullopt);
        reporter.flush();
        QVERIFY(readText(reporter.filePath()).contains(QStringLiteral("Revisión técnica")));
    }

    void disabledWritesNothing() {
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        // The task is kept in `off` rather than discarded; the test then only checks that no file
        // is ever created.
        auto off = reporter.setEnabled(false);
        reporter.recordError(QStringLiteral("dropped"), std::nullopt);
        reporter.flush();
        QVERIFY(!QFile::exists(reporter.filePath()));
    }

    void folderThatCannotBeMade() {
        // A plain file named "blocker" makes "blocker/sub" impossible to create as a folder.
        QFile blocker(dir_.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString impossible = blocker.fileName() + QStringLiteral("/sub");
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [impossible] { return impossible; });
        // The warning is registered before enabling because opening, and so the failure, happens
        // inside `setEnabled`.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^No se pudo abrir el registro de fallos: .+")));
        enable(reporter);
        reporter.recordError(QStringLiteral("lost"), std::nullopt);
        reporter.flush();
        // After failing to open, the reporter reports no file path and drops later entries without
        // creating anything.
        QVERIFY(reporter.filePath().isEmpty());
        QVERIFY(!QFile::exists(impossible + QStringLiteral("/velmorant.log")));
    }

    void unwritableFileReportsOnConsoleAndGoesOn() {
        FileLogReporter reporter(QStringLiteral("velmorant.log"), [this] { return folder(); });
        enable(reporter);
        // A folder at the file's own path makes the next write fail without breaking the reporter.
        QVERIFY(QDir().mkpath(reporter.filePath()));  // a folder where the file should be
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^No se pudo escribir el registro de fallos: ")));
        reporter.recordError(QStringLiteral("lost"), std::nullopt);
        reporter.flush();
        // Once the folder is removed, the next write succeeds, showing that a failed write does
        // not turn the reporter off.
        QVERIFY(QDir().rmdir(reporter.filePath()));
        reporter.recordError(QStringLiteral("kept"), std::nullopt);
        reporter.flush();
        QVERIFY(readText(reporter.filePath()).contains(QStringLiteral("kept")));
    }
};

QTEST_GUILESS_MAIN(FileLogReporterTest)
#include "file_log_reporter_test.moc"
