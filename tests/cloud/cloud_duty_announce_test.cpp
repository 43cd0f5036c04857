/*
 * Checks that commits made by server duties and scheduled jobs reach live client listeners.
 * `prepare` sets access rules, registers a duty that counts each chat's new messages in
 * `counters/{chatId}`, and a job that counts its own runs. The test starts the server with it,
 * signs a client in, listens to both counters, and writes messages as the client.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "support/test_support.h"
#include "util/log.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/access_rules.h>

#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::waitTask;

namespace {

store::Write increment(const std::string& document, const char* field) {
    // A merge with no fields plus an increment transform. The counter document exists after the
    // first message although nothing else writes it.
    store::Write bump = store::Write::merge(store::ResourcePath::parseDocument(document), {});
    bump.transforms.push_back({store::FieldPath::parse(field), store::TransformKind::increment, store::Value{1}});
    return bump;
}

// Signed-in callers read and write "chats/{chatId}/messages/{id}" and read "counters/{id}", which
// only the server's duties write: a duty counts each chat's messages, a job counts its runs.
void prepare(server::CloudServer& server) {
    auto signedIn = [](const auto& request) { return request.auth.has_value(); };
    server.accessRules().add({"chats/{chatId}/messages/{id}", signedIn, signedIn, signedIn});
    server.accessRules().add({"counters/{id}", signedIn, {}, {}});
    server.onDocumentWrite(
        "countMessages", "chats/{chatId}/messages/{id}", {store::DutyEvent::create}, [](const store::DutyContext& c) {
            return store::CommitRequest{{increment("counters/" + c.parameters.at("chatId"), "messages")}, {}};
        });
    server.every("tick", 50'000, [](const store::JobContext&) {
        return store::CommitRequest{{increment("counters/ticks", "runs")}, {}};
    });
}

}  // namespace

// What the server's duties write reaches live listeners as every other commit does.
class CloudDutyAnnounceTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void listenersHearDutyAndJobWrites() {
        CloudTestServer cloud;
        cloud.restart(&prepare);
        // Points the client at the test server under the `velmorant` project name.
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(cloud.baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        cloud::StoreClient store(core, auth);
        // Waits until the auth client has restored its state before creating the user.
        QTRY_VERIFY(auth->isRestored());
        waitTask(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));

        QList<cloud::DocumentSnapshot> counter, ticks;
        QObject context;
        store.doc("counters/c1").onSnapshot(&context, [&](const cloud::DocumentSnapshot& s) { counter << s; });
        store.doc("counters/ticks").onSnapshot(&context, [&](const cloud::DocumentSnapshot& s) { ticks << s; });
        QTRY_VERIFY(!counter.isEmpty());
        // The first snapshot reports the counter as absent, before any message exists.
        QVERIFY(!counter.last().exists);

        // The client writes a message only; the count comes from the duty's own commit.
        waitTask(store.doc("chats/c1/messages/m1").set({{"text", "hola"}}));
        QTRY_VERIFY(counter.last().exists);
        QCOMPARE(counter.last().data.value("messages").toLongLong(), 1);
        // No pending writes: the count arrived from the server, not from a local write by the
        // client.
        QVERIFY(!counter.last().metadata.hasPendingWrites);

        waitTask(store.doc("chats/c1/messages/m2").set({{"text", "¿qué tal?"}}));
        QTRY_COMPARE(counter.last().data.value("messages").toLongLong(), 2);

        // Only requires the job to have run at least once, without relying on how often it fires.
        QTRY_VERIFY(!ticks.isEmpty() && ticks.last().exists && ticks.last().data.value("runs").toLongLong() >= 1);
    }
};

QTEST_GUILESS_MAIN(CloudDutyAnnounceTest)
#include "cloud_duty_announce_test.moc"
