#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "support/test_support.h"
#include "util/log.h"
#include "util/sqlite.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include "documents/store_service.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/document_store.h>
#include <velmorant/store/write.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <stdexcept>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace velmorant;
using cloud::CloudFailure;
using cloud::DocumentChange;
using cloud::FieldValue::serverTimestamp;
using velmorant::testing::CloudTestServer;
using velmorant::testing::waitTask;

namespace {

// Open to every signed-in caller: "chats/{chatId}/messages/{id}" and "counters/{id}".
// "locked/{id}" can be read but never written; a write of "full/{id}" is refused with a reason.
void addTestRules(server::CloudServer& server) {
    auto signedIn = [](const store::Auth& auth) { return auth.has_value(); };
    for (const char* pattern : {"chats/{chatId}/messages/{id}", "counters/{id}"}) {
        server.accessRules().add({pattern, [signedIn](const store::GetRequest& r) { return signedIn(r.auth); },
                                  [signedIn](const store::QueryRequest& r) { return signedIn(r.auth); },
                                  [signedIn](const store::WriteRequest& r) { return signedIn(r.auth); }});
    }
    server.accessRules().add(
        {"locked/{id}", [signedIn](const store::GetRequest& r) { return signedIn(r.auth); }, {}, {}});
    server.accessRules().add({"full/{id}",
                              [signedIn](const store::GetRequest& r) { return signedIn(r.auth); },
                              {},
                              [](const store::WriteRequest&) -> bool {
                                  store::refuseWrite(store::ErrorCode::failedPrecondition, "The slot is full.",
                                                     "SLOT_FULL");
                              }});
}

// How often the service was asked to write "broken/{id}", on which it fails every time as on
// stored data it cannot read.
std::atomic<int> brokenWriteAttempts{0};

void addBrokenRules(server::CloudServer& server) {
    addTestRules(server);
    server.accessRules().add({"broken/{id}",
                              [](const store::GetRequest& r) { return r.auth.has_value(); },
                              {},
                              [](const store::WriteRequest&) -> bool {
                                  ++brokenWriteAttempts;
                                  throw std::runtime_error("stored data of an unexpected shape");
                              }});
}

// The writes kept aside in a store client's local file.
int writesSetAside(const QString& storeFile) {
    server::SqliteDatabase db(storeFile.toStdString());
    auto count = db.prepare("SELECT COUNT(*) FROM queued_writes WHERE set_aside IS NOT NULL");
    count.step();
    return int(count.integer(0));
}

// One app's clients, signed in as their own user.
struct App {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::unique_ptr<cloud::StoreClient> store;

    App(CloudTestServer& cloud, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), QUrl(cloud.baseUrl())});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_unique<cloud::StoreClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1")));
    }
};

// One run of the app on one machine: its clients keep their files in `folder`, the store with
// persistence on. A new Device on the same folder is the app started again.
struct Device {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::unique_ptr<cloud::StoreClient> store;

    Device(const QString& url, const QString& folder, qint64 cacheBytes = 40 << 20) {
        core->initialize({QStringLiteral("velmorant"), QUrl(url)});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_unique<cloud::StoreClient>(core, auth);
        store->setSettings({true, cacheBytes});
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
    }
    QString signUp(const QString& email) {
        return waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
    void signIn(const QString& email) { waitTask(auth->signInWithEmailAndPassword(email, QStringLiteral("secret1"))); }
    // Writes the document and listens until the server's answer is in, so the cache holds it.
    void setAndHear(const QString& path, const QVariantMap& data);
};

// What a document listener was told, in order.
struct DocumentLog {
    QList<cloud::DocumentSnapshot> snapshots;
    QStringList errors;
    const cloud::DocumentSnapshot& last() const { return snapshots.last(); }
    // The listener shows the server's own answer.
    bool settled() const {
        return !snapshots.isEmpty() && !last().metadata.fromCache && !last().metadata.hasPendingWrites;
    }
};

void listenTo(cloud::StoreClient& store, const QString& path, QObject* context, DocumentLog& log) {
    store.doc(path).onSnapshot(
        context, [&log](const cloud::DocumentSnapshot& s) { log.snapshots << s; },
        [&log](const CloudFailure& f) { log.errors << f.code(); });
}

void Device::setAndHear(const QString& path, const QVariantMap& data) {
    waitTask(store->doc(path).set(data));
    DocumentLog log;
    QObject context;
    listenTo(*store, path, &context, log);
    if (!QTest::qWaitFor([&] { return log.settled(); }, 10000)) qFatal("no answer for %s", qPrintable(path));
}

// A payment as the app makes it: a transaction that reads the document it writes.
cloud::StoreClient::TransactionBody paymentAt(cloud::StoreClient* store, const QString& path) {
    return [store, path](cloud::Transaction& transaction) -> QCoro::Task<> {
        co_await transaction.get(store->doc(path));
        transaction.set(store->doc(path), QVariantMap{{"amount", 120}});
    };
}

QString failureCodeOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const CloudFailure& failure) {
        return failure.code();
    }
    return QStringLiteral("no failure");
}

template <typename T>
QString failureCode(QCoro::Task<T>&& task) {
    try {
        waitTask(std::move(task));
    } catch (const CloudFailure& failure) {
        return failure.code();
    }
    return QStringLiteral("no failure");
}

// What a query listener was told, in order.
struct QueryLog {
    QList<cloud::QuerySnapshot> snapshots;
    QStringList errors;
    QStringList ids() const {
        QStringList out;
        for (const auto& d : snapshots.last().documents) out << d.id;
        return out;
    }
};

}  // namespace

class CloudStoreClientTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<CloudTestServer> cloud_;
    int run_ = 0;

    QString nextFolder() { return folders_.applicationFolder() + QStringLiteral("/app%1").arg(++run_); }

    // A service on the disk the test sets, and a device signed up to it; then the disk is down to its floor.
    std::unique_ptr<Device> signedUpAtTheFloor(const testing::TestDisk& disk) {
        cloud_ = std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), false,
                                                   [disk](server::ServerConfig& config) { disk.configure(config); });
        cloud_->restart(&addTestRules);
        auto device = std::make_unique<Device>(cloud_->baseUrl(), nextFolder());
        device->signUp("ana@example.com");
        disk.fill();
        return device;
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }
    void init() {
        cloud_ = std::make_unique<CloudTestServer>();
        cloud_->restart(&addTestRules);
    }
    void cleanup() { cloud_.reset(); }

    // A just-sent message joins a newest-first list at once, on top, its pending server time
    // reading as null; the commit then brings the real time. A second client sees it too.
    void aPendingWriteShowsAtOnceAndReachesOtherClients() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        App ben(*cloud_, nextFolder(), "ben@example.com");
        auto messages = ana.store->collection("chats/c1/messages");
        waitTask(messages.doc("old").set({{"text", "hola"}, {"createdAt", QDateTime::currentDateTimeUtc()}}));

        const auto newestFirst = [](cloud::StoreClient& store) {
            return store.collection("chats/c1/messages").orderBy("createdAt", true);
        };
        QueryLog anaLog, benLog;
        QObject context;
        newestFirst(*ana.store).onSnapshot(&context, [&](const cloud::QuerySnapshot& s) { anaLog.snapshots << s; });
        newestFirst(*ben.store).onSnapshot(&context, [&](const cloud::QuerySnapshot& s) { benLog.snapshots << s; });
        QTRY_COMPARE(anaLog.snapshots.size(), 1);
        QTRY_COMPARE(benLog.snapshots.size(), 1);
        QCOMPARE(anaLog.ids(), QStringList{"old"});

        auto sent = messages.doc("new").set({{"text", "¿qué tal?"}, {"createdAt", serverTimestamp()}});
        // Shown before the server has answered: first, with a null time and a pending write.
        QCOMPARE(anaLog.snapshots.size(), 2);
        const auto echo = anaLog.snapshots.last();
        QCOMPARE(anaLog.ids(), (QStringList{"new", "old"}));
        QVERIFY(echo.metadata.hasPendingWrites);
        QCOMPARE(echo.documents.first().data.value("createdAt").typeId(), QMetaType::Nullptr);
        QCOMPARE(echo.changes.size(), 1);
        QCOMPARE(echo.changes.first().type, DocumentChange::Type::added);
        QCOMPARE(echo.changes.first().newIndex, 0);

        waitTask(std::move(sent));
        QTRY_VERIFY(!anaLog.snapshots.last().metadata.hasPendingWrites);
        QCOMPARE(anaLog.ids(), (QStringList{"new", "old"}));
        QCOMPARE(anaLog.snapshots.last().documents.first().data.value("createdAt").typeId(), QMetaType::QDateTime);
        QTRY_COMPARE(benLog.snapshots.last().documents.size(), 2);
        QCOMPARE(benLog.ids(), (QStringList{"new", "old"}));
    }

    // A refused write shows while pending, then goes; its task fails with the server's code.
    void aRefusedWriteRollsItsEchoBack() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        QList<cloud::DocumentSnapshot> seen;
        QObject context;
        ana.store->doc("locked/x").onSnapshot(&context, [&](const cloud::DocumentSnapshot& s) { seen << s; });
        QTRY_COMPARE(seen.size(), 1);
        QVERIFY(!seen.last().exists);

        auto write = ana.store->doc("locked/x").set({{"n", 1}});
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.last().exists && seen.last().metadata.hasPendingWrites);
        QCOMPARE(failureCode(std::move(write)), "permission-denied");
        QCOMPARE(seen.size(), 3);
        QVERIFY(!seen.last().exists && !seen.last().metadata.hasPendingWrites);
    }

    // A refusal the service gives a reason keeps it in the failure; others carry none.
    void aRefusalKeepsItsReason() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        const auto refusalOf = [&](const QString& path) {
            try {
                waitTask(ana.store->doc(path).set({{"n", 1}}));
            } catch (const CloudFailure& failure) {
                return failure.code() + QLatin1Char(' ') + failure.reason();
            }
            return QStringLiteral("no failure");
        };
        QCOMPARE(refusalOf("full/x"), "failed-precondition SLOT_FULL");
        QCOMPARE(refusalOf("locked/x"), "permission-denied ");
    }

    // Updates with dotted paths and the write sentinels, as the server applies them.
    void updatesAndSentinels() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        auto counter = ana.store->doc("counters/c");
        QCOMPARE(failureCode(counter.update({{"n", 1}})), "not-found");
        waitTask(counter.set(
            {{"n", 1}, {"tags", QVariantList{"a"}}, {"prefs", QVariantMap{{"chat", true}, {"mail", true}}}}));
        waitTask(counter.update({{"n", cloud::FieldValue::increment(qint64(2))},
                                 {"tags", cloud::FieldValue::arrayUnion({"a", "b"})},
                                 {"prefs.mail", cloud::FieldValue::deleteField()},
                                 {"prefs.`odd.key`", 7}}));
        const auto got = waitTask(counter.get());
        QCOMPARE(got.data.value("n").toLongLong(), 3);
        QCOMPARE(got.data.value("n").typeId(), QMetaType::LongLong);
        QCOMPARE(got.data.value("tags").toList(), (QVariantList{"a", "b"}));
        QCOMPARE(got.data.value("prefs").toMap(), (QVariantMap{{"chat", true}, {"odd.key", qint64(7)}}));
        waitTask(counter.set({{"extra", QVariant::fromValue(nullptr)}}, true));
        const auto merged = waitTask(counter.get());
        QVERIFY(merged.data.contains("n") && merged.data.value("extra").typeId() == QMetaType::Nullptr);
        QCOMPARE(failureCode(counter.set({{"bad", QVariant::fromValue(QPoint(1, 2))}})), "invalid-argument");
    }

    // Every kind the app writes comes back as the same kind and value.
    void valuesKeepTheirKinds() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, QTimeZone::utc());
        const QVariantMap data{{"integer", qint64(1) << 40},
                               {"real", 2.5},
                               {"text", QStringLiteral("señal")},
                               {"flag", true},
                               {"nothing", QVariant::fromValue(nullptr)},
                               {"when", when},
                               {"raw", QByteArray("\x00\xff", 2)},
                               {"list", QVariantList{qint64(1), QStringLiteral("a")}},
                               {"map", QVariantMap{{"inner", qint64(3)}}}};
        waitTask(ana.store->doc("counters/kinds").set(data));
        const QVariantMap got = waitTask(ana.store->doc("counters/kinds").get()).data;
        QCOMPARE(got.keys(), data.keys());
        for (const auto& key : data.keys()) {
            QVERIFY2(got.value(key).typeId() == data.value(key).typeId(), qPrintable(key));
            QVERIFY2(got.value(key) == data.value(key), qPrintable(key));
        }
    }

    // A transaction whose read changed before it committed runs again and keeps both changes.
    void aTransactionIsRetriedOnConflict() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        App ben(*cloud_, nextFolder(), "ben@example.com");
        waitTask(ana.store->doc("counters/c").set({{"n", 1}}));
        int attempts = 0;
        waitTask(ana.store->runTransaction([&](cloud::Transaction& transaction) -> QCoro::Task<> {
            const auto read = co_await transaction.get(ana.store->doc("counters/c"));
            if (++attempts == 1) {
                QVariantMap other;
                other.insert("n", 10);
                co_await ben.store->doc("counters/c").set(other);
            }
            QVariantMap next;
            next.insert("n", read.data.value("n").toLongLong() + 1);
            transaction.set(ana.store->doc("counters/c"), next);
        }));
        QCOMPARE(attempts, 2);
        QCOMPARE(waitTask(ana.store->doc("counters/c").get()).data.value("n").toLongLong(), 11);
    }

    // A dropped listen connection comes back by itself; the listener gets what changed meanwhile
    // and never an error.
    void aDroppedConnectionResumesWithoutMissingAChange() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        App ben(*cloud_, nextFolder(), "ben@example.com");
        QueryLog log;
        QObject context;
        ana.store->collection("chats/c1/messages")
            .orderBy("n")
            .onSnapshot(
                &context, [&](const cloud::QuerySnapshot& s) { log.snapshots << s; },
                [&](const CloudFailure& f) { log.errors << f.code(); });
        QTRY_COMPARE(log.snapshots.size(), 1);
        QTRY_VERIFY(ana.store->isListening());

        ana.store->dropListenConnection();
        QVERIFY(!ana.store->isListening());
        waitTask(ben.store->collection("chats/c1/messages").doc("m1").set({{"n", 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(ana.store->isListening(), 10000);
        QTRY_COMPARE(log.ids(), QStringList{"m1"});
        QCOMPARE(log.snapshots.last().changes.size(), 1);
        QCOMPARE(log.snapshots.last().changes.first().type, DocumentChange::Type::added);
        QVERIFY(log.errors.isEmpty());
    }

    // A listener whose socket falls behind (the service closes it rather than hold what it has not
    // read) opens another and shows every change it missed, without an error.
    void aListenerThatFellBehindResumes() {
        cloud_ = std::make_unique<CloudTestServer>(
            server::AuthLimits{}, QString(), false,
            [](server::ServerConfig& config) { config.maxWebSocketQueuedBytes = 256 << 10; });
        cloud_->restart(&addTestRules);
        App ana(*cloud_, nextFolder(), "ana@example.com");
        QueryLog log;
        QObject context;
        ana.store->collection("chats/c1/messages")
            .orderBy("n")
            .onSnapshot(
                &context, [&](const cloud::QuerySnapshot& s) { log.snapshots << s; },
                [&](const CloudFailure& f) { log.errors << f.code(); });
        QTRY_VERIFY(ana.store->isListening());
        QTRY_VERIFY(!log.snapshots.isEmpty() && !log.snapshots.last().metadata.fromCache);
        QSignalSpy connection(ana.store.get(), &cloud::StoreClient::listenConnectionChanged);

        std::mutex mutex;
        std::condition_variable changed;
        bool fellBehind = false;
        server::setLogSink([&](const std::string& line) {
            if (line.find("fell behind") == std::string::npos) return;
            std::lock_guard lock(mutex);
            fellBehind = true;
            changed.notify_all();
        });
        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        // Large changes from another thread while this one (and ana's socket) reads nothing.
        std::thread writer([&] {
            const std::string text(100 << 10, 'x');
            for (int i = 1; i <= 2000 && !stop; ++i) {
                cloud_->server().onIoThread([&] {
                    cloud_->server().documents().commitAsServer(
                        {{store::Write::set(
                             store::ResourcePath::parseDocument("chats/c1/messages/m" + std::to_string(i % 10)),
                             {{"n", store::Value{std::int64_t(i)}}, {"text", store::Value{text}}})},
                         {}});
                });
                written = i;
            }
        });
        {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return fellBehind; });
        }
        stop = true;
        writer.join();
        server::setLogSink([](const std::string&) {});
        QVERIFY(fellBehind);
        // The documents with the last numbers written, as the server has them: ten once ten were
        // written, fewer when a small socket buffer let the reader fall behind sooner.
        const int last = written;
        const int kept = std::min(last, 10);
        QTRY_VERIFY_WITH_TIMEOUT(
            log.snapshots.last().documents.size() == kept &&
                log.snapshots.last().documents.first().data.value("n").toInt() == last - kept + 1 &&
                log.snapshots.last().documents.last().data.value("n").toInt() == last &&
                !log.snapshots.last().metadata.fromCache,
            60000);
        // It got there over a new socket: the old one was closed.
        QTRY_VERIFY(ana.store->isListening());
        QVERIFY(connection.contains(QVariantList{false}));
        QVERIFY(log.errors.isEmpty());
    }

    // Writes made while the service is down show at once, survive the app's end, and reach the
    // server once, in order, when a later run finds it back; sent again as if their answer had been
    // lost, they are not applied twice.
    void queuedWritesSurviveARestartAndApplyOnceInOrder() {
        const QString folder = nextFolder();
        const QString storeFile = folder + "/store-velmorant.sqlite3";
        const QString copy = folder + "/copy";
        std::vector<QCoro::Task<>> writes;
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            waitTask(device.store->doc("counters/c").set({{"n", 0}}));
            DocumentLog log;
            QObject context;
            listenTo(*device.store, "counters/c", &context, log);
            QTRY_VERIFY(log.settled());

            cloud_->stop();
            writes.push_back(device.store->doc("counters/c")
                                 .update({{"n", cloud::FieldValue::increment(qint64(1))},
                                          {"log", cloud::FieldValue::arrayUnion({"first"})}}));
            writes.push_back(device.store->doc("counters/c")
                                 .update({{"n", cloud::FieldValue::increment(qint64(10))},
                                          {"log", cloud::FieldValue::arrayUnion({"second"})}}));
            QCOMPARE(log.last().data.value("n").toLongLong(), 11);
            QVERIFY(log.last().metadata.hasPendingWrites);

            // The file as it stands now: both writes queued, as if their answers would be lost later.
            QDir().mkpath(copy);
            for (const QString suffix : {"", "-wal"})
                if (QFile::exists(storeFile + suffix)) QVERIFY(QFile::copy(storeFile + suffix, copy + "/f" + suffix));
        }
        for (auto& write : writes) QCOMPARE(failureCode(std::move(write)), "cancelled");

        // A run that starts without the service shows the queued writes at once, and sends them
        // when the service is back.
        const auto counterAfterRestart = [&] {
            Device device(cloud_->baseUrl(), folder);
            DocumentLog log;
            QObject context;
            listenTo(*device.store, "counters/c", &context, log);
            [&] {
                QTRY_VERIFY(!log.snapshots.isEmpty());
                QCOMPARE(log.snapshots.first().data.value("n").toLongLong(), 11);
                QVERIFY(log.snapshots.first().metadata.hasPendingWrites && log.snapshots.first().metadata.fromCache);
            }();
            cloud_->restart(&addTestRules);
            [&] { QTRY_VERIFY_WITH_TIMEOUT(log.settled(), 15000); }();
            QVariantMap counter = log.last().data;
            cloud_->stop();
            return counter;
        };
        QVariantMap counter = counterAfterRestart();
        QCOMPARE(counter.value("n").toLongLong(), 11);
        QCOMPARE(counter.value("log").toList(), (QVariantList{"first", "second"}));

        for (const QString suffix : {"", "-wal", "-shm"}) QFile::remove(storeFile + suffix);
        for (const QString suffix : {"", "-wal"})
            if (QFile::exists(copy + "/f" + suffix)) QVERIFY(QFile::copy(copy + "/f" + suffix, storeFile + suffix));
        counter = counterAfterRestart();
        QCOMPARE(counter.value("n").toLongLong(), 11);
        QCOMPARE(counter.value("log").toList(), (QVariantList{"first", "second"}));
        cloud_->restart(&addTestRules);
    }

    // After a restart a listener first shows what the last run cached, then the server's answer;
    // a query too.
    void theCacheAnswersBeforeTheServer() {
        const QString folder = nextFolder();
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            waitTask(device.store->doc("counters/c").set({{"n", 5}}));
            waitTask(device.store->doc("chats/c1/messages/m1").set({{"n", 1}}));
            DocumentLog log;
            QueryLog query;
            QObject context;
            listenTo(*device.store, "counters/c", &context, log);
            device.store->collection("chats/c1/messages")
                .orderBy("n")
                .onSnapshot(&context, [&](const cloud::QuerySnapshot& s) { query.snapshots << s; });
            QTRY_VERIFY(log.settled());
            QTRY_VERIFY(!query.snapshots.isEmpty() && !query.snapshots.last().metadata.fromCache);
        }
        App ben(*cloud_, nextFolder(), "ben@example.com");
        waitTask(ben.store->doc("counters/c").set({{"n", 6}}));
        waitTask(ben.store->doc("chats/c1/messages/m2").set({{"n", 2}}));

        Device device(cloud_->baseUrl(), folder);
        DocumentLog log;
        QueryLog query;
        QObject context;
        listenTo(*device.store, "counters/c", &context, log);
        device.store->collection("chats/c1/messages")
            .orderBy("n")
            .onSnapshot(&context, [&](const cloud::QuerySnapshot& s) { query.snapshots << s; });
        QTRY_VERIFY(!log.snapshots.isEmpty());
        QVERIFY(log.snapshots.first().metadata.fromCache);
        QCOMPARE(log.snapshots.first().data.value("n").toLongLong(), 5);
        QTRY_VERIFY(!query.snapshots.isEmpty());
        QVERIFY(query.snapshots.first().metadata.fromCache);
        QCOMPARE(query.snapshots.first().documents.size(), 1);

        QTRY_VERIFY(log.settled());
        QCOMPARE(log.last().data.value("n").toLongLong(), 6);
        QTRY_VERIFY(!query.snapshots.last().metadata.fromCache);
        QCOMPARE(query.ids(), (QStringList{"m1", "m2"}));
        QVERIFY(log.errors.isEmpty());
    }

    // A listener that ends before the server answered (a page reading a document once, from the
    // cache) still leaves the server's answer in the cache: a document deleted meanwhile is missing
    // at the next start too, instead of being offered from the cache run after run.
    void aDocumentTheServerReportsMissingIsMissingAtTheNextStart() {
        const QString folder = nextFolder();
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            device.setAndHear("counters/gone", {{"n", 1}});
        }
        App ben(*cloud_, nextFolder(), "ben@example.com");
        waitTask(ben.store->doc("counters/gone").remove());

        {
            Device device(cloud_->baseUrl(), folder);
            // The listen connection is open, so the next target goes to the server at once.
            DocumentLog other;
            QObject context;
            listenTo(*device.store, "counters/other", &context, other);
            QTRY_VERIFY(other.settled());
            int told = 0;
            cloud::ListenerRegistration once =
                device.store->doc("counters/gone").onSnapshot(&context, [&told](const cloud::DocumentSnapshot&) {
                    ++told;
                });
            once.remove();
            // Answers come in order: once a later target has its answer, the ended one had its own.
            DocumentLog later;
            listenTo(*device.store, "counters/later", &context, later);
            QTRY_VERIFY(later.settled());
            QCOMPARE(told, 0);
        }

        cloud_->stop();
        Device device(cloud_->baseUrl(), folder);
        DocumentLog log;
        QObject context;
        listenTo(*device.store, "counters/gone", &context, log);
        QTRY_VERIFY(!log.snapshots.isEmpty());
        QVERIFY(log.last().metadata.fromCache);
        QVERIFY(!log.last().exists);
    }

    // Past its bound the cache lets the least recently used documents go.
    void theCacheKeepsToItsBound() {
        const QString folder = nextFolder();
        const qint64 bound = cloud::StoreSettings::minimumCacheSizeBytes;
        const QString big(300 * 1024, QLatin1Char('x'));
        {
            Device device(cloud_->baseUrl(), folder, bound);
            device.signUp("ana@example.com");
            for (int i = 0; i < 5; ++i) {
                const QString path = QStringLiteral("counters/big%1").arg(i);
                waitTask(device.store->doc(path).set({{"text", big}}));
                DocumentLog log;
                QObject context;
                listenTo(*device.store, path, &context, log);
                QTRY_VERIFY(log.settled());
            }
        }
        cloud_->stop();
        Device device(cloud_->baseUrl(), folder, bound);
        DocumentLog oldest, newest;
        QObject context;
        listenTo(*device.store, "counters/big0", &context, oldest);
        listenTo(*device.store, "counters/big4", &context, newest);
        QTRY_VERIFY(!oldest.snapshots.isEmpty() && !newest.snapshots.isEmpty());
        QVERIFY(oldest.last().metadata.fromCache && !oldest.last().exists);
        QVERIFY(newest.last().metadata.fromCache && newest.last().exists);
        QCOMPARE(newest.last().data.value("text").toString(), big);
    }

    // A queued write the server refuses leaves the queue and its echo goes; its caller gets the
    // server's code, and the writes after it still go.
    void aRefusedQueuedWriteIsRolledBack() {
        const QString folder = nextFolder();
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            cloud_->stop();
            DocumentLog locked;
            QObject context;
            listenTo(*device.store, "locked/x", &context, locked);
            auto refused = device.store->doc("locked/x").set({{"n", 1}});
            auto accepted = device.store->doc("counters/after").set({{"n", 1}});
            QTRY_VERIFY(!locked.snapshots.isEmpty() && locked.last().exists);
            QVERIFY(locked.last().metadata.hasPendingWrites);

            cloud_->restart(&addTestRules);
            QCOMPARE(failureCode(std::move(refused)), "permission-denied");
            QVERIFY(!locked.last().exists && !locked.last().metadata.hasPendingWrites);
            waitTask(std::move(accepted));
        }
        // Nothing of it is left for a later run.
        Device device(cloud_->baseUrl(), folder);
        DocumentLog locked;
        QObject context;
        listenTo(*device.store, "locked/x", &context, locked);
        QTRY_VERIFY(locked.settled());
        QVERIFY(!locked.last().exists);
        QVERIFY(std::none_of(locked.snapshots.begin(), locked.snapshots.end(),
                             [](const cloud::DocumentSnapshot& s) { return s.metadata.hasPendingWrites; }));
    }

    // A write the service fails on every time is tried again a few times, then counts as refused:
    // its echo goes, its caller gets "internal", it stays aside in the local file, and the user's
    // later writes land, in this run and the next.
    void aWriteTheServiceKeepsFailingOnDoesNotBlockLaterWrites() {
        cloud_->restart(&addBrokenRules);
        brokenWriteAttempts = 0;
        const QString folder = nextFolder();
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            DocumentLog broken;
            QObject context;
            listenTo(*device.store, "broken/x", &context, broken);
            auto poisoned = device.store->doc("broken/x").set({{"n", 1}});
            auto later = device.store->doc("counters/after").set({{"n", 1}});
            QCOMPARE(failureCode(std::move(poisoned)), "internal");
            QVERIFY(brokenWriteAttempts > 1);
            QTRY_VERIFY(!broken.snapshots.isEmpty() && !broken.last().exists &&
                        !broken.last().metadata.hasPendingWrites);
            waitTask(std::move(later));
        }
        QCOMPARE(writesSetAside(folder + "/store-velmorant.sqlite3"), 1);

        const int attempts = brokenWriteAttempts;
        Device device(cloud_->baseUrl(), folder);
        waitTask(device.store->doc("counters/next-run").set({{"n", 2}}));
        DocumentLog broken;
        QObject context;
        listenTo(*device.store, "broken/x", &context, broken);
        QTRY_VERIFY(broken.settled());
        QVERIFY(!broken.last().exists);
        QCOMPARE(int(brokenWriteAttempts), attempts);  // not sent again
    }

    // A write past the account's allowance is refused for good: the queue drops it at once (its
    // caller gets "resource-exhausted", its echo goes, nothing stays in the local file) and the
    // user's later writes land.
    void aWritePastTheAllowanceIsDroppedAndLaterWritesGo() {
        cloud_ = std::make_unique<CloudTestServer>(
            server::AuthLimits{}, QString(), false,
            [](server::ServerConfig& config) { config.storedBytesPerAccount = 4096; });
        cloud_->restart(&addTestRules);
        const QString folder = nextFolder();
        Device device(cloud_->baseUrl(), folder);
        device.signUp("ana@example.com");
        DocumentLog big;
        QObject context;
        listenTo(*device.store, "counters/big", &context, big);
        auto refused = device.store->doc("counters/big").set({{"text", QString(8000, QLatin1Char('x'))}});
        auto later = device.store->doc("counters/after").set({{"n", 1}});
        QCOMPARE(failureCode(std::move(refused)), "resource-exhausted");
        waitTask(std::move(later));
        QTRY_VERIFY(!big.snapshots.isEmpty() && !big.last().exists && !big.last().metadata.hasPendingWrites);
        QVERIFY(!cloud_->stored("counters/big"));
        QVERIFY(cloud_->stored("counters/after"));
        QCOMPARE(writesSetAside(folder + "/store-velmorant.sqlite3"), 0);
    }

    // Below the disk's floor the service refuses a growing write for now: the queue keeps it (its
    // echo shows, its caller waits, its user's later writes wait behind it) and sends it again
    // after the wait the service named, until there is room; then both land, in order.
    void aWriteHeldAtTheDiskFloorGoesOnceThereIsRoom() {
        const testing::TestDisk disk;
        const std::unique_ptr<Device> device = signedUpAtTheFloor(disk);
        const int readings = *disk.readings;
        DocumentLog status;
        QObject context;
        listenTo(*device->store, "counters/status", &context, status);
        auto held = device->store->doc("counters/status").set({{"status", "entregada"}});
        auto behind = device->store->doc("counters/payment").set({{"amount", 120}});
        // A transaction (a payment as the app makes it) is sent at once and waits the same way.
        auto paid = device->store->runTransaction(paymentAt(device->store.get(), "counters/paid"));
        // Each refused twice at least: once, then again after the wait.
        QTRY_VERIFY_WITH_TIMEOUT(*disk.readings >= readings + 4, 20000);
        QVERIFY(!cloud_->stored("counters/status") && !cloud_->stored("counters/payment") &&
                !cloud_->stored("counters/paid"));
        QTRY_VERIFY(!status.snapshots.isEmpty() && status.last().exists && status.last().metadata.hasPendingWrites);
        disk.makeRoom();
        waitTask(std::move(held));
        waitTask(std::move(behind));
        waitTask(std::move(paid));
        QVERIFY(cloud_->stored("counters/status") && cloud_->stored("counters/payment") &&
                cloud_->stored("counters/paid"));
        QTRY_VERIFY(status.settled() && status.last().data.value("status") == QStringLiteral("entregada"));
    }

    // A transaction refused at the disk's floor (a status change or a payment as the app makes
    // them) is never dropped: it waits for as long as the floor holds, past the longest single
    // wait, its echo showing, and lands once there is room.
    void aTransactionAtTheDiskFloorWaitsForRoomHoweverLong() {
        const testing::TestDisk disk;
        const std::unique_ptr<Device> device = signedUpAtTheFloor(disk);
        const int readings = *disk.readings;
        QElapsedTimer held;
        held.start();
        auto outcome = std::make_shared<std::optional<QString>>();
        [](cloud::StoreClient* store, std::shared_ptr<std::optional<QString>> outcome) -> QCoro::Task<> {
            try {
                cloud::StoreClient::TransactionBody body = paymentAt(store, "counters/paid");
                co_await store->runTransaction(std::move(body));
                *outcome = QStringLiteral("ok");
            } catch (const CloudFailure& failure) {
                *outcome = failure.code();
            }
        }(device->store.get(), outcome);
        // Refused again and again for longer than the longest single wait (60 s), and still waiting.
        const auto pastTheLongestWait = [&] { return held.elapsed() > 62'000 && *disk.readings >= readings + 2; };
        QTRY_VERIFY_WITH_TIMEOUT(pastTheLongestWait() || outcome->has_value(), 120'000);
        QVERIFY2(!outcome->has_value(), qPrintable(outcome->value_or(QString())));
        QVERIFY(!cloud_->stored("counters/paid"));
        disk.makeRoom();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), 30'000);
        QCOMPARE(**outcome, QStringLiteral("ok"));
        QVERIFY(cloud_->stored("counters/paid"));
    }

    // Past its pace an account's commit is refused for now: the queue sends it again after the
    // wait, and every write lands.
    void aWriteRefusedForItsPaceIsSentAgain() {
        cloud_ =
            std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), false, [](server::ServerConfig& config) {
                config.writeBurstPerAccount = 2;
                config.writesPerAccountPerSecond = 2;
            });
        cloud_->restart(&addTestRules);
        Device device(cloud_->baseUrl(), nextFolder());
        device.signUp("ana@example.com");
        std::vector<QCoro::Task<>> writes;
        for (int n = 0; n < 5; ++n)
            writes.push_back(device.store->doc(QStringLiteral("counters/c%1").arg(n)).set({{"n", n}}));
        for (auto& write : writes) waitTask(std::move(write));
        for (int n = 0; n < 5; ++n) QVERIFY(cloud_->stored(QStringLiteral("counters/c%1").arg(n)));
    }

    // The next user of the machine sees neither the cache nor the queued writes of the one before;
    // those writes go when their maker signs in again.
    void anotherUserSeesNothingOfThePrevious() {
        const QString folder = nextFolder();
        QCoro::Task<> queued;
        {
            Device device(cloud_->baseUrl(), folder);
            device.signUp("ana@example.com");
            waitTask(device.store->doc("counters/c").set({{"n", 1}}));
            DocumentLog log;
            QObject context;
            listenTo(*device.store, "counters/c", &context, log);
            QTRY_VERIFY(log.settled());
            cloud_->stop();
            queued = device.store->doc("counters/c").set({{"n", 2}});
        }
        QCOMPARE(failureCode(std::move(queued)), "cancelled");

        // The next run starts without the service, with ana's sign-in, cache and queued write; she signs out.
        Device device(cloud_->baseUrl(), folder);
        QVERIFY(device.auth->currentUser());
        device.auth->signOut();
        cloud_->restart(&addTestRules);
        device.signUp("ben@example.com");

        DocumentLog log;
        QObject context;
        listenTo(*device.store, "counters/c", &context, log);
        QTRY_VERIFY(!log.snapshots.isEmpty());
        QVERIFY(!log.snapshots.first().metadata.fromCache);
        QVERIFY(!log.snapshots.first().metadata.hasPendingWrites);
        QCOMPARE(log.snapshots.first().data.value("n").toLongLong(), 1);

        device.auth->signOut();  // ends ben's listener: the rules want a signed-in caller
        device.signIn("ana@example.com");
        DocumentLog again;
        listenTo(*device.store, "counters/c", &context, again);
        QTRY_VERIFY(again.settled() && again.last().data.value("n").toLongLong() == 2);
    }

    // Settings are given before the first use; a change afterwards is refused, the same ones are not.
    void settingsComeBeforeTheFirstUse() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        QCOMPARE(failureCodeOf([&] { ana.store->setSettings({true, 1000}); }), "invalid-argument");
        ana.store->setSettings({true, cloud::StoreSettings::unlimitedCacheSize});
        ana.store->collection("counters");
        QCOMPARE(failureCodeOf([&] { ana.store->setSettings({false, 40 << 20}); }), "failed-precondition");
        ana.store->setSettings({true, cloud::StoreSettings::unlimitedCacheSize});
        QCOMPARE(ana.store->settings().cacheSizeBytes, cloud::StoreSettings::unlimitedCacheSize);
    }

    // Signing out is carried to the socket: the user's own document listener ends with permission-denied.
    void signingOutEndsListenersTheRulesNoLongerAllow() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        const QString uid = ana.auth->currentUser()->uid;
        QStringList errors;
        int snapshots = 0;
        QObject context;
        ana.store->doc("users/" + uid)
            .onSnapshot(
                &context, [&](const cloud::DocumentSnapshot&) { ++snapshots; },
                [&](const CloudFailure& f) { errors << f.code(); });
        QTRY_COMPARE(snapshots, 1);
        ana.auth->signOut();
        QTRY_COMPARE(errors, QStringList{"permission-denied"});
    }
};

QTEST_MAIN(CloudStoreClientTest)
#include "cloud_store_client_test.moc"
