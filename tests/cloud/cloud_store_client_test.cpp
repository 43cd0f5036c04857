#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "support/test_support.h"
#include "util/log.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/access_rules.h>

#include <QTimeZone>
#include <QtTest>

using namespace velmorant;
using cloud::CloudFailure;
using cloud::DocumentChange;
using cloud::FieldValue::serverTimestamp;
using velmorant::testing::CloudTestServer;
using velmorant::testing::waitTask;

namespace {

// Open to every signed-in caller: "chats/{chatId}/messages/{id}" and "counters/{id}".
// "locked/{id}" can be read but never written.
void addTestRules(server::CloudServer& server) {
    auto signedIn = [](const store::Auth& auth) { return auth.has_value(); };
    for (const char* pattern : {"chats/{chatId}/messages/{id}", "counters/{id}"}) {
        server.accessRules().add({pattern, [signedIn](const store::GetRequest& r) { return signedIn(r.auth); },
                                  [signedIn](const store::QueryRequest& r) { return signedIn(r.auth); },
                                  [signedIn](const store::WriteRequest& r) { return signedIn(r.auth); }});
    }
    server.accessRules().add({"locked/{id}", [signedIn](const store::GetRequest& r) { return signedIn(r.auth); }, {}, {}});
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

private slots:
    void initTestCase() { server::setLogSink([](const std::string&) {}); }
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

    // Updates with dotted paths and the write sentinels, as the server applies them.
    void updatesAndSentinels() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        auto counter = ana.store->doc("counters/c");
        QCOMPARE(failureCode(counter.update({{"n", 1}})), "not-found");
        waitTask(counter.set({{"n", 1}, {"tags", QVariantList{"a"}}, {"prefs", QVariantMap{{"chat", true}, {"mail", true}}}}));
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
        ana.store->collection("chats/c1/messages").orderBy("n").onSnapshot(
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

    // Signing out is carried to the socket: the user's own document listener ends with permission-denied.
    void signingOutEndsListenersTheRulesNoLongerAllow() {
        App ana(*cloud_, nextFolder(), "ana@example.com");
        const QString uid = ana.auth->currentUser()->uid;
        QStringList errors;
        int snapshots = 0;
        QObject context;
        ana.store->doc("users/" + uid).onSnapshot(&context, [&](const cloud::DocumentSnapshot&) { ++snapshots; },
                                                  [&](const CloudFailure& f) { errors << f.code(); });
        QTRY_COMPARE(snapshots, 1);
        ana.auth->signOut();
        QTRY_COMPARE(errors, QStringList{"permission-denied"});
    }
};

QTEST_MAIN(CloudStoreClientTest)
#include "cloud_store_client_test.moc"
