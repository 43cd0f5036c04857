#include "storage/file_storage.h"
#include "util/crypto.h"
#include "util/sqlite.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmorant;
using server::FileStorage;
namespace fs = std::filesystem;

namespace {

const std::string kPath = "dealerships/d1/orders/o1/before/a.jpg";

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A data folder as the service keeps it: the metadata database, the stored bytes and the folder
// bodies arrive in.
struct DataFolder {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path storage = root / "storage";
    fs::path database = root / "files.sqlite3";

    // Stores `bytes` at `path` as one upload does once its body has arrived whole.
    server::StoredFile store(const std::string& bytes, std::int64_t nowMicros = 1,
                             std::function<void(FileStorage::PutStep)> hook = {}) const {
        server::SqliteDatabase db(database.string());
        FileStorage files(db, storage);
        files.onStep(std::move(hook));
        const fs::path received = root / "receiving" / "upload";
        writeFile(received, bytes);
        return files.put(kPath, "image/jpeg", received, static_cast<std::int64_t>(bytes.size()), {}, "uid1", nowMicros);
    }

    // What a reader finds at the path after reopening: its metadata and the bytes its token opens.
    std::pair<server::StoredFile, std::string> reopenAndRead() const {
        server::SqliteDatabase db(database.string());
        FileStorage files(db, storage);
        auto found = files.find(kPath);
        if (!found) throw std::runtime_error("the file is gone");
        server::StoredFile file;
        auto bytes = files.readWithToken(kPath, found->downloadToken, file);
        if (!bytes) throw std::runtime_error("the file's token opens nothing");
        return {*found, *bytes};
    }
};

}  // namespace

class CloudFileStorageTest : public QObject {
    Q_OBJECT

private slots:
    // A process killed between the steps of a replacement leaves, once the folder is reopened,
    // the old file or the new one, each whole (metadata and bytes agree), and no bytes that no
    // metadata names.
    void aKilledReplacementLeavesTheOldFileOrTheNewWhole_data() {
        QTest::addColumn<FileStorage::PutStep>("step");
        QTest::addColumn<bool>("newFile");
        QTest::newRow("intent recorded") << FileStorage::PutStep::intentRecorded << false;
        QTest::newRow("new bytes durable") << FileStorage::PutStep::newBytesDurable << false;
        QTest::newRow("metadata committed") << FileStorage::PutStep::metadataCommitted << true;
    }
    void aKilledReplacementLeavesTheOldFileOrTheNewWhole() {
        QFETCH(FileStorage::PutStep, step);
        QFETCH(bool, newFile);
        DataFolder folder;
        QVERIFY(folder.dir.isValid());
        const std::string oldBytes(300'000, 'o');
        const std::string newBytes(200'000, 'n');
        const server::StoredFile old = folder.store(oldBytes);

        std::fflush(nullptr);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            try {
                folder.store(newBytes, 2, [step](FileStorage::PutStep reached) {
                    if (reached == step) ::kill(::getpid(), SIGKILL);
                });
            } catch (...) {}
            ::_exit(3);  // the step never came
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the replacement never reached the step");

        const auto [file, bytes] = folder.reopenAndRead();
        QCOMPARE(file.size, static_cast<std::int64_t>(bytes.size()));
        QCOMPARE(bytes == newBytes, newFile);
        QCOMPARE(bytes == oldBytes, !newFile);
        QCOMPARE(file.downloadToken == old.downloadToken, !newFile);
        QCOMPARE(entriesIn(folder.storage), std::size_t(1));
    }

    // A folder written before stored bytes had names of their own (bytes at the digest of the
    // path, metadata without a name) and before the ledger of uploads still reads, its last day's
    // uploads count against the allowance, and a replacement there removes the old bytes.
    void filesOfAnEarlierLayoutStillRead() {
        DataFolder folder;
        QVERIFY(folder.dir.isValid());
        const std::string oldBytes(1000, 'o');
        {
            server::SqliteDatabase db(folder.database.string());
            db.exec(
                "CREATE TABLE storage_files ("
                " path TEXT PRIMARY KEY, content_type TEXT NOT NULL, size INTEGER NOT NULL, token TEXT NOT NULL,"
                " metadata TEXT NOT NULL, created INTEGER NOT NULL, updated INTEGER NOT NULL, uploader TEXT NOT NULL)");
            db.prepare("INSERT INTO storage_files VALUES (?1, 'image/jpeg', 1000, 'token1', '{}', 1, 1, 'uid1')")
                .bind(1, kPath)
                .run();
            writeFile(folder.storage / server::tokenDigest(kPath), oldBytes);
        }
        const auto [file, bytes] = folder.reopenAndRead();
        QCOMPARE(bytes, oldBytes);
        QCOMPARE(file.downloadToken, std::string("token1"));

        const auto receivedBy = [&](const std::string& uid, std::int64_t nowMicros) {
            server::SqliteDatabase db(folder.database.string());
            const auto tally = FileStorage(db, folder.storage).receivedInWindow(uid, nowMicros);
            return std::pair(tally.files, tally.bytes);
        };
        QCOMPARE(receivedBy("uid1", 2), std::pair(std::int64_t(1), std::int64_t(1000)));

        const std::string newBytes(500, 'n');
        folder.store(newBytes, 2);
        QCOMPARE(receivedBy("uid1", 3), std::pair(std::int64_t(2), std::int64_t(1500)));
        QCOMPARE(receivedBy("uid2", 3), std::pair(std::int64_t(0), std::int64_t(0)));
        QCOMPARE(receivedBy("uid1", 2 + server::kUploadAllowanceWindowMicros),
                 std::pair(std::int64_t(0), std::int64_t(0)));
        QCOMPARE(folder.reopenAndRead().second, newBytes);
        QVERIFY(!fs::exists(folder.storage / server::tokenDigest(kPath)));
        QCOMPARE(entriesIn(folder.storage), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(CloudFileStorageTest)
#include "cloud_file_storage_test.moc"
