/*
 * Tests cloud::StorageClient against an in-process CloudTestServer with the app backend: upload
 * progress and stored metadata, download addresses and their tokens, refusals reported by code,
 * cancellation, retries at the disk floor, and an unreachable service. Each App bundles a
 * CloudCore, an AuthClient restored from a folder of its own and a StorageClient, and signs up
 * when given an email. initTestCase creates the shared server and two accounts, then writes a
 * membership and a chat straight into the server's store. waitTask drives each asynchronous call
 * to completion, and failureOf turns an expected CloudFailure into a value.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_client.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace velmorant;
using cloud::CloudFailure;
using cloud::UploadTask;
using velmorant::testing::CloudTestServer;
using velmorant::testing::waitTask;

namespace {

// A fixed 10-byte prefix followed by 'x' filler, so jpegOf(1000) is 10 + 990 = 1000 bytes. size
// must be at least 10.
QByteArray jpegOf(qsizetype size) { return QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(size - 10, 'x'); }

// A path under order o1 of dealership d1. The cases below show staff of d1 may write it and the
// chat owner may not address it.
const QString orderPhoto = QStringLiteral("dealerships/d1/orders/o1/before/4f7c.jpg");

// One app's clients against `url`, signed up as `email` unless it is empty.
struct App {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::unique_ptr<cloud::StorageClient> storage;
    QString uid;

    // initialize comes first because both clients are built on the core. The wait lets AuthClient
    // finish trying a stored sign-in before any sign-up, and aborts the run after 5 seconds. With
    // an empty email nobody signs in and uid stays empty.
    App(const QUrl& url, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), url});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        storage = std::make_unique<cloud::StorageClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        if (!email.isEmpty())
            uid = waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
};

// Writes through commitAsServer on the server's I/O thread, so the document is stored without
// going through the client's storage calls.
void putDocument(CloudTestServer& cloud, const QString& path, store::Map fields) {
    cloud.server().onIoThread([&] {
        cloud.server().documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parseDocument(path.toStdString()), std::move(fields))}, {}});
    });
}

// Returns the CloudFailure the task threw. If the task succeeds, it returns a core-origin failure
// with the message "no failure", so a case comparing code or origin sees a mismatch. Other
// exception types pass through.
template <typename T>
CloudFailure failureOf(QCoro::Task<T>&& task) {
    try {
        waitTask(std::move(task));
    } catch (const CloudFailure& failure) {
        return failure;
    }
    return CloudFailure(cloud::FailureOrigin::core, QStringLiteral("no failure"));
}

struct Fetched {
    int status = 0;
    QByteArray body;
};

// A plain GET, as an image view makes it: no bearer token.
Fetched fetch(const QString& address) {
    QNetworkAccessManager network;
    // fromEncoded takes the address as already percent-encoded, and StrictMode refuses a malformed
    // one rather than repairing it.
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode)));
    waitTask([](QNetworkReply* r) -> QCoro::Task<> { co_await qCoro(r).waitForFinished(); }(reply));
    // deleteLater only schedules deletion, so the status and body are still readable on the next
    // line.
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

}  // namespace

// The server and both Apps are shared by every case. run_ numbers the folders handed out by
// nextFolder.
class CloudStorageClientTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<CloudTestServer> cloud_;
    std::unique_ptr<App> staff_;
    std::unique_ptr<App> owner_;
    int run_ = 0;

    // Each call gives a new folder (app1, app2, …), so every App restores from a folder of its
    // own.
    QString nextFolder() { return folders_.applicationFolder() + QStringLiteral("/app%1").arg(++run_); }

private slots:
    void initTestCase() {
        // Server log lines are discarded for the whole run. cleanupTestCase removes the sink by
        // passing nullptr.
        server::setLogSink([](const std::string&) {});
        // A dealership d1 with an active mechanic, and an owner who takes part in its chat c1 only.
        cloud_ = std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        const QUrl url(cloud_->baseUrl());
        staff_ = std::make_unique<App>(url, nextFolder(), QStringLiteral("staff@example.com"));
        owner_ = std::make_unique<App>(url, nextFolder(), QStringLiteral("owner@example.com"));
        // staff becomes an active mechanic of d1, and owner the owner and only participant of chat
        // c1.
        putDocument(*cloud_, "dealerships/d1/members/" + staff_->uid, {{"role", "mecanico"}, {"active", true}});
        putDocument(*cloud_, QStringLiteral("chats/c1"),
                    {{"dealershipId", "d1"},
                     {"ownerUid", owner_->uid.toStdString()},
                     {"participantUids", store::Array{owner_->uid.toStdString()}}});
    }
    void cleanupTestCase() {
        // The Apps are released before the server they talk to.
        staff_.reset();
        owner_.reset();
        cloud_.reset();
        server::setLogSink(nullptr);
    }

    // The upload reports its bytes as they go and ends with what the service kept; the download
    // address then reads the bytes without any sign-in, and only with its own token.
    void anUploadReportsProgressAndItsAddressReadsTheFile() {
        // A 700 KiB upload carrying one custom metadata entry.
        const QByteArray photo = jpegOf(700 * 1024);
        const auto task = staff_->storage->ref(orderPhoto).putData(photo, {"image/jpeg", {{"takenBy", "Luis"}}});
        QList<QPair<qint64, qint64>> progress;
        // Progress reports are collected through the signal, with this as context, so the
        // connection ends with the test object.
        connect(task.get(), &UploadTask::progress, this,
                [&](qint64 sent, qint64 total) { progress << qMakePair(sent, total); });

        const cloud::FullMetadata stored = waitTask(task->result());
        QCOMPARE(task->state(), UploadTask::State::success);
        QCOMPARE(stored.fullPath, orderPhoto);
        QCOMPARE(stored.name, "4f7c.jpg");
        QCOMPARE(stored.contentType, "image/jpeg");
        QCOMPARE(stored.size, photo.size());
        QCOMPARE(stored.customMetadata.value("takenBy"), "Luis");
        // The creation time must be valid and in UTC.
        QVERIFY(stored.timeCreated.isValid() && stored.timeCreated.timeSpec() == Qt::UTC);

        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qMakePair(qint64(photo.size()), qint64(photo.size())));
        // Each report must have sent more than the last, and the final one must equal the full
        // size: (716800, 716800).
        for (qsizetype i = 1; i < progress.size(); ++i) QVERIFY(progress[i].first > progress[i - 1].first);
        QCOMPARE(task->bytesTransferred(), photo.size());

        // Awaiting a finished task again gives the same answer.
        QCOMPARE(waitTask(task->result()).size, photo.size());
        QCOMPARE(waitTask(staff_->storage->ref(orderPhoto).getMetadata()).customMetadata.value("takenBy"), "Luis");

        const QString address = waitTask(staff_->storage->ref(orderPhoto).getDownloadURL());
        const Fetched read = fetch(address);
        QCOMPARE(read.status, 200);
        QVERIFY(read.body == photo);

        const QUrl url(address);
        const QString token = QUrlQuery(url).queryItemValue("token", QUrl::FullyDecoded);
        QVERIFY(token.size() >= 43);
        QString withoutToken = address;
        // Drops the token parameter and everything after it.
        withoutToken.truncate(address.indexOf("&token="));
        QString wrongToken = address;
        // Changes the last four characters to a different four whatever the token ends with, so
        // the wrong token never equals the real one.
        wrongToken.replace(wrongToken.size() - 4, 4, token.endsWith("AAAA") ? "BBBB" : "AAAA");
        for (const QString& refused : {withoutToken, wrongToken}) QCOMPARE(fetch(refused).status, 403);

        // The uploader's replacement gets a new address; the old one stops serving.
        const QByteArray newer = jpegOf(1000);
        waitTask(staff_->storage->ref(orderPhoto).putData(newer, {"image/jpeg", {}})->result());
        const QString newAddress = waitTask(staff_->storage->ref(orderPhoto).getDownloadURL());
        // Replacing the object issues a new token. The new address serves the new bytes and the
        // old one is refused with 403.
        QVERIFY(newAddress != address);
        QVERIFY(fetch(newAddress).body == newer);
        QCOMPARE(fetch(address).status, 403);
    }

    void refusalsReachTheCallerByCode_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        const QByteArray photo = jpegOf(2000);
        // A second fixed 8-byte prefix plus 200 filler bytes, for the rows whose bytes must differ
        // from jpegOf's.
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(200, 'x');
        QTest::newRow("path with a parent step") << "staff"
                                                 << "dealerships/d1/../d2/orders/o1/before/a.jpg"
                                                 << "image/jpeg" << photo << "invalid-argument";
        QTest::newRow("path with an empty segment") << "staff"
                                                    << "dealerships//a.jpg"
                                                    << "image/jpeg" << photo << "invalid-argument";
        QTest::newRow("no content type") << "staff" << orderPhoto << "" << photo << "invalid-argument";
        QTest::newRow("declared as PNG") << "staff" << orderPhoto << "image/png" << png << "permission-denied";
        QTest::newRow("PNG bytes called JPEG") << "staff" << orderPhoto << "image/jpeg" << png << "permission-denied";
        // The limits are probed one byte over: 5 MiB + 1 for a photo gives permission-denied,
        // while 10 MiB + 1 for the whole body gives invalid-argument.
        QTest::newRow("photo over 5 MiB")
            << "staff" << orderPhoto << "image/jpeg" << jpegOf(5 * 1024 * 1024 + 1) << "permission-denied";
        QTest::newRow("body over 10 MiB")
            << "staff" << orderPhoto << "image/jpeg" << jpegOf(10 * 1024 * 1024 + 1) << "invalid-argument";
        QTest::newRow("owner at an order's photos")
            << "owner" << orderPhoto << "image/jpeg" << photo << "permission-denied";
        QTest::newRow("staff at another dealership") << "staff"
                                                     << "dealerships/d2/orders/o1/after/a.jpg"
                                                     << "image/jpeg" << photo << "permission-denied";
        QTest::newRow("owner at a chat not theirs") << "owner"
                                                    << "dealerships/d1/chats/c2/a.jpg"
                                                    << "image/jpeg" << photo << "permission-denied";
        QTest::newRow("nobody signed in") << "nobody" << orderPhoto << "image/jpeg" << photo << "unauthenticated";
    }
    // staff is the default client. For "nobody", a fresh App with no sign-in is made per row.
    // Every refusal must come from storage and leave the task in the error state.
    void refusalsReachTheCallerByCode() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        std::unique_ptr<App> nobody;
        cloud::StorageClient* storage = staff_->storage.get();
        if (who == "owner") storage = owner_->storage.get();
        if (who == "nobody") {
            nobody = std::make_unique<App>(QUrl(cloud_->baseUrl()), nextFolder(), QString());
            storage = nobody->storage.get();
        }
        const auto task = storage->ref(path).putData(bytes, {contentType, {}});
        const CloudFailure failure = failureOf(task->result());
        QCOMPARE(failure.code(), code);
        QCOMPARE(failure.origin(), cloud::FailureOrigin::storage);
        QCOMPARE(task->state(), UploadTask::State::error);
    }

    // The owner's photo in their chat is theirs to upload and address; an order's photo is not theirs to address.
    void aDownloadAddressNeedsAReaderTheRulesAllow() {
        // The owner is the participant of chat c1, so they may upload there and get an address
        // that serves the photo.
        const QString chatPhoto = QStringLiteral("dealerships/d1/chats/c1/9a1b.jpg");
        waitTask(owner_->storage->ref(chatPhoto).putData(jpegOf(500), {"image/jpeg", {}})->result());
        QVERIFY(fetch(waitTask(owner_->storage->ref(chatPhoto).getDownloadURL())).status == 200);

        waitTask(staff_->storage->ref(orderPhoto).putData(jpegOf(500), {"image/jpeg", {}})->result());
        // The owner is refused an address for an existing order photo. Staff asking about a
        // missing object get not-found rather than permission-denied.
        QCOMPARE(failureOf(owner_->storage->ref(orderPhoto).getDownloadURL()).code(), "permission-denied");
        QCOMPARE(failureOf(staff_->storage->ref("dealerships/d1/orders/o1/before/none.jpg").getDownloadURL()).code(),
                 "not-found");
    }

    void aCancelledUploadEndsAsCancelled() {
        // A 4 MiB upload, under the 5 MiB photo limit, cancelled right after putData returns. The
        // finished signal must still fire.
        const auto task =
            staff_->storage->ref("dealerships/d1/orders/o2/after/c.jpg").putData(jpegOf(4 << 20), {"image/jpeg", {}});
        bool finished = false;
        connect(task.get(), &UploadTask::finished, this, [&] { finished = true; });
        task->cancel();
        QCOMPARE(failureOf(task->result()).code(), "cancelled");
        QCOMPARE(task->state(), UploadTask::State::canceled);
        QVERIFY(finished);
        task->cancel();  // once ended, nothing changes
        QCOMPARE(task->state(), UploadTask::State::canceled);
    }

    // At the disk's floor the service refuses an upload for now: the task keeps running and sends
    // it again after the wait the service named, until there is room. A refusal past the day's
    // allowance names no wait and ends the task at once.
    void anUploadRefusedAtTheDiskFloorGoesOnceThereIsRoom() {
        // The disk is handed to the server's configuration. One upload per account per day makes
        // the second upload below exceed the allowance.
        const testing::TestDisk disk;
        CloudTestServer cloud(server::AuthLimits{}, QString(), /*withAppBackend=*/true,
                              [disk](server::ServerConfig& config) {
                                  disk.configure(config);
                                  config.uploadsPerAccountPerDay = 1;
                              });
        App staff(QUrl(cloud.baseUrl()), nextFolder(), QStringLiteral("staff@example.com"));
        putDocument(cloud, "dealerships/d1/members/" + staff.uid, {{"role", "mecanico"}, {"active", true}});
        disk.fill();
        // Count of disk readings before the upload starts.
        const int readings = *disk.readings;
        const QByteArray photo = jpegOf(1000);
        const auto task = staff.storage->ref(orderPhoto).putData(photo, {"image/jpeg", {}});
        // Refused once, then again after the wait, and still running.
        QTRY_VERIFY_WITH_TIMEOUT(*disk.readings >= readings + 2 || task->state() != UploadTask::State::running, 20000);
        // The wait above ends when readings have grown by two or the task has stopped running,
        // within 20 seconds. The task must still be running.
        QCOMPARE(task->state(), UploadTask::State::running);
        disk.makeRoom();
        // Once there is room, the pending retry succeeds and becomes the day's one upload.
        QCOMPARE(waitTask(task->result()).size, photo.size());
        QCOMPARE(task->state(), UploadTask::State::success);

        const auto pastTheDay = staff.storage->ref(orderPhoto).putData(photo, {"image/jpeg", {}});
        // Same account and same day: the refusal names no wait, so the task ends at once in the
        // error state.
        QCOMPARE(failureOf(pastTheDay->result()).code(), "resource-exhausted");
        QCOMPARE(pastTheDay->state(), UploadTask::State::error);
    }

    void anUnreachableServiceIsUnavailable() {
        // Listens on a free loopback port and then closes it, leaving an address that refuses
        // connections. Both the upload and the address request must fail with unavailable.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        App offline(url, nextFolder(), QString());
        QCOMPARE(failureOf(offline.storage->ref(orderPhoto).putData(jpegOf(100), {"image/jpeg", {}})->result()).code(),
                 "unavailable");
        QCOMPARE(failureOf(offline.storage->ref(orderPhoto).getDownloadURL()).code(), "unavailable");
    }
};

// A GUI-less main, so the tests run on a core application.
QTEST_GUILESS_MAIN(CloudStorageClientTest)
#include "cloud_storage_client_test.moc"
