#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"

#include <velmorant/store/access_rules.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;

namespace {

// A member deep inside a reply: "changes.0.type".
QJsonValue pick(const QJsonValue& root, const QString& path) {
    QJsonValue value = root;
    for (const auto& part : path.split('.')) {
        bool index = false;
        const int at = part.toInt(&index);
        value = index ? value.toArray().at(at) : value.toObject().value(part);
    }
    return value;
}

QJsonObject text(const QString& value) { return {{"stringValue", value}}; }

// A set (or, with a mask, an update) of one document.
QJsonObject writeOf(const QString& name, const QJsonObject& fields, const QStringList& mask = {}) {
    QJsonObject write{{"update", QJsonObject{{"name", name}, {"fields", fields}}}};
    if (!mask.isEmpty()) write["updateMask"] = QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}};
    return write;
}

QJsonObject commitOf(const QJsonArray& writes) { return {{"writes", writes}}; }

struct Account {
    QString uid;
    QByteArray token;
};

Account signUp(CloudTestServer& cloud, const QString& email) {
    const auto reply = cloud.signUp(email);
    return {reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8()};
}

// Messages exchanged over the listen socket, read in order.
class ListenClient {
public:
    explicit ListenClient(CloudTestServer& cloud) : received_(&socket_, &QWebSocket::textMessageReceived) {
        socket_.open(QUrl(cloud.baseUrl().replace("http://", "ws://") + "/v1/store:listen"));
    }
    bool connected() { return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000); }
    void send(const QJsonObject& message) { socket_.sendTextMessage(QJsonDocument(message).toJson(QJsonDocument::Compact)); }
    // The next message holding `member`, skipping others.
    QJsonObject next(const QString& member) {
        for (;;) {
            while (read_ < received_.size()) {
                const auto message = QJsonDocument::fromJson(received_.at(read_++).first().toString().toUtf8()).object();
                if (message.contains(member)) return message.value(member).toObject();
            }
            if (!received_.wait(5000)) return {};
        }
    }

private:
    QWebSocket socket_;
    QSignalSpy received_;
    qsizetype read_ = 0;
};

// Staff-only chats: readable and queryable by any caller whose claims say "staff".
store::CollectionRules staffChats() {
    auto isStaff = [](const store::Auth& auth) { return auth && auth->claims.value("role", "") == "staff"; };
    return {"chats/{chatId}",
            [isStaff](const store::GetRequest& r) { return isStaff(r.auth); },
            [isStaff](const store::QueryRequest& r) { return isStaff(r.auth); },
            [isStaff](const store::WriteRequest& r) { return isStaff(r.auth); }};
}

}  // namespace

class CloudStoreServerTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() { server::setLogSink([](const std::string&) {}); }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    // A user writes the keys the app writes in their own document and reads it back, typed.
    void aUserWritesAndReadsTheirOwnDocument() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const auto commit = cloud.postJson(
            "/v1/store:commit",
            commitOf({writeOf("users/" + ana.uid, {{"role", text("owner")}, {"locale", text("es")},
                                                   {"notificationPrefs", QJsonObject{{"mapValue", QJsonObject{{"fields",
                                                       QJsonObject{{"chat", QJsonObject{{"booleanValue", true}}}}}}}}}})}),
            ana.token);
        QCOMPARE(commit.status, 200);
        QVERIFY(!commit.body.value("commitTime").toString().isEmpty());

        const auto got = cloud.postJson("/v1/store:get", {{"name", "users/" + ana.uid}}, ana.token);
        QCOMPARE(got.status, 200);
        const auto fields = got.body.value("document").toObject().value("fields").toObject();
        QCOMPARE(fields.value("role").toObject().value("stringValue").toString(), "owner");
        QCOMPARE(got.body.value("document").toObject().value("updateTime"), commit.body.value("commitTime"));

        const auto missing = cloud.postJson("/v1/store:get", {{"name", "users/" + ana.uid + "/x/y"}}, ana.token);
        QCOMPARE(missing.errorStatus(), "PERMISSION_DENIED");  // no rule names it: deny by default
    }

    // The rules refuse what is not the caller's, whatever the route.
    void rulesRefuseForeignDocumentsUnscopedQueriesAndServerKeys() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const auto ben = signUp(cloud, "ben@example.com");
        struct Case {
            const char* name;
            QString route;
            QJsonObject body;
            QByteArray token;
            int status;
            QString code;
        };
        const QList<Case> cases = {
            {"foreign get", "/v1/store:get", {{"name", "users/" + ben.uid}}, ana.token, 403, "PERMISSION_DENIED"},
            {"foreign write", "/v1/store:commit", commitOf({writeOf("users/" + ben.uid, {{"locale", text("es")}})}),
             ana.token, 403, "PERMISSION_DENIED"},
            {"server key", "/v1/store:commit",
             commitOf({writeOf("users/" + ana.uid, {{"claimsVersion", QJsonObject{{"integerValue", "9"}}}})}), ana.token,
             403, "PERMISSION_DENIED"},
            {"dealership key", "/v1/store:commit",
             commitOf({writeOf("users/" + ana.uid, {{"dealershipId", text("d1")}}, {"dealershipId"})}), ana.token, 403,
             "PERMISSION_DENIED"},
            {"unscoped query", "/v1/store:runQuery",
             {{"parent", ""}, {"structuredQuery", QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "users"}}}}}}},
             ana.token, 403, "PERMISSION_DENIED"},
            {"no token", "/v1/store:get", {{"name", "users/" + ana.uid}}, {}, 403, "PERMISSION_DENIED"},
            {"altered token", "/v1/store:get", {{"name", "users/" + ana.uid}}, ana.token + "x", 401, "UNAUTHENTICATED"},
        };
        for (const auto& c : cases) {
            const auto reply = cloud.postJson(c.route, c.body, c.token);
            QVERIFY2(reply.status == c.status, c.name);
            QVERIFY2(reply.errorStatus() == c.code, c.name);
        }
        // Nothing of the refused commits was written.
        const auto got = cloud.postJson("/v1/store:get", {{"name", "users/" + ben.uid}}, ben.token);
        QVERIFY(got.body.value("document").isNull());
    }

    // Bad input is answered with invalid-argument and a sentence, never a crash or a 500.
    void badInputGetsAClearError() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const QString me = "users/" + ana.uid;
        QJsonObject deep{{"stringValue", "x"}};
        for (int i = 0; i < 30; ++i) deep = {{"arrayValue", QJsonObject{{"values", QJsonArray{deep}}}}};
        struct Case {
            const char* name;
            QString route;
            QByteArray body;
        };
        const QList<Case> cases = {
            {"not json", "/v1/store:commit", "{"},
            {"not an object", "/v1/store:get", "[]"},
            {"bad path", "/v1/store:get", "{\"name\": \"users//x\"}"},
            {"collection as document", "/v1/store:get", "{\"name\": \"users\"}"},
            {"unknown kind", "/v1/store:commit",
             QJsonDocument(commitOf({writeOf(me, {{"locale", QJsonObject{{"textValue", "es"}}}})})).toJson()},
            {"two kinds", "/v1/store:commit",
             QJsonDocument(commitOf({writeOf(me, {{"locale", QJsonObject{{"stringValue", "es"}, {"nullValue", QJsonValue()}}}})})).toJson()},
            {"deep nesting", "/v1/store:commit", QJsonDocument(commitOf({writeOf(me, {{"phone", deep}})})).toJson()},
            {"write id with a slash", "/v1/store:commit",
             "{\"writes\": [], \"writeId\": \"a/b\"}"},
            {"bad query op", "/v1/store:runQuery",
             "{\"parent\": \"\", \"structuredQuery\": {\"from\": [{\"collectionId\": \"users\"}], \"where\": {\"fieldFilter\": {\"field\": {\"fieldPath\": \"a\"}, \"op\": \"LIKE\", \"value\": {\"nullValue\": null}}}}}"},
        };
        for (const auto& c : cases) {
            const auto reply = cloud.post(c.route, c.body, "application/json", ana.token);
            QVERIFY2(reply.status == 400, c.name);
            QVERIFY2(reply.errorStatus() == "INVALID_ARGUMENT", c.name);
            QVERIFY2(!reply.errorMessage().isEmpty(), c.name);
        }
        // A document grown past its size limit by a later merge is refused, and keeps what it had.
        const QString big(600 * 1024, QLatin1Char('x'));
        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"displayName", text(big)}})}), ana.token).status, 200);
        const auto huge = cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"phone", text(big)}}, {"phone"})}), ana.token);
        QCOMPARE(huge.status, 400);
        QCOMPARE(huge.errorStatus(), "INVALID_ARGUMENT");
        const auto kept = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        QVERIFY(!pick(kept.body, "document.fields").toObject().contains("phone"));
    }

    // A transaction commits with the versions it read; a change in between aborts it.
    void aTransactionAbortsWhenWhatItReadChanged() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const QString me = "users/" + ana.uid;
        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"locale", text("es")}})}), ana.token).status, 200);
        const auto read = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        const QString version = read.body.value("document").toObject().value("updateTime").toString();

        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"locale", text("pt")}})}), ana.token).status, 200);
        QJsonObject transaction = commitOf({writeOf(me, {{"locale", text("en")}})});
        transaction["reads"] = QJsonArray{QJsonObject{{"document", me}, {"updateTime", version}}};
        const auto aborted = cloud.postJson("/v1/store:commit", transaction, ana.token);
        QCOMPARE(aborted.status, 409);
        QCOMPARE(aborted.errorStatus(), "ABORTED");
        const auto after = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        QCOMPARE(pick(after.body, "document.fields.locale.stringValue").toString(), "pt");
    }

    // A commit resent with its writeId (its answer was lost) is answered as before and writes
    // nothing again, also after a later change; the key is the caller's own.
    void aCommitWithAWriteIdAppliesOnce() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const auto ben = signUp(cloud, "ben@example.com");
        const auto localeOf = [&](const Account& who) {
            const auto got = cloud.postJson("/v1/store:get", {{"name", "users/" + who.uid}}, who.token);
            return pick(got.body, "document.fields.locale.stringValue").toString();
        };
        const auto keyed = [](const Account& who, const char* locale) {
            QJsonObject commit = commitOf({writeOf("users/" + who.uid, {{"locale", text(locale)}})});
            commit["writeId"] = "w1";
            return commit;
        };
        const auto first = cloud.postJson("/v1/store:commit", keyed(ana, "es"), ana.token);
        QCOMPARE(first.status, 200);
        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({writeOf("users/" + ana.uid, {{"locale", text("pt")}})}), ana.token).status, 200);

        const auto again = cloud.postJson("/v1/store:commit", keyed(ana, "es"), ana.token);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body.value("commitTime"), first.body.value("commitTime"));
        QCOMPARE(localeOf(ana), "pt");

        QCOMPARE(cloud.postJson("/v1/store:commit", keyed(ben, "en"), ben.token).status, 200);
        QCOMPARE(localeOf(ben), "en");
    }

    // Setting claims raises "claimsVersion" in the stored user document, which its listener hears.
    void claimsRaiseTheVersionInTheStore() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(ana.token)}});
        QCOMPARE(listen.next("auth").value("uid").toString(), ana.uid);
        listen.send({{"addTarget", QJsonObject{{"targetId", 1}, {"document", "users/" + ana.uid}}}});
        QVERIFY(listen.next("snapshot").value("document").isNull());

        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "owner"}});
        const auto snapshot = listen.next("snapshot");
        QCOMPARE(pick(snapshot, "document.fields.claimsVersion.integerValue").toString(), "1");
        QCOMPARE(cloud.server().userDocument(ana.uid.toStdString()).value("claimsVersion", 0), 1);
    }

    // One socket, many targets: each gets its current result, then every change with its indexes;
    // a second client's commit reaches the first.
    void queryTargetsFollowEveryCommit() {
        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "staff"}});
        const QByteArray token = cloud.signIn("ana@example.com").body.value("idToken").toString().toUtf8();
        const auto commit = [&](const QJsonArray& writes) {
            return cloud.postJson("/v1/store:commit", commitOf(writes), token).status;
        };
        QCOMPARE(commit({writeOf("chats/a", {{"rank", QJsonObject{{"integerValue", "2"}}}})}), 200);

        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(token)}});
        const QJsonObject byRank{{"parent", ""}, {"structuredQuery", QJsonObject{
            {"from", QJsonArray{QJsonObject{{"collectionId", "chats"}}}},
            {"orderBy", QJsonArray{QJsonObject{{"field", QJsonObject{{"fieldPath", "rank"}}}}}}}}};
        listen.send({{"addTarget", QJsonObject{{"targetId", 7}, {"query", byRank}}}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 8}, {"document", "chats/b"}}}});
        auto first = listen.next("snapshot");
        QCOMPARE(first.value("targetId").toInt(), 7);
        QVERIFY(first.value("reset").toBool());
        QCOMPARE(pick(first, "changes.0.type").toString(), "added");
        QVERIFY(listen.next("snapshot").value("document").isNull());

        // Another writer adds "b" before "a" and moves "a" behind it.
        QCOMPARE(commit({writeOf("chats/b", {{"rank", QJsonObject{{"doubleValue", 1.5}}}})}), 200);
        auto added = listen.next("snapshot");
        QCOMPARE(added.value("targetId").toInt(), 7);
        QCOMPARE(pick(added, "changes.0.type").toString(), "added");
        QCOMPARE(pick(added, "changes.0.newIndex").toInt(), 0);
        QCOMPARE(listen.next("snapshot").value("targetId").toInt(), 8);

        QCOMPARE(commit({writeOf("chats/a", {{"rank", QJsonObject{{"integerValue", "1"}}}})}), 200);
        auto moved = listen.next("snapshot");
        QCOMPARE(pick(moved, "changes.0.type").toString(), "modified");
        QCOMPARE(pick(moved, "changes.0.oldIndex").toInt(), 1);
        QCOMPARE(pick(moved, "changes.0.newIndex").toInt(), 0);

        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({QJsonObject{{"delete", "chats/b"}}}), token).status, 200);
        auto removed = listen.next("snapshot");
        QCOMPARE(pick(removed, "changes.0.type").toString(), "removed");
        QCOMPARE(pick(removed, "changes.0.oldIndex").toInt(), 1);
    }

    // A token change decides every target again: one the new claims forbid ends with
    // permission-denied, and one they allow can start.
    void aTokenChangeReauthorisesTargets() {
        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        const QJsonObject chats{{"parent", ""}, {"structuredQuery", QJsonObject{
            {"from", QJsonArray{QJsonObject{{"collectionId", "chats"}}}}}}};

        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(ana.token)}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 1}, {"query", chats}}}});
        QCOMPARE(pick(listen.next("targetError"), "error.status").toString(), "PERMISSION_DENIED");

        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "staff"}});
        const QString staffToken = cloud.signIn("ana@example.com").body.value("idToken").toString();
        listen.send({{"auth", staffToken}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 2}, {"query", chats}}}});
        QCOMPARE(listen.next("snapshot").value("targetId").toInt(), 2);

        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "owner"}});
        const QString ownerToken = cloud.signIn("ana@example.com").body.value("idToken").toString();
        listen.send({{"auth", ownerToken}});
        const auto ended = listen.next("targetError");
        QCOMPARE(ended.value("targetId").toInt(), 2);
        QCOMPARE(pick(ended, "error.status").toString(), "PERMISSION_DENIED");

        // Signing out on the socket ends the user's own document target too.
        listen.send({{"addTarget", QJsonObject{{"targetId", 3}, {"document", "users/" + ana.uid}}}});
        QCOMPARE(listen.next("snapshot").value("targetId").toInt(), 3);
        listen.send({{"auth", QJsonValue()}});
        QCOMPARE(listen.next("targetError").value("targetId").toInt(), 3);
    }
};

QTEST_MAIN(CloudStoreServerTest)
#include "cloud_store_server_test.moc"
