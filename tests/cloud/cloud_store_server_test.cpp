/*
 * Tests the cloud store server end to end through a CloudTestServer. Accounts sign up over HTTP,
 * then write and read documents through the commit, get and runQuery routes, and follow listen
 * targets over a WebSocket. Small helpers build the JSON these routes take (typed values, writes
 * with an optional mask, commits, structured queries) and pick members out of replies by a dotted
 * path. ListenClient reads socket messages strictly in arrival order, and its sync round trip
 * marks where the effects of earlier commits end. One test drives the listen index directly with
 * recording sinks, with no server at all. Each test starts its own server, and some restart it
 * with a staff-only rule for chats before anyone signs up.
 */
#include "cloud/cloud_test_server.h"
#include "documents/fan_out_trace.h"
#include "documents/listen_index.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/write.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QTest>

#include <mutex>

using namespace velmorant;
using velmorant::testing::CloudTestServer;

namespace {

// A member deep inside a reply: "changes.0.type".
QJsonValue pick(const QJsonValue& root, const QString& path) {
    // Walks one dot-separated segment at a time. A segment that parses as an integer indexes an
    // array, and any other segment names an object member, so "changes.0.type" reads member
    // changes, then element 0, then member type. A missing step yields an undefined value that the
    // later steps carry along, so a wrong path ends in an empty result rather than a crash.
    QJsonValue value = root;
    for (const auto& part : path.split('.')) {
        bool index = false;
        const int at = part.toInt(&index);
        value = index ? value.toArray().at(at) : value.toObject().value(part);
    }
    return value;
}

// Wraps a string in the typed-value form the routes take: text("es") gives {"stringValue": "es"}.
QJsonObject text(const QString& value) { return {{"stringValue", value}}; }

// A set (or, with a mask, an update) of one document.
QJsonObject writeOf(const QString& name, const QJsonObject& fields, const QStringList& mask = {}) {
    // An empty mask leaves updateMask out entirely. A non-empty mask adds updateMask.fieldPaths
    // from the list, so the write names only those fields.
    QJsonObject write{{"update", QJsonObject{{"name", name}, {"fields", fields}}}};
    if (!mask.isEmpty()) write["updateMask"] = QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}};
    return write;
}

// Bundles writes into the body of a commit request, with no reads and no writeId; callers add
// those members when they need them.
QJsonObject commitOf(const QJsonArray& writes) { return {{"writes", writes}}; }

// An account as the sign-up reply gives it: the uid from localId and the ID token as bytes, ready
// to pass as a caller's token.
struct Account {
    QString uid;
    QByteArray token;
};

Account signUp(CloudTestServer& cloud, const QString& email) {
    const auto reply = cloud.signUp(email);
    // The reply's status is not checked. A failed sign-up gives an empty uid and token, and the
    // requests that follow then show the failure as refusals.
    return {reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8()};
}

// Gives the account the "staff" claim and signs it in again, so the new token carries it.
QByteArray staffTokenOf(CloudTestServer& cloud, const Account& account, const QString& email) {
    // Sign-in goes by email, so the email must be the one this account signed up with. The
    // account's earlier token stays without the claim; only the returned token carries it.
    cloud.server().setCustomClaims(account.uid.toStdString(), {{"role", "staff"}});
    return cloud.signIn(email).body.value("idToken").toString().toUtf8();
}

// Messages exchanged over the listen socket, read in order.
class ListenClient {
public:
    // received_ is declared after socket_, so the spy is bound to a socket that already exists,
    // and it is in place before open is called. No message sent after the connection is missed.
    // The HTTP base URL is reused with its scheme changed to ws.
    explicit ListenClient(CloudTestServer& cloud) : received_(&socket_, &QWebSocket::textMessageReceived) {
        socket_.open(QUrl(cloud.baseUrl().replace("http://", "ws://") + "/v1/store:listen"));
    }
    bool connected() {
        // Spins the event loop for up to five seconds; false means the socket never reached the
        // connected state.
        return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    void send(const QJsonObject& message) {
        socket_.sendTextMessage(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
    // Every message up to the answer to a sync sent now: what the commits before it caused.
    QList<QJsonObject> untilSynced() {
        // Each call sends a new, higher sync number, so an answer to an earlier sync can never end
        // this one.
        const int sync = ++syncs_;
        send({{"sync", sync}});
        QList<QJsonObject> messages;
        for (;;) {
            // read_ is shared with next(). Both consume the spy's entries in order, so a message
            // that one of them has read is never seen by the other.
            while (read_ < received_.size()) {
                const auto message =
                    QJsonDocument::fromJson(received_.at(read_++).first().toString().toUtf8()).object();
                // The sync answer itself is consumed but not returned; only the messages before it
                // are.
                if (message.value("synced").toInt() == sync) return messages;
                messages << message;
            }
            // After five silent seconds, the messages gathered so far come back with a timedOut
            // marker appended. An isEmpty check then fails. changedTargets and endedTargets ignore
            // the marker, so a comparison of their lists fails on the missing entries instead.
            if (!received_.wait(5000)) return messages << QJsonObject{{"timedOut", true}};
        }
    }
    // The next message holding `member`, skipping others.
    QJsonObject next(const QString& member) {
        // Returns the member's value, not the whole message: next("snapshot") gives the snapshot
        // body with its targetId, reset and changes.
        for (;;) {
            while (read_ < received_.size()) {
                const auto message =
                    QJsonDocument::fromJson(received_.at(read_++).first().toString().toUtf8()).object();
                // Messages without the member are dropped for good, sync answers included. A later
                // untilSynced therefore starts after whatever this call skipped.
                if (message.contains(member)) return message.value(member).toObject();
            }
            // A timeout yields an empty object, whose members then read as null, empty or zero in
            // the checks that follow.
            if (!received_.wait(5000)) return {};
        }
    }

private:
    QWebSocket socket_;
    // Records each textMessageReceived emission; the first argument of each entry is the message
    // text.
    QSignalSpy received_;
    // Index of the next spy entry not yet read by untilSynced or next.
    qsizetype read_ = 0;
    // The last sync number sent; it starts at zero, so the first sync is 1.
    int syncs_ = 0;
};

// The targets a list of listen messages ended, and those it sent snapshots for.
QList<int> endedTargets(const QList<QJsonObject>& messages) {
    // Ids are listed in arrival order, and a target that appears twice is listed twice, so tests
    // can compare exact lists.
    QList<int> ended;
    for (const auto& message : messages)
        if (message.contains("targetError")) ended << message.value("targetError").toObject().value("targetId").toInt();
    return ended;
}

// Takes one entry per snapshot message. A commit that changes one target twice therefore shows up
// as two equal ids, as in {3, 3}.
QList<int> changedTargets(const QList<QJsonObject>& messages) {
    QList<int> changed;
    for (const auto& message : messages)
        if (message.contains("snapshot")) changed << message.value("snapshot").toObject().value("targetId").toInt();
    return changed;
}

// Leaves where out when it is empty, so the query takes the whole collection under the parent.
// queryOf("", "chats") names the top-level chats, and queryOf("chats/c1", "messages") names the
// messages under one chat.
QJsonObject queryOf(const QString& parent, const QString& collection, const QJsonObject& where = {}) {
    QJsonObject structured{{"from", QJsonArray{QJsonObject{{"collectionId", collection}}}}};
    if (!where.isEmpty()) structured["where"] = where;
    return {{"parent", parent}, {"structuredQuery", structured}};
}

// What a sink of the listen index was told, commit by commit.
struct RecordingSink final : server::ListenSink {
    // One entry per onCommit call, mapping each concerned target id to what the index reports for
    // it; the commit result itself is ignored.
    std::vector<std::map<std::int64_t, server::TargetConcern>> told;
    void onCommit(const store::CommitResult&, const std::map<std::int64_t, server::TargetConcern>& targets) override {
        told.push_back(targets);
    }
};

// Builds a change of one document from optional field maps. A missing map stands for no version on
// that side of the change. Each present map becomes a document at the parsed path, with its
// remaining members left empty.
store::DocumentChange changeOf(const std::string& path, std::optional<store::Map> before,
                               std::optional<store::Map> after) {
    const auto path_ = store::ResourcePath::parseDocument(path);
    auto version = [&](std::optional<store::Map> fields) -> std::optional<store::Document> {
        if (!fields) return std::nullopt;
        return store::Document{path_, std::move(*fields), {}, {}};
    };
    return {path_, version(std::move(before)), version(std::move(after))};
}

// Server-side writes (functions and duties write member documents and conversations).
void serverSet(CloudTestServer& cloud, const std::string& path, store::Map fields) {
    // Runs the write on the server's I/O thread through commitAsServer, not through the user
    // routes. The lambda captures path and fields by reference, so it depends on onIoThread
    // running it before serverSet returns.
    cloud.server().onIoThread([&] {
        cloud.server().documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parseDocument(path), fields)}, {}});
    });
}

// Staff-only chats: readable and queryable by any caller whose claims say "staff".
store::CollectionRules staffChats() {
    // A missing auth is never staff. Claims without a role read as "", which is not "staff"
    // either.
    auto isStaff = [](const store::Auth& auth) { return auth && auth->claims.value("role", "") == "staff"; };
    // After the path pattern come the get, query and write checks, in that order, and all three
    // apply the same staff test.
    return {"chats/{chatId}", [isStaff](const store::GetRequest& r) { return isStaff(r.auth); },
            [isStaff](const store::QueryRequest& r) { return isStaff(r.auth); },
            [isStaff](const store::WriteRequest& r) { return isStaff(r.auth); }};
}

}  // namespace

// Each slot builds its own CloudTestServer, so no account, document or listener carries over from
// one test to the next.
class CloudStoreServerTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // Drops server log lines for the whole run; cleanupTestCase clears the sink again by
        // passing nullptr.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    // A user writes the keys the app writes in their own document and reads it back, typed.
    void aUserWritesAndReadsTheirOwnDocument() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        // The value of notificationPrefs is a map holding a boolean, so one commit carries string,
        // map and boolean kinds at once.
        const auto commit = cloud.postJson(
            "/v1/store:commit",
            commitOf({writeOf(
                "users/" + ana.uid,
                {{"role", text("owner")},
                 {"locale", text("es")},
                 {"notificationPrefs",
                  QJsonObject{{"mapValue", QJsonObject{{"fields", QJsonObject{{"chat", QJsonObject{{"booleanValue",
                                                                                                    true}}}}}}}}}})}),
            ana.token);
        QCOMPARE(commit.status, 200);
        // A successful commit answers with its commitTime, which the read below checks against.
        QVERIFY(!commit.body.value("commitTime").toString().isEmpty());

        const auto got = cloud.postJson("/v1/store:get", {{"name", "users/" + ana.uid}}, ana.token);
        QCOMPARE(got.status, 200);
        const auto fields = got.body.value("document").toObject().value("fields").toObject();
        QCOMPARE(fields.value("role").toObject().value("stringValue").toString(), "owner");
        // The stored updateTime equals the commit's commitTime, so the commit stamps the document
        // with its own time.
        QCOMPARE(got.body.value("document").toObject().value("updateTime"), commit.body.value("commitTime"));

        // users/<uid>/x/y lies under the caller's own document, yet it is still refused.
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
        // Each case gives a route, a body, the token sent and the exact status and error code
        // expected. A missing token is refused by the rules with 403, while a token that fails
        // verification gets 401 UNAUTHENTICATED. A server-owned key such as claimsVersion or
        // dealershipId is refused even when the caller writes only that key in their own document
        // under a mask.
        const QList<Case> cases = {
            {"foreign get", "/v1/store:get", {{"name", "users/" + ben.uid}}, ana.token, 403, "PERMISSION_DENIED"},
            {"foreign write", "/v1/store:commit", commitOf({writeOf("users/" + ben.uid, {{"locale", text("es")}})}),
             ana.token, 403, "PERMISSION_DENIED"},
            {"server key", "/v1/store:commit",
             commitOf({writeOf("users/" + ana.uid, {{"claimsVersion", QJsonObject{{"integerValue", "9"}}}})}),
             ana.token, 403, "PERMISSION_DENIED"},
            {"dealership key", "/v1/store:commit",
             commitOf({writeOf("users/" + ana.uid, {{"dealershipId", text("d1")}}, {"dealershipId"})}), ana.token, 403,
             "PERMISSION_DENIED"},
            {"unscoped query",
             "/v1/store:runQuery",
             {{"parent", ""},
              {"structuredQuery", QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "users"}}}}}}},
             ana.token,
             403,
             "PERMISSION_DENIED"},
            {"no token", "/v1/store:get", {{"name", "users/" + ana.uid}}, {}, 403, "PERMISSION_DENIED"},
            {"altered token", "/v1/store:get", {{"name", "users/" + ana.uid}}, ana.token + "x", 401, "UNAUTHENTICATED"},
        };
        for (const auto& c : cases) {
            const auto reply = cloud.postJson(c.route, c.body, c.token);
            // QVERIFY2 names the failing case, since every case is checked on the same line.
            QVERIFY2(reply.status == c.status, c.name);
            QVERIFY2(reply.errorStatus() == c.code, c.name);
        }
        // Nothing of the refused commits was written.
        const auto got = cloud.postJson("/v1/store:get", {{"name", "users/" + ben.uid}}, ben.token);
        // The document is read with its owner's token, so a null document means the refused writes
        // left nothing behind, not that this read was denied.
        QVERIFY(got.body.value("document").isNull());
    }

    // Bad input is answered with invalid-argument and a sentence, never a crash or a 500.
    void badInputGetsAClearError() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const QString me = "users/" + ana.uid;
        QJsonObject deep{{"stringValue", "x"}};
        // Nests the string thirty arrays deep. Each pass makes the previous value the single
        // element of a new arrayValue, so after two passes it is
        // {arrayValue:{values:[{arrayValue:{values:[{stringValue:"x"}]}}]}}.
        for (int i = 0; i < 30; ++i) deep = {{"arrayValue", QJsonObject{{"values", QJsonArray{deep}}}}};
        struct Case {
            const char* name;
            QString route;
            QByteArray body;
        };
        // The bodies are raw bytes, so malformed JSON such as "{" or a top-level array reaches the
        // server as written. "bad path" has an empty segment, "collection as document" names the
        // one-segment collection users where a document is expected, and "two kinds" gives one
        // field both a string and a null.
        const QList<Case> cases = {
            {"not json", "/v1/store:commit", "{"},
            {"not an object", "/v1/store:get", "[]"},
            {"bad path", "/v1/store:get", "{\"name\": \"users//x\"}"},
            {"collection as document", "/v1/store:get", "{\"name\": \"users\"}"},
            {"unknown kind", "/v1/store:commit",
             QJsonDocument(commitOf({writeOf(me, {{"locale", QJsonObject{{"textValue", "es"}}}})})).toJson()},
            {"two kinds", "/v1/store:commit",
             QJsonDocument(
                 commitOf({writeOf(me, {{"locale", QJsonObject{{"stringValue", "es"}, {"nullValue", QJsonValue()}}}})}))
                 .toJson()},
            {"deep nesting", "/v1/store:commit", QJsonDocument(commitOf({writeOf(me, {{"phone", deep}})})).toJson()},
            {"write id with a slash", "/v1/store:commit", "{\"writes\": [], \"writeId\": \"a/b\"}"},
            {"bad query op", "/v1/store:runQuery",
             "{\"parent\": \"\", \"structuredQuery\": {\"from\": [{\"collectionId\": \"users\"}], \"where\": "
             "{\"fieldFilter\": {\"field\": {\"fieldPath\": \"a\"}, \"op\": \"LIKE\", \"value\": {\"nullValue\": "
             "null}}}}}"},
        };
        for (const auto& c : cases) {
            // post sends the bytes exactly as given with the JSON content type, unlike postJson,
            // which serializes an object first.
            const auto reply = cloud.post(c.route, c.body, "application/json", ana.token);
            QVERIFY2(reply.status == 400, c.name);
            QVERIFY2(reply.errorStatus() == "INVALID_ARGUMENT", c.name);
            QVERIFY2(!reply.errorMessage().isEmpty(), c.name);
        }
        // A document grown past its size limit by a later merge is refused, and keeps what it had.
        // (Its first large text is the server's: the rules bound what a user writes there.)
        const QString big(600 * 1024, QLatin1Char('x'));
        // Puts 600 KiB of text into the document through the server, outside the user's rules.
        cloud.commitAsServer(
            {store::Write::set(store::ResourcePath::parse(me.toStdString()), {{"displayName", big.toStdString()}})});
        // This masked write sends another 600 KiB into phone. Neither text alone is refused, but
        // the merged document would hold both.
        const auto huge =
            cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"phone", text(big)}}, {"phone"})}), ana.token);
        QCOMPARE(huge.status, 400);
        QCOMPARE(huge.errorStatus(), "INVALID_ARGUMENT");
        const auto kept = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        // The stored fields still lack phone, so the refusal came before anything was written.
        QVERIFY(!pick(kept.body, "document.fields").toObject().contains("phone"));
    }

    // A transaction commits with the versions it read; a change in between aborts it.
    void aTransactionAbortsWhenWhatItReadChanged() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        const QString me = "users/" + ana.uid;
        QCOMPARE(
            cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"locale", text("es")}})}), ana.token).status,
            200);
        // This read captures the updateTime that the transaction later claims to have seen.
        const auto read = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        const QString version = read.body.value("document").toObject().value("updateTime").toString();

        // A second commit changes the document after that read, so the captured version is now
        // stale.
        QCOMPARE(
            cloud.postJson("/v1/store:commit", commitOf({writeOf(me, {{"locale", text("pt")}})}), ana.token).status,
            200);
        QJsonObject transaction = commitOf({writeOf(me, {{"locale", text("en")}})});
        // reads lists each document with the updateTime the transaction saw; the commit proceeds
        // only if that is still the document's version.
        transaction["reads"] = QJsonArray{QJsonObject{{"document", me}, {"updateTime", version}}};
        const auto aborted = cloud.postJson("/v1/store:commit", transaction, ana.token);
        // A stale read answers 409 with ABORTED and applies none of the transaction's writes.
        QCOMPARE(aborted.status, 409);
        QCOMPARE(aborted.errorStatus(), "ABORTED");
        const auto after = cloud.postJson("/v1/store:get", {{"name", me}}, ana.token);
        // locale still holds "pt" from the commit in between, not the "en" the aborted transaction
        // carried.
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
        // Both accounts use the same writeId "w1", so the last step shows that a writeId is
        // matched per caller.
        const auto keyed = [](const Account& who, const char* locale) {
            QJsonObject commit = commitOf({writeOf("users/" + who.uid, {{"locale", text(locale)}})});
            commit["writeId"] = "w1";
            return commit;
        };
        const auto first = cloud.postJson("/v1/store:commit", keyed(ana, "es"), ana.token);
        QCOMPARE(first.status, 200);
        // An unkeyed change after the first keyed commit. If the resend wrote again, locale would
        // return to "es".
        QCOMPARE(cloud
                     .postJson("/v1/store:commit", commitOf({writeOf("users/" + ana.uid, {{"locale", text("pt")}})}),
                               ana.token)
                     .status,
                 200);

        const auto again = cloud.postJson("/v1/store:commit", keyed(ana, "es"), ana.token);
        QCOMPARE(again.status, 200);
        // The same commitTime as the first answer shows the earlier reply was returned instead of
        // a new commit being made.
        QCOMPARE(again.body.value("commitTime"), first.body.value("commitTime"));
        QCOMPARE(localeOf(ana), "pt");

        // The other account's "w1" is applied as a new commit, because the key belongs only to its
        // own caller.
        QCOMPARE(cloud.postJson("/v1/store:commit", keyed(ben, "en"), ben.token).status, 200);
        QCOMPARE(localeOf(ben), "en");
    }

    // Setting claims raises "claimsVersion" in the stored user document, which its listener hears.
    void claimsRaiseTheVersionInTheStore() {
        CloudTestServer cloud;
        const auto ana = signUp(cloud, "ana@example.com");
        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        // The socket is authenticated by a message carrying the ID token, and the answer under
        // auth repeats the uid.
        listen.send({{"auth", QString(ana.token)}});
        QCOMPARE(listen.next("auth").value("uid").toString(), ana.uid);
        listen.send({{"addTarget", QJsonObject{{"targetId", 1}, {"document", "users/" + ana.uid}}}});
        // No user document exists before claims are set, so the first snapshot of the target has a
        // null document.
        QVERIFY(listen.next("snapshot").value("document").isNull());

        // Setting the claims writes the user document on the server side, and that change reaches
        // the open target as a new snapshot.
        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "owner"}});
        const auto snapshot = listen.next("snapshot");
        // The integer comes as a string, as integerValue does in the typed-value form; after the
        // first claims change it is "1".
        QCOMPARE(pick(snapshot, "document.fields.claimsVersion.integerValue").toString(), "1");
        QCOMPARE(cloud.server().userDocument(ana.uid.toStdString()).value("claimsVersion", 0), 1);
    }

    // One socket, many targets: each gets its current result, then every change with its indexes;
    // a second client's commit reaches the first.
    void queryTargetsFollowEveryCommit() {
        CloudTestServer cloud;
        // Restarts the server with the staff-only chats rule added before anyone signs up.
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        const QByteArray token = staffTokenOf(cloud, ana, "ana@example.com");
        const auto commit = [&](const QJsonArray& writes) {
            return cloud.postJson("/v1/store:commit", commitOf(writes), token).status;
        };
        QCOMPARE(commit({writeOf("chats/a", {{"rank", QJsonObject{{"integerValue", "2"}}}})}), 200);

        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(token)}});
        // A query over the top-level chats ordered by rank, with no filter.
        const QJsonObject byRank{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "chats"}}}},
                         {"orderBy", QJsonArray{QJsonObject{{"field", QJsonObject{{"fieldPath", "rank"}}}}}}}}};
        listen.send({{"addTarget", QJsonObject{{"targetId", 7}, {"query", byRank}}}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 8}, {"document", "chats/b"}}}});
        // Target 7 answers first, with reset set and the one existing chat as an added change.
        // Target 8 names a chat that does not exist yet, so its snapshot holds a null document.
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

        // Rank 1 now sorts "a" before "b" at 1.5, so "a" moves from index 1 to index 0 as a
        // modified change.
        QCOMPARE(commit({writeOf("chats/a", {{"rank", QJsonObject{{"integerValue", "1"}}}})}), 200);
        auto moved = listen.next("snapshot");
        QCOMPARE(pick(moved, "changes.0.type").toString(), "modified");
        QCOMPARE(pick(moved, "changes.0.oldIndex").toInt(), 1);
        QCOMPARE(pick(moved, "changes.0.newIndex").toInt(), 0);

        // With "a" at index 0, the deleted "b" leaves from index 1.
        QCOMPARE(cloud.postJson("/v1/store:commit", commitOf({QJsonObject{{"delete", "chats/b"}}}), token).status, 200);
        auto removed = listen.next("snapshot");
        QCOMPARE(pick(removed, "changes.0.type").toString(), "removed");
        QCOMPARE(pick(removed, "changes.0.oldIndex").toInt(), 1);
    }

    // Targets of the same query share its result: each still gets every change under its own id,
    // one leaving does not stop the others, and one joining later starts from the current result.
    void targetsOfOneQueryShareItsResult() {
        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        const QByteArray token = staffTokenOf(cloud, ana, "ana@example.com");
        const auto rank = [&](const QString& name, int value) {
            return cloud
                .postJson("/v1/store:commit",
                          commitOf({writeOf(name, {{"rank", QJsonObject{{"integerValue", QString::number(value)}}}})}),
                          token)
                .status;
        };
        // Same query as before, limited to the first two chats by rank.
        const QJsonObject byRank{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "chats"}}}},
                         {"orderBy", QJsonArray{QJsonObject{{"field", QJsonObject{{"fieldPath", "rank"}}}}}},
                         {"limit", 2}}}};
        // Three sockets all signed in with the same staff token.
        ListenClient first(cloud), second(cloud), late(cloud);
        for (auto* client : {&first, &second, &late}) {
            QVERIFY(client->connected());
            client->send({{"auth", QString(token)}});
        }
        first.send({{"addTarget", QJsonObject{{"targetId", 3}, {"query", byRank}}}});
        second.send({{"addTarget", QJsonObject{{"targetId", 4}, {"query", byRank}}}});
        // Each client sees only its own target's first snapshot, under its own id.
        QCOMPARE(changedTargets(first.untilSynced()), QList<int>{3});
        QCOMPARE(changedTargets(second.untilSynced()), QList<int>{4});

        QCOMPARE(rank("chats/a", 2), 200);
        QCOMPARE(rank("chats/b", 1), 200);
        // Two commits give each target two snapshots. In the second, "b" at rank 1 enters at index
        // 0 ahead of "a" at 2.
        for (auto [client, id] : {std::pair{&first, 3}, std::pair{&second, 4}}) {
            const auto messages = client->untilSynced();
            QCOMPARE(changedTargets(messages), (QList<int>{id, id}));
            QCOMPARE(pick(messages[1], "snapshot.changes.0.document.name").toString(), "chats/b");
            QCOMPARE(pick(messages[1], "snapshot.changes.0.newIndex").toInt(), 0);
        }
        first.send({{"removeTarget", 3}});
        // After the removal nothing more arrives for target 3, and the removal itself sends no
        // message before the sync answer.
        QVERIFY(first.untilSynced().isEmpty());
        late.send({{"addTarget", QJsonObject{{"targetId", 5}, {"query", byRank}}}});
        // The late target's first snapshot already holds the shared result in order: "b" at 1,
        // then "a" at 2.
        const auto joined = late.next("snapshot");
        QCOMPARE(pick(joined, "changes.0.document.name").toString(), "chats/b");
        QCOMPARE(pick(joined, "changes.1.document.name").toString(), "chats/a");

        // "c" comes first and pushes "a" out of the limit, for both remaining targets alike.
        QCOMPARE(rank("chats/c", 0), 200);
        // The socket whose target was removed hears nothing of this commit.
        QVERIFY(first.untilSynced().isEmpty());
        for (auto [client, id] : {std::pair{&second, 4}, std::pair{&late, 5}}) {
            const auto messages = client->untilSynced();
            QCOMPARE(changedTargets(messages), QList<int>{id});
            // One snapshot holds both changes: "a", the last of the two, is removed, and the new
            // entry is added at index 0.
            QCOMPARE(pick(messages[0], "snapshot.changes.0.type").toString(), "removed");
            QCOMPARE(pick(messages[0], "snapshot.changes.0.document.name").toString(), "chats/a");
            QCOMPARE(pick(messages[0], "snapshot.changes.1.type").toString(), "added");
            QCOMPARE(pick(messages[0], "snapshot.changes.1.newIndex").toInt(), 0);
        }
    }

    // With a probe set, each accepted commit reports how many listen frames it caused and when
    // the last one was written; a refused commit reports nothing.
    void theFanOutProbeTimesACommitUntilItsLastFrameIsWritten() {
        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        const auto ben = signUp(cloud, "ben@example.com");
        const QByteArray token = staffTokenOf(cloud, ana, "ana@example.com");
        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(token)}});
        // Two targets on one socket: every chat, and the single document chats/b.
        listen.send({{"addTarget", QJsonObject{{"targetId", 1}, {"query", queryOf("", "chats")}}}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 2}, {"document", "chats/b"}}}});
        QCOMPARE(changedTargets(listen.untilSynced()), (QList<int>{1, 2}));

        std::mutex mutex;
        std::vector<server::FanOutTiming> timings;
        // The probe is installed on the I/O thread while reported() reads from the test thread, so
        // both sides take the mutex.
        cloud.server().onIoThread([&] {
            cloud.server().documents().setFanOutProbe([&](const server::FanOutTiming& timing) {
                const std::lock_guard lock(mutex);
                timings.push_back(timing);
            });
        });
        // Returns a copy taken under the lock, so callers can wait on it and index it without
        // holding the mutex.
        const auto reported = [&] {
            const std::lock_guard lock(mutex);
            return timings;
        };
        const auto commit = [&](const QString& name, const QByteArray& caller) {
            return cloud
                .postJson("/v1/store:commit", commitOf({writeOf(name, {{"rank", QJsonObject{{"integerValue", "1"}}}})}),
                          caller)
                .status;
        };
        QCOMPARE(commit("chats/b", token), 200);  // both targets: two frames
        // Waits for the first report before the next commits, so the later reports come after it.
        QVERIFY(QTest::qWaitFor([&] { return reported().size() == 1; }, 5000));
        // Without the staff claim, the second account's commit is refused and adds no report.
        QCOMPARE(commit("chats/b", ben.token), 403);
        // The server write touches no listened document, so its report counts zero frames.
        serverSet(cloud, "other/x", {{"rank", 1}});  // no target: no frame
        // Two reports in all: the accepted commit's, then the server write's.
        QVERIFY(QTest::qWaitFor([&] { return reported().size() == 2; }, 5000));
        // Clears the probe on the I/O thread, so later commits are not reported.
        cloud.server().onIoThread([&] { cloud.server().documents().setFanOutProbe({}); });
        // The two frames reported for the first commit: one snapshot per target.
        QCOMPARE(changedTargets(listen.untilSynced()), (QList<int>{1, 2}));

        const auto all = reported();
        QCOMPARE(all.size(), std::size_t{2});
        QCOMPARE(all[0].frames, std::size_t{2});
        // The report's times follow the commit's order: started, durable, frames queued, last
        // frame written.
        QVERIFY(all[0].commitStarted <= all[0].commitDurable);
        QVERIFY(all[0].commitDurable <= all[0].framesQueued);
        QVERIFY(all[0].framesQueued <= all[0].lastFrameWritten);
        QCOMPARE(all[1].frames, std::size_t{0});
        // With no frame to write, lastFrameWritten equals commitDurable.
        QVERIFY(all[1].lastFrameWritten == all[1].commitDurable);
    }

    // A token change decides every target again: one the new claims forbid ends with
    // permission-denied, and one they allow can start.
    void aTokenChangeReauthorisesTargets() {
        CloudTestServer cloud;
        cloud.restart([](server::CloudServer& server) { server.accessRules().add(staffChats()); });
        const auto ana = signUp(cloud, "ana@example.com");
        const QJsonObject chats{
            {"parent", ""},
            {"structuredQuery", QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "chats"}}}}}}};

        ListenClient listen(cloud);
        QVERIFY(listen.connected());
        listen.send({{"auth", QString(ana.token)}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 1}, {"query", chats}}}});
        // Without the staff claim the query is refused at once, which ends target 1 with a
        // targetError.
        QCOMPARE(pick(listen.next("targetError"), "error.status").toString(), "PERMISSION_DENIED");

        const QString staffToken = QString::fromUtf8(staffTokenOf(cloud, ana, "ana@example.com"));
        // A new auth message on the same socket replaces the token, and the next target is judged
        // with the staff claim.
        listen.send({{"auth", staffToken}});
        listen.send({{"addTarget", QJsonObject{{"targetId", 2}, {"query", chats}}}});
        QCOMPARE(listen.next("snapshot").value("targetId").toInt(), 2);

        // The owner role drops the staff claim. Signing in again yields a token without it, and
        // sending that token ends target 2.
        cloud.server().setCustomClaims(ana.uid.toStdString(), {{"role", "owner"}});
        const QString ownerToken = cloud.signIn("ana@example.com").body.value("idToken").toString();
        listen.send({{"auth", ownerToken}});
        const auto ended = listen.next("targetError");
        QCOMPARE(ended.value("targetId").toInt(), 2);
        QCOMPARE(pick(ended, "error.status").toString(), "PERMISSION_DENIED");

        // Signing out on the socket ends the user's own document target too.
        listen.send({{"addTarget", QJsonObject{{"targetId", 3}, {"document", "users/" + ana.uid}}}});
        QCOMPARE(listen.next("snapshot").value("targetId").toInt(), 3);
        // A null auth signs the socket out, and the target that was allowed only for the signed-in
        // user ends.
        listen.send({{"auth", QJsonValue()}});
        QCOMPARE(listen.next("targetError").value("targetId").toInt(), 3);
    }

    // A commit reaches the query targets whose pinned values its documents carry (before or
    // after), the document targets it writes, and the targets whose decision read what it wrote.
    void theListenIndexFindsOnlyTheTargetsACommitConcerns() {
        using store::Filter;
        using store::FilterOp;
        server::ListenIndex index;
        // Sink a holds query targets 1 to 3 and later 6; sink b holds document target 4 and query
        // target 5.
        RecordingSink a, b;
        const auto orders = store::ResourcePath::parseCollection("dealerships/d1/serviceOrders");
        const auto status = store::FieldPath::parse("status");
        const auto number = store::FieldPath::parse("number");
        // Target 1 pins status to "open"; target 2 pins status to "closed" and number to 7.
        index.addQuery(a, 1, {orders, {{status, FilterOp::equal, "open"}}, {}, {}});
        index.addQuery(
            a, 2, {orders, {{status, FilterOp::in, store::Array{"closed"}}, {number, FilterOp::equal, 7}}, {}, {}});
        index.addQuery(a, 3, {orders, {{number, FilterOp::greaterThan, 1}}, {}, {}});  // pins nothing
        // A document target, concerned only by writes to o1 itself.
        index.addDocument(b, 4, store::ResourcePath::parseDocument("dealerships/d1/serviceOrders/o1"));
        index.addQuery(b, 5,
                       {store::ResourcePath::parseCollection("dealerships/d2/serviceOrders"),
                        {{status, FilterOp::equal, "open"}},
                        {},
                        {}});
        // Target 5's access decision read one member document, so a write to it asks for the
        // decision again.
        index.setDecisionReads(b, 5, {"dealerships/d2/members/u1"});

        // Clears both sinks, dispatches one commit holding the changes, then encodes what each
        // target was told. Sink a is listed before b, and within one sink the ids ascend. For
        // example, 43 is target 4 with decision and result, 31 is target 3 with result only, and
        // 52 is target 5 with decision only.
        const auto concerned = [&](std::vector<store::DocumentChange> changes) {
            a.told.clear();
            b.told.clear();
            index.dispatch({{}, {}, std::move(changes)});
            QList<std::int64_t> ids;
            for (const auto* sink : {&a, &b})
                for (const auto& told : sink->told)
                    for (const auto& [id, concern] : told) ids << id * 10 + concern.decision * 2 + concern.result;
            return ids;  // target * 10 + 2 (decide again) + 1 (result)
        };
        const auto o2 = "dealerships/d1/serviceOrders/o2";
        // A new o2 with status "open" matches target 1's pin, and target 3 pins nothing, so it
        // hears every commit to its collection: {11, 31}.
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", "open"}})}),
                 (QList<std::int64_t>{11, 31}));
        // The before version still matches target 1 and the after version matches target 2, so
        // both hear of the change along with target 3.
        QCOMPARE(concerned(
                     {changeOf(o2, store::Map{{"status", "open"}}, store::Map{{"status", "closed"}, {"number", 7.0}})}),
                 (QList<std::int64_t>{11, 21, 31}));  // leaves one result, enters another (7.0 is 7)
        // Number 8 misses target 2's pin on number, so only the target that pins nothing is
        // concerned.
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", "closed"}, {"number", 8}})}),
                 QList<std::int64_t>{31});
        // Writing o1 reaches document target 4 with both a new decision and a new result, and
        // query target 3 with its result.
        QCOMPARE(concerned({changeOf("dealerships/d1/serviceOrders/o1", std::nullopt, store::Map{{"status", "x"}})}),
                 (QList<std::int64_t>{31, 43}));
        // The member document that target 5's decision read asks only for a new decision (52),
        // with no result.
        QCOMPARE(concerned({changeOf("dealerships/d2/members/u1", std::nullopt, store::Map{{"active", false}})}),
                 QList<std::int64_t>{52});
        // Dealership d3 falls in none of the indexed collections, so no target hears of it.
        QCOMPARE(concerned({changeOf("dealerships/d3/serviceOrders/o1", std::nullopt, store::Map{{"status", "open"}})}),
                 QList<std::int64_t>{});

        // A long pinned value is filed by its digest: the same value finds the target, one that
        // differs only at its end does not.
        const std::string longStatus(300, 's');
        // A 300-character pinned value: the two misses below differ from it by one extra character
        // at the end, and by being shifted by one.
        index.addQuery(a, 6, {orders, {{status, FilterOp::equal, longStatus}}, {}, {}});
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", longStatus}})}),
                 (QList<std::int64_t>{31, 61}));
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", longStatus + "t"}})}),
                 QList<std::int64_t>{31});
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", longStatus.substr(1) + "t"}})}),
                 QList<std::int64_t>{31});
        index.remove(a, 6);

        // Reads are replaced by the next decision; a removed sink hears nothing more.
        index.setDecisionReads(b, 5, {"dealerships/d2/members/u2"});
        QCOMPARE(concerned({changeOf("dealerships/d2/members/u1", std::nullopt, store::Map{})}), QList<std::int64_t>{});
        // Removing sink b drops targets 4 and 5, so the write to o1 below reaches only targets 1
        // and 3.
        index.removeSink(b);
        QCOMPARE(concerned({changeOf("dealerships/d1/serviceOrders/o1", std::nullopt, store::Map{{"status", "open"}})}),
                 (QList<std::int64_t>{11, 31}));
        // Three targets are left, all on sink a: 1, 2 and 3.
        QCOMPARE(index.targetCount(), std::size_t{3});
        index.remove(a, 1);
        QCOMPARE(concerned({changeOf(o2, std::nullopt, store::Map{{"status", "open"}})}), QList<std::int64_t>{31});
    }

    // Access that rests on stored documents ends on the very commit that changes them: a member
    // turned inactive loses their staff queries, a uid taken out of a conversation its messages;
    // the others listening to the same documents go on.
    void listenersEndOnTheCommitThatRevokesTheirAccess() {
        // The app backend's rules decide access here from stored member and chat documents.
        CloudTestServer cloud{server::AuthLimits{}, QString(), /*withAppBackend=*/true};
        const auto sol = signUp(cloud, "sol@example.com");
        const auto ana = signUp(cloud, "ana@example.com");
        const auto olga = signUp(cloud, "olga@example.com");
        const std::string solMember = "dealerships/d1/members/" + sol.uid.toStdString();
        serverSet(cloud, solMember, {{"role", "asesor"}, {"active", true}});
        serverSet(cloud, "dealerships/d1/members/" + ana.uid.toStdString(), {{"role", "admin"}, {"active", true}});
        // The conversation lists two participant uids, including the account whose targets are
        // followed below.
        const store::Map conversation{{"dealershipId", "d1"},
                                      {"participantUids", store::Array{olga.uid.toStdString(), sol.uid.toStdString()}}};
        serverSet(cloud, "chats/c1", conversation);

        // Target ids used on both sockets. Each socket numbers its own targets, so the same id 1
        // can be used twice.
        enum { members = 1, messages = 2, conversations = 3 };
        // Keeps the chats whose participantUids contains the listening account's uid.
        const QJsonObject mine{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "participantUids"}}},
                                                           {"op", "ARRAY_CONTAINS"},
                                                           {"value", text(sol.uid)}}}};
        ListenClient solListens(cloud), anaListens(cloud);
        QVERIFY(solListens.connected() && anaListens.connected());
        solListens.send({{"auth", QString(sol.token)}});
        solListens.send(
            {{"addTarget", QJsonObject{{"targetId", members}, {"query", queryOf("dealerships/d1", "members")}}}});
        solListens.send(
            {{"addTarget", QJsonObject{{"targetId", messages}, {"query", queryOf("chats/c1", "messages")}}}});
        solListens.send(
            {{"addTarget", QJsonObject{{"targetId", conversations}, {"query", queryOf("", "chats", mine)}}}});
        anaListens.send({{"auth", QString(ana.token)}});
        anaListens.send(
            {{"addTarget", QJsonObject{{"targetId", members}, {"query", queryOf("dealerships/d1", "members")}}}});
        // Each socket first sees one snapshot per target it added.
        QCOMPARE(changedTargets(solListens.untilSynced()), (QList<int>{members, messages, conversations}));
        QCOMPARE(changedTargets(anaListens.untilSynced()), QList<int>{members});

        // A commit none of the decisions read changes nothing for them.
        serverSet(cloud, "dealerships/d1/members/someone", {{"role", "grua"}, {"active", true}});
        const auto unrelated = solListens.untilSynced();
        QVERIFY(endedTargets(unrelated).isEmpty());
        QCOMPARE(changedTargets(unrelated), QList<int>{members});
        QCOMPARE(changedTargets(anaListens.untilSynced()), QList<int>{members});

        // Drops the listening account from the participants while the other stays.
        store::Map without = conversation;
        without["participantUids"] = store::Array{olga.uid.toStdString()};
        serverSet(cloud, "chats/c1", without);
        const auto leftTheConversation = solListens.untilSynced();
        // The messages target ends, since access to it depended on this chat's participants. The
        // conversations target does not end; the chat simply leaves its result.
        QCOMPARE(endedTargets(leftTheConversation), QList<int>{messages});
        QCOMPARE(changedTargets(leftTheConversation), QList<int>{conversations});  // it leaves the result

        // Setting the member inactive ends that member's own members query in the same commit.
        serverSet(cloud, solMember, {{"role", "asesor"}, {"active", false}});
        QCOMPARE(endedTargets(solListens.untilSynced()), QList<int>{members});
        // The admin's decision did not read this document, so the admin's target goes on and shows
        // the change.
        const auto stillStaff = anaListens.untilSynced();
        QVERIFY(endedTargets(stillStaff).isEmpty());
        QCOMPARE(changedTargets(stillStaff), QList<int>{members});  // ana sees sol turned inactive
    }
};

QTEST_MAIN(CloudStoreServerTest)
#include "cloud_store_server_test.moc"
