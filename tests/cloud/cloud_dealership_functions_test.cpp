// The dealership functions and rules of the app's backend, over HTTP against the real service.
#include "cloud/cloud_test_server.h"
#include "backend/dealerships.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include <velmorant/records/slot_rules.h>
#include <velmorant/store/write.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

namespace {

// A signed-in account as the tests see it: the uid, the ID token sent as the bearer, and the
// refresh token that Backend::refresh trades for a new ID token.
struct User {
    QString uid;
    QByteArray token;
    QString refreshToken;
};

// Wraps a string in the typed wire form the store's REST replies and writes use.
QJsonObject text(const QString& value) { return {{"stringValue", value}}; }

// A member of a typed document reply: "memberCount" gives its value as the wire has it.
QJsonValue field(const QJsonObject& document, const QString& name) {
    // Finds the typed wrapper of the named field; a missing field gives an empty object.
    const QJsonObject value = document.value("fields").toObject().value(name).toObject();
    // The wire form carries integers as decimal strings, so they are converted to numbers here and
    // toInteger compares them with plain ints.
    if (value.contains("integerValue")) return value.value("integerValue").toString().toLongLong();
    // A map comes back as its mapValue object, whose "fields" the callers open themselves.
    if (value.contains("mapValue")) return value.value("mapValue").toObject();
    // Any other kind gives the value inside its single-key wrapper (string, bool, timestamp); a
    // missing field gives an undefined QJsonValue, which reads as empty or false.
    return value.isEmpty() ? QJsonValue() : *value.begin();
}

// The baseline input for createDealership; the refusal rows change or remove one key of it. The
// padded name is checked later to be stored trimmed.
QJsonObject validDealership() {
    return {{"name", " Taller Sur "}, {"currency", "MXN"},           {"timezone", "America/Mexico_City"},
            {"locale", "es"},         {"phone", "+52 55 1234 5678"}, {"email", "taller@example.com"}};
}

// Wraps one test service started with the app backend; every test builds its own, so no store,
// accounts or clock state carries over between tests.
class Backend {
public:
    // Only the app backend flag is set; the other two constructor arguments are left empty.
    Backend() : cloud({}, {}, /*withAppBackend=*/true) {}

    // The display name is set with a second call after sign-up, so the token kept in the User was
    // issued before the name existed.
    User signUp(const QString& email, const QString& displayName = {}) {
        const HttpResult reply = cloud.signUp(email);
        User user{reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8(),
                  reply.body.value("refreshToken").toString()};
        if (!displayName.isEmpty())
            cloud.postJson("/v1/accounts:update", {{"idToken", QString(user.token)}, {"displayName", displayName}});
        return user;
    }
    // A new ID token with the account's current claims.
    void refresh(User& user) {
        // Custom claims the functions set show up in a token only after this exchange; until then
        // claimsOf reports the claims from sign-up.
        const HttpResult reply =
            cloud.postJson("/v1/token", {{"grant_type", "refresh_token"}, {"refresh_token", user.refreshToken}});
        user.token = reply.body.value("id_token").toString().toUtf8();
    }
    HttpResult call(const User& user, const QString& name, const QJsonObject& data) {
        // Uses the callable convention: the argument goes under "data", the answer comes back
        // under "result", and a refusal comes back under "error".
        return cloud.postJson("/functions/us-central1/" + name, {{"data", data}}, user.token);
    }
    // The dealership id made for `user`, who becomes its administrator.
    QString createDealership(const User& user) {
        // Nothing here checks the reply; a refused call gives an empty id.
        return call(user, "createDealership", validDealership())
            .body.value("result")
            .toObject()
            .value("dealershipId")
            .toString();
    }
    QString invite(const User& admin, const QString& role, int days = 7) {
        // Gives an empty code when the call is refused, for example when the caller is not an
        // administrator.
        return call(admin, "createStaffInvite", {{"role", role}, {"expiresInDays", days}})
            .body.value("result")
            .toObject()
            .value("code")
            .toString();
    }
    // A staff member of `dealershipId` with `role`, joined by an invite of `admin`.
    User joined(const User& admin, const QString& email, const QString& role) {
        // The redeem reply is not checked, so a refused invite still returns the signed-up user.
        User user = signUp(email);
        call(user, "redeemStaffInvite", {{"code", invite(admin, role)}});
        return user;
    }
    HttpResult get(const User& user, const QString& path) {
        return cloud.postJson("/v1/store:get", {{"name", path}}, user.token);
    }
    // The typed "document" of a get reply; it is empty when the rules refuse the read.
    QJsonObject document(const User& user, const QString& path) {
        return get(user, path).body.value("document").toObject();
    }
    // An empty parent addresses a top-level collection, which the rule checks use to try listing
    // dealerships and invites.
    HttpResult query(const User& user, const QString& parent, const QString& collection) {
        return cloud.postJson(
            "/v1/store:runQuery",
            {{"parent", parent},
             {"structuredQuery", QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", collection}}}}}}},
            user.token);
    }
    HttpResult update(const User& user, const QString& path, const QString& key, const QJsonObject& value) {
        // Masks a single key and requires the document to exist, so a refused or mistaken path can
        // never create a new document.
        const QJsonObject write{{"update", QJsonObject{{"name", path}, {"fields", QJsonObject{{key, value}}}}},
                                {"updateMask", QJsonObject{{"fieldPaths", QJsonArray{key}}}},
                                {"currentDocument", QJsonObject{{"exists", true}}}};
        return cloud.postJson("/v1/store:commit", {{"writes", QJsonArray{write}}}, user.token);
    }
    // One write through the rules: `mask` empty sets the whole document; `serverTimes` are fields
    // set to the commit time; `mustExist` makes it an update.
    HttpResult write(const User& user, const QString& path, const QJsonObject& fields, const QStringList& mask = {},
                     const QStringList& serverTimes = {}, bool mustExist = false) {
        QJsonObject one{{"update", QJsonObject{{"name", path}, {"fields", fields}}}};
        // Without a mask the write replaces the whole document.
        if (!mask.isEmpty()) one["updateMask"] = QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}};
        QJsonArray transforms;
        // Each listed field gets the commit's request time from the service, not from the caller.
        for (const auto& field : serverTimes)
            transforms.append(QJsonObject{{"fieldPath", field}, {"setToServerValue", "REQUEST_TIME"}});
        if (!transforms.isEmpty()) one["updateTransforms"] = transforms;
        if (mustExist) one["currentDocument"] = QJsonObject{{"exists", true}};
        return cloud.postJson("/v1/store:commit", {{"writes", QJsonArray{one}}}, user.token);
    }
    HttpResult remove(const User& user, const QString& path) {
        return cloud.postJson("/v1/store:commit", {{"writes", QJsonArray{QJsonObject{{"delete", path}}}}}, user.token);
    }
    // Goes through commitAsServer, which skips the rules; used to seed conversations a client
    // could not write.
    void serverCommit(std::vector<store::Write> writes) {
        // onIoThread returns the lambda's result, so the call waits for it to finish; that keeps
        // the reference to the local writes valid while it runs.
        cloud.server().onIoThread([this, &writes] {
            return cloud.server().documents().commitAsServer({std::move(writes), {}});
        });
    }
    // The documents of `collection` whose array field `field` contains `value`.
    std::size_t countContaining(const QString& collection, const char* field, const std::string& value) {
        // Counts on the server's store with an arrayContains filter, which skips the rules; the
        // removal tests use it to see how many conversations still list a uid.
        return cloud.server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse(collection.toStdString());
            query.filters.push_back({store::FieldPath({field}), store::FilterOp::arrayContains, store::Value(value)});
            return cloud.server().documents().store().runQuery(query).size();
        });
    }
    // The store as the server sees it, bypassing the rules.
    std::optional<store::Document> stored(const QString& path) {
        // The path is copied into the lambda, which then runs on the IO thread.
        return cloud.server().onIoThread([this, path] {
            return cloud.server().documents().store().get(store::ResourcePath::parse(path.toStdString()));
        });
    }
    std::size_t count(const QString& collection) {
        return cloud.server().onIoThread([this, collection] {
            store::Query query;
            query.collection = store::ResourcePath::parse(collection.toStdString());
            // Counts every document in the collection as the server stores it; the refusal tests
            // use it to show nothing new was created.
            return cloud.server().documents().store().runQuery(query).size();
        });
    }

    // Public so the tests can reach the server, its documents and advanceClock directly.
    CloudTestServer cloud;
};

// Integers are sent as decimal strings, which is the form field() converts back.
QJsonObject integer(qint64 value) { return {{"integerValue", QString::number(value)}}; }
QJsonObject real(double value) { return {{"doubleValue", value}}; }
QJsonObject boolean(bool value) { return {{"booleanValue", value}}; }
QJsonObject null() { return {{"nullValue", QJsonValue()}}; }
// A map wraps its members under "fields", the same shape field() returns for a mapValue.
QJsonObject map(const QJsonObject& fields) { return {{"mapValue", QJsonObject{{"fields", fields}}}}; }
QJsonObject array(const QJsonArray& values) { return {{"arrayValue", QJsonObject{{"values", values}}}}; }

// Builds a slotConfig value with all four keys as integers, in the shape the workshop form writes.
QJsonObject slotRules(qint64 minutes, qint64 capacity, qint64 lead, qint64 days) {
    return map({{"slotMinutes", integer(minutes)},
                {"capacityPerSlot", integer(capacity)},
                {"leadTimeHours", integer(lead)},
                {"maxDaysAhead", integer(days)}});
}

// Builds one maintenance interval, with a null label.
QJsonObject interval(qint64 km, qint64 months) {
    return map({{"km", integer(km)}, {"months", integer(months)}, {"label", null()}});
}

QJsonObject plan(const QString& name, const QString& type, const QJsonArray& intervals) {
    return {{"name", text(name)}, {"vehicleType", text(type)}, {"intervals", array(intervals)}};
}

// Decodes the payload of the token currently held, so it shows new claims only after refresh.
QJsonObject claimsOf(const User& user) { return testing::jwtPayload(QString(user.token)); }

}  // namespace

class CloudDealershipFunctionsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // Installs a sink that drops every line, keeping server logs out of the test output;
        // cleanupTestCase removes it again.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void creatingADealershipMakesTheCallerItsAdministrator() {
        Backend backend;
        User ana = backend.signUp("ana@example.com", "Ana Ruiz");
        // Taken before the call, so it shows that access to the staff data below does not depend
        // on claims in the token.
        const QJsonObject oldClaims = claimsOf(ana);

        const HttpResult reply = backend.call(ana, "createDealership", validDealership());
        QCOMPARE(reply.status, 200);
        const QString id = reply.body.value("result").toObject().value("dealershipId").toString();
        QVERIFY(!id.isEmpty());

        const QJsonObject dealership = backend.document(ana, "dealerships/" + id);
        // The padded name from validDealership is stored trimmed.
        QCOMPARE(field(dealership, "name").toString(), "Taller Sur");
        QCOMPARE(field(dealership, "currency").toString(), "MXN");
        QCOMPARE(field(dealership, "timezone").toString(), "America/Mexico_City");
        QCOMPARE(field(dealership, "locale").toString(), "es");
        QCOMPARE(field(dealership, "phone").toString(), "+52 55 1234 5678");
        QCOMPARE(field(dealership, "email").toString(), "taller@example.com");
        // The customer invite code is six upper-case letters or digits, while staff invite codes
        // have eight.
        QVERIFY(QRegularExpression("^[A-Z0-9]{6}$").match(field(dealership, "inviteCodeOwner").toString()).hasMatch());
        // The creator is the only member, so memberCount is 1.
        QCOMPARE(field(dealership, "memberCount").toInteger(), 1);
        QCOMPARE(field(dealership, "vehicleCount").toInteger(), 0);
        // field() gives the map object as it is, so the nested count is read in its wire form, the
        // string "0".
        QCOMPARE(field(dealership, "ratingStats")
                     .toObject()
                     .value("fields")
                     .toObject()
                     .value("count")
                     .toObject()
                     .value("integerValue")
                     .toString(),
                 "0");
        QVERIFY(!field(dealership, "createdAt").toString().isEmpty());
        QVERIFY(!field(dealership, "updatedAt").toString().isEmpty());

        // Still with the token from before: the member document alone opens the staff data.
        QVERIFY(!oldClaims.contains("dealershipId"));
        // The query is made with the token from before, which has no dealershipId claim; it
        // succeeds because the member document exists.
        const HttpResult members = backend.query(ana, "dealerships/" + id, "members");
        QCOMPARE(members.status, 200);
        const QJsonArray list = members.body.value("documents").toArray();
        QCOMPARE(list.size(), 1);
        const QJsonObject member = list.at(0).toObject();
        QVERIFY(member.value("name").toString().endsWith("/members/" + ana.uid));
        QCOMPARE(field(member, "role").toString(), "admin");
        QCOMPARE(field(member, "active").toBool(), true);
        QCOMPARE(field(member, "displayName").toString(), "Ana Ruiz");
        QCOMPARE(field(member, "email").toString(), "ana@example.com");
        // With the same old token, the maintenance plans are readable too.
        QCOMPARE(backend.query(ana, "dealerships/" + id, "maintenancePlans").status, 200);

        const QJsonObject user = backend.document(ana, "users/" + ana.uid);
        QCOMPARE(field(user, "role").toString(), "staff");
        QCOMPARE(field(user, "dealershipId").toString(), id);
        QCOMPARE(field(user, "staffRole").toString(), "admin");
        // The version only has to be at least 1, which shows claims were written at least once.
        QVERIFY(field(user, "claimsVersion").toInteger() >= 1);

        // Only after refreshing does the token carry the role, dealership and staff role.
        backend.refresh(ana);
        QCOMPARE(claimsOf(ana).value("role").toString(), "staff");
        QCOMPARE(claimsOf(ana).value("dealershipId").toString(), id);
        QCOMPARE(claimsOf(ana).value("staffRole").toString(), "admin");
    }

    void blankPhoneAndEmailAreLeftOut() {
        Backend backend;
        User ana = backend.signUp("ana@example.com");
        QJsonObject data = validDealership();
        // A phone of spaces alone and a missing email are both left out of the stored document
        // instead of being refused.
        data["phone"] = "   ";
        data.remove("email");
        const QString id = backend.call(ana, "createDealership", data)
                               .body.value("result")
                               .toObject()
                               .value("dealershipId")
                               .toString();
        const auto stored = backend.stored("dealerships/" + id);
        QVERIFY(stored);
        QVERIFY(!stored->fields.contains("phone"));
        QVERIFY(!stored->fields.contains("email"));
    }

    // A retry after a failed token refresh gets the same dealership, and nothing is made twice.
    void creatingAgainAnswersTheCallersDealership() {
        Backend backend;
        User ana = backend.signUp("ana@example.com");
        const QString first = backend.createDealership(ana);
        // Read as a string before the second call, so any change to it by the retry would show up.
        const QString version = field(backend.document(ana, "users/" + ana.uid), "claimsVersion").toString();
        const HttpResult again = backend.call(ana, "createDealership", validDealership());
        QCOMPARE(again.status, 200);
        // A caller who already has a dealership gets that one back as a success instead of a
        // refusal.
        QCOMPARE(again.body.value("result").toObject().value("dealershipId").toString(), first);
        QCOMPARE(backend.count("dealerships"), std::size_t(1));
        // An unchanged claimsVersion shows the claims were not set a second time.
        QCOMPARE(field(backend.document(ana, "users/" + ana.uid), "claimsVersion").toString(), version);
    }

    void customerCodesDiffer() {
        Backend backend;
        QSet<QString> codes;
        // Five owners each make a dealership; the set has five entries only if all five customer
        // codes differ.
        for (int i = 0; i < 5; ++i) {
            User user = backend.signUp(QString("owner%1@example.com").arg(i));
            const QString id = backend.createDealership(user);
            codes.insert(
                QString::fromStdString(backend.stored("dealerships/" + id)->fields.at("inviteCodeOwner").asString()));
        }
        QCOMPARE(codes.size(), 5);
    }

    void joiningWithAnInviteMakesTheCallerStaff() {
        Backend backend;
        User ana = backend.signUp("ana@example.com");
        const QString id = backend.createDealership(ana);
        const HttpResult invite = backend.call(ana, "createStaffInvite", {{"role", "mecanico"}, {"expiresInDays", 7}});
        QCOMPARE(invite.status, 200);
        const QString code = invite.body.value("result").toObject().value("code").toString();
        // The code is printed when it does not match, to show what the service produced.
        QVERIFY2(QRegularExpression("^[A-Z0-9]{8}$").match(code).hasMatch(), qPrintable(code));

        User bruno = backend.signUp("bruno@example.com", "Bruno");
        // The code is sent lower-case with spaces around it and is still accepted.
        const HttpResult joined = backend.call(bruno, "redeemStaffInvite", {{"code", "  " + code.toLower() + " "}});
        QCOMPARE(joined.status, 200);
        QCOMPARE(joined.body.value("result").toObject().value("staffRole").toString(), "mecanico");

        // Before the token refresh lands, the new member already reads the staff data.
        QCOMPARE(backend.query(bruno, "dealerships/" + id, "members").body.value("documents").toArray().size(), 2);
        QCOMPARE(backend.query(bruno, "dealerships/" + id, "maintenancePlans").status, 200);
        const QJsonObject member = backend.document(bruno, "dealerships/" + id + "/members/" + bruno.uid);
        QCOMPARE(field(member, "role").toString(), "mecanico");
        QCOMPARE(field(member, "active").toBool(), true);
        QCOMPARE(field(member, "displayName").toString(), "Bruno");
        // Joining raised memberCount from 1 to 2.
        QCOMPARE(field(backend.document(bruno, "dealerships/" + id), "memberCount").toInteger(), 2);
        const QJsonObject user = backend.document(bruno, "users/" + bruno.uid);
        QCOMPARE(field(user, "dealershipId").toString(), id);
        QCOMPARE(field(user, "staffRole").toString(), "mecanico");
        // The invite document records who used it; read on the server side because clients cannot
        // read invites.
        QCOMPARE(QString::fromStdString(backend.stored("staffInvites/" + code)->fields.at("usedBy").asString()),
                 bruno.uid);

        backend.refresh(bruno);
        QCOMPARE(claimsOf(bruno).value("role").toString(), "staff");
        QCOMPARE(claimsOf(bruno).value("dealershipId").toString(), id);
        QCOMPARE(claimsOf(bruno).value("staffRole").toString(), "mecanico");

        // The same caller's retry answers the same role and counts nobody twice.
        const HttpResult again = backend.call(bruno, "redeemStaffInvite", {{"code", code}});
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body.value("result").toObject().value("staffRole").toString(), "mecanico");
        QCOMPARE(field(backend.document(bruno, "dealerships/" + id), "memberCount").toInteger(), 2);
    }

    void aRevokedMemberComesBackWithANewInvite() {
        Backend backend;
        User ana = backend.signUp("ana@example.com");
        const QString id = backend.createDealership(ana);
        User bruno = backend.joined(ana, "bruno@example.com", "asesor");
        // The member is deactivated with commitAsServer, skipping the rules, so only the effect of
        // the flag is checked here.
        backend.cloud.server().onIoThread([&] {
            auto write = store::Write::update(
                store::ResourcePath::parse(("dealerships/" + id + "/members/" + bruno.uid).toStdString()),
                {{"active", false}}, {store::FieldPath({"active"})});
            return backend.cloud.server().documents().commitAsServer({{write}, {}});
        });
        // The refusal comes at once, since access follows the member document.
        QCOMPARE(backend.query(bruno, "dealerships/" + id, "members").errorStatus(), "PERMISSION_DENIED");

        // A fresh invite with another role reactivates the same member document and replaces its
        // role.
        const HttpResult back = backend.call(bruno, "redeemStaffInvite", {{"code", backend.invite(ana, "grua")}});
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body.value("result").toObject().value("staffRole").toString(), "grua");
        const auto member = backend.stored("dealerships/" + id + "/members/" + bruno.uid);
        QCOMPARE(member->fields.at("active").asBool(), true);
        QCOMPARE(member->fields.at("role").asString(), "grua");
        QCOMPARE(backend.query(bruno, "dealerships/" + id, "members").status, 200);
    }

    // Each refusal carries the status and the reason the app keeps.
    void refusals_data() {
        QTest::addColumn<QString>("caller");  // "stranger": no dealership; "mechanic", "admin" of one
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("data");  // "code": "<invite>" is replaced by a fresh invite's code
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");

        // Each variant breaks one key of the valid input, so a refusal can be traced to that key.
        QJsonObject noName = validDealership();
        noName.remove("name");
        QJsonObject blankName = validDealership();
        blankName["name"] = "   ";
        QJsonObject badCurrency = validDealership();
        badCurrency["currency"] = "mx";
        QJsonObject numericPhone = validDealership();
        numericPhone["phone"] = 5551234;
        QJsonObject badEmail = validDealership();
        badEmail["email"] = "no-at-sign";
        QTest::newRow("no name") << "stranger"
                                 << "createDealership" << noName << "INVALID_ARGUMENT"
                                 << "INVALID_DEALERSHIP_DATA";
        QTest::newRow("blank name") << "stranger"
                                    << "createDealership" << blankName << "INVALID_ARGUMENT"
                                    << "INVALID_DEALERSHIP_DATA";
        QTest::newRow("bad currency") << "stranger"
                                      << "createDealership" << badCurrency << "INVALID_ARGUMENT"
                                      << "INVALID_DEALERSHIP_DATA";
        QTest::newRow("phone not a text") << "stranger"
                                          << "createDealership" << numericPhone << "INVALID_ARGUMENT"
                                          << "INVALID_DEALERSHIP_DATA";
        QTest::newRow("bad e-mail") << "stranger"
                                    << "createDealership" << badEmail << "INVALID_ARGUMENT"
                                    << "INVALID_DEALERSHIP_DATA";
        // A member of a dealership cannot create another one; this is a precondition failure, not
        // a data error.
        QTest::newRow("member creates") << "mechanic"
                                        << "createDealership" << validDealership() << "FAILED_PRECONDITION"
                                        << "ALREADY_IN_DEALERSHIP";

        const QJsonObject invite{{"role", "asesor"}, {"expiresInDays", 7}};
        QTest::newRow("mechanic invites") << "mechanic"
                                          << "createStaffInvite" << invite << "PERMISSION_DENIED"
                                          << "NOT_ADMIN";
        QTest::newRow("stranger invites") << "stranger"
                                          << "createStaffInvite" << invite << "PERMISSION_DENIED"
                                          << "NOT_ADMIN";
        // Role names are matched exactly, so "Admin" is unknown; the empty reason means the
        // refusal carries no reason detail.
        QTest::newRow("unknown role") << "admin"
                                      << "createStaffInvite" << QJsonObject{{"role", "Admin"}, {"expiresInDays", 7}}
                                      << "INVALID_ARGUMENT"
                                      << "";
        // 365 days is past the longest invite the function accepts; a 7-day invite succeeds
        // elsewhere.
        QTest::newRow("too many days") << "admin"
                                       << "createStaffInvite" << QJsonObject{{"role", "asesor"}, {"expiresInDays", 365}}
                                       << "INVALID_ARGUMENT"
                                       << "";

        QTest::newRow("unknown code") << "stranger"
                                      << "redeemStaffInvite" << QJsonObject{{"code", "ABCD2345"}} << "INVALID_ARGUMENT"
                                      << "INVITE_INVALID";
        // Three characters cannot be a code, so it is refused with the same reason as an unknown
        // code.
        QTest::newRow("short code") << "stranger"
                                    << "redeemStaffInvite" << QJsonObject{{"code", "ABC"}} << "INVALID_ARGUMENT"
                                    << "INVITE_INVALID";
        QTest::newRow("code not a text") << "stranger"
                                         << "redeemStaffInvite" << QJsonObject{{"code", 12345678}} << "INVALID_ARGUMENT"
                                         << "INVITE_INVALID";
        // "<invite>" is swapped for a real code in refusals(), so these rows test the caller, not
        // the code.
        QTest::newRow("member redeems") << "mechanic"
                                        << "redeemStaffInvite" << QJsonObject{{"code", "<invite>"}}
                                        << "FAILED_PRECONDITION"
                                        << "ALREADY_IN_DEALERSHIP";
        QTest::newRow("admin redeems") << "admin"
                                       << "redeemStaffInvite" << QJsonObject{{"code", "<invite>"}}
                                       << "FAILED_PRECONDITION"
                                       << "ALREADY_IN_DEALERSHIP";
    }
    void refusals() {
        QFETCH(QString, caller);
        QFETCH(QString, function);
        QFETCH(QJsonObject, data);
        QFETCH(QString, status);
        QFETCH(QString, reason);

        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User mechanic = backend.joined(admin, "mechanic@example.com", "mecanico");
        User stranger = backend.signUp("stranger@example.com");
        // The placeholder is replaced before counting invites, so making the fresh code is not
        // mistaken for a change the refused call made.
        if (data.value("code") == "<invite>") data["code"] = backend.invite(admin, "asesor");
        const std::size_t invitesBefore = backend.count("staffInvites");

        // "stranger" is the default for any caller name that is not admin or mechanic.
        const User& who = caller == "admin" ? admin : caller == "mechanic" ? mechanic : stranger;
        const HttpResult reply = backend.call(who, function, data);
        QCOMPARE(reply.errorStatus(), status);
        // A missing reason reads as an empty string, which is what the rows without a reason
        // expect.
        QCOMPARE(reply.body.value("error").toObject().value("details").toObject().value("reason").toString(), reason);
        // Nothing changed.
        QCOMPARE(backend.count("dealerships"), std::size_t(1));
        QCOMPARE(backend.count("staffInvites"), invitesBefore);
        // Still 2: the admin and the mechanic who joined before the refused call.
        QCOMPARE(backend.stored("dealerships/" + id)->fields.at("memberCount").asInteger(), 2);
    }

    void aUsedCodeServesNobodyElse() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        backend.createDealership(admin);
        const QString code = backend.invite(admin, "recepcion");
        User first = backend.signUp("first@example.com");
        // The first redeem must succeed, so the refusal below comes from the code being used and
        // not from any other check.
        QCOMPARE(backend.call(first, "redeemStaffInvite", {{"code", code}}).status, 200);
        User second = backend.signUp("second@example.com");
        const HttpResult reply = backend.call(second, "redeemStaffInvite", {{"code", code}});
        QCOMPARE(reply.errorStatus(), "FAILED_PRECONDITION");
        QCOMPARE(reply.body.value("error").toObject().value("details").toObject().value("reason").toString(),
                 "INVITE_ALREADY_USED");
    }

    void aCodeExpiresAfterItsDays() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        backend.createDealership(admin);
        const QString lasting = backend.invite(admin, "asesor", 7);
        const QString shortLived = backend.invite(admin, "asesor", 1);

        // One day and one second: past the end of the 1-day invite but inside the 7-day one.
        backend.cloud.advanceClock(86'400 + 1);
        User late = backend.signUp("late@example.com");  // a token valid at the new time
        const HttpResult expired = backend.call(late, "redeemStaffInvite", {{"code", shortLived}});
        QCOMPARE(expired.errorStatus(), "FAILED_PRECONDITION");
        QCOMPARE(expired.body.value("error").toObject().value("details").toObject().value("reason").toString(),
                 "INVITE_EXPIRED");
        QCOMPARE(backend.call(late, "redeemStaffInvite", {{"code", lasting}}).status, 200);
    }

    void rulesGuardTheDealershipData() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User mechanic = backend.joined(admin, "mechanic@example.com", "mecanico");
        User stranger = backend.signUp("stranger@example.com");
        const QString path = "dealerships/" + id;

        // Any signed-in user reads one dealership by id; nobody lists them; nobody else reads its staff data.
        QCOMPARE(backend.get(stranger, path).status, 200);
        // A User with no token makes an unsigned request, which cannot read even a single
        // dealership.
        QCOMPARE(backend.get(User{}, path).errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.query(stranger, "", "dealerships").errorStatus(), "PERMISSION_DENIED");
        // Listing dealerships is refused even to an administrator.
        QCOMPARE(backend.query(admin, "", "dealerships").errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.query(stranger, path, "members").errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.get(stranger, path + "/members/" + admin.uid).errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.query(stranger, path, "maintenancePlans").errorStatus(), "PERMISSION_DENIED");
        // A member of the dealership can read another member's document.
        QCOMPARE(backend.get(mechanic, path + "/members/" + admin.uid).status, 200);

        // The server's keys stay the server's, also for the administrator; invites are the server's alone.
        QCOMPARE(backend.update(admin, path, "memberCount", {{"integerValue", "9"}}).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.update(admin, path, "vehicleCount", {{"integerValue", "9"}}).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.update(admin, path, "inviteCodeOwner", text("AAAAAA")).errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.update(admin, path, "ratingStats", {{"mapValue", QJsonObject{}}}).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.update(mechanic, path, "name", text("Otro")).errorStatus(), "PERMISSION_DENIED");
        // The same kind of update on an ordinary key succeeds for the administrator.
        QCOMPARE(backend.update(admin, path, "name", text("Taller Norte")).status, 200);
        // Roles cannot be changed by writing the member document; invites set them.
        QCOMPARE(backend.update(admin, path + "/members/" + mechanic.uid, "role", text("admin")).errorStatus(),
                 "PERMISSION_DENIED");
        // A user cannot point their own user document at another dealership.
        QCOMPARE(backend.update(admin, "users/" + admin.uid, "dealershipId", text("other")).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.query(admin, "", "staffInvites").errorStatus(), "PERMISSION_DENIED");
    }

    // Who may change which key of a dealership, and with values of which kind.
    void dealershipKeysByCallerAndKind() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        // Joins as an admin and refreshes, so this token carries admin claims; after the
        // deactivation below its writes must still be refused, showing the rules go by the member
        // document.
        User advisor = backend.joined(admin, "advisor@example.com", "asesor");
        User revoked = backend.joined(admin, "revoked@example.com", "admin");
        backend.refresh(revoked);
        QCOMPARE(
            backend.update(admin, "dealerships/" + id + "/members/" + revoked.uid, "active", boolean(false)).status,
            200);
        // An administrator of another dealership, with claims refreshed, must not change this one.
        User otherAdmin = backend.signUp("other@example.com");
        backend.createDealership(otherAdmin);
        backend.refresh(otherAdmin);
        User owner = backend.signUp("owner@example.com");
        const QMap<QString, User*> callers{{"admin", &admin},
                                           {"asesor", &advisor},
                                           {"revoked admin", &revoked},
                                           {"other admin", &otherAdmin},
                                           {"owner", &owner}};
        const QString path = "dealerships/" + id;
        // A valid week: a day with two time ranges and a day with an empty list.
        const QJsonObject week = map({{"mon", array({map({{"start", text("09:00")}, {"end", text("18:00")}}),
                                                     map({{"start", text("19:00")}, {"end", text("20:00")}})})},
                                      {"sun", array({})}});

        struct Case {
            QString caller;
            QString key;
            QJsonObject value;
            bool allowed;
        };
        // Each row is an update of one key by one caller. A null phone may clear the phone, an
        // unknown day or a range without an end is refused, slotConfig takes only whole-number
        // keys it knows, the currency is fixed once created, and unknown keys are refused.
        const QList<Case> cases{
            {"admin", "name", text("Taller Norte"), true},
            {"admin", "name", text("   "), false},
            {"admin", "name", integer(3), false},
            {"admin", "phone", null(), true},
            {"admin", "email", text("taller@example.com"), true},
            {"admin", "address", integer(5), false},
            {"admin", "workingHours", week, true},
            {"admin", "workingHours", map({{"holiday", array({})}}), false},
            {"admin", "workingHours", map({{"mon", array({map({{"start", text("09:00")}})})}}), false},
            {"admin", "workingHours", map({{"mon", text("09:00-18:00")}}), false},
            {"admin", "slotConfig", slotRules(30, 2, 2, 30), true},
            {"admin", "slotConfig", map({{"slotMinutes", real(30)}}), false},
            {"admin", "slotConfig", map({{"slotHours", integer(1)}}), false},
            {"asesor", "slotConfig", slotRules(30, 2, 2, 30), false},
            {"admin", "features", map({{"towing", boolean(true)}, {"loyalty", boolean(false)}}), true},
            {"admin", "features", map({{"towing", text("yes")}}), false},
            {"admin", "towingConfig", map({{"available", boolean(true)}, {"phone", null()}, {"radiusKm", integer(25)}}),
             true},
            {"admin", "towingConfig", map({{"available", boolean(true)}, {"siren", boolean(true)}}), false},
            {"admin", "loyaltyConfig",
             map({{"pointsPerCurrencyUnit", real(0.5)}, {"pointsPerService", integer(10)}, {"expirationDays", null()}}),
             true},
            {"admin", "loyaltyConfig", map({{"pointsPerService", text("10")}}), false},
            {"admin", "memberCount", integer(9), false},
            {"admin", "inviteCodeOwner", text("AAAAAA"), false},
            {"admin", "currency", text("USD"), false},
            {"admin", "color", text("red"), false},
            {"asesor", "name", text("Otro"), false},
            {"revoked admin", "name", text("Otro"), false},
            {"other admin", "name", text("Otro"), false},
            {"owner", "name", text("Otro"), false},
        };
        for (const Case& c : cases) {
            // Taken again for each row, so an allowed row's change becomes the baseline for the
            // next one.
            const auto before = backend.stored(path);
            const HttpResult reply = backend.update(*callers.value(c.caller), path, c.key, c.value);
            const QString row = c.caller + " " + c.key + " " + QJsonDocument(c.value).toJson(QJsonDocument::Compact);
            // The failing row and the raw reply are printed, so a broken case can be found in the
            // list.
            QVERIFY2((reply.status == 200) == c.allowed, qPrintable(row + ": " + reply.raw));
            // A refused write must leave the stored fields exactly as they were.
            if (!c.allowed) QVERIFY2(store::identical(before->fields, backend.stored(path)->fields), qPrintable(row));
        }

        // "updatedAt" is the service's time of the write, never the device's.
        QCOMPARE(backend.write(admin, path, {{"name", text("Taller")}}, {"name"}, {"updatedAt"}, true).status, 200);
        // A timestamp sent by the client for updatedAt is refused, even on its own.
        QCOMPARE(backend
                     .write(admin, path, {{"updatedAt", QJsonObject{{"timestampValue", "2020-01-01T00:00:00Z"}}}},
                            {"updatedAt"}, {}, true)
                     .errorStatus(),
                 "PERMISSION_DENIED");
    }

    // The workshop form writes any whole number above 0 for each slot rule: the rules take every one
    // the booking forms can use, and refuse a size past a bound as a value to correct, never as a
    // missing permission.
    void slotRulesTakeWhatTheWorkshopFormWrites() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        // The slot rules are written by the administrator of a new dealership, so every refusal
        // below is about the values and not about permission.
        const QString path = "dealerships/" + backend.createDealership(admin);
        using records::kCapacityPerSlot, records::kLeadTimeHours, records::kMaxDaysAhead, records::kSlotMinutes;
        struct Case {
            const char* name;
            QJsonObject rules;
            QString refusal;  // "" when saved
        };
        // The bounds come from records::kSlotMinutes and the other rule limits, so the rows follow
        // them if they change. One key alone is accepted, since each rule is checked on its own.
        const QList<Case> cases{
            {"3-minute slots", slotRules(3, 2, 2, 30), ""},
            {"400 days ahead", slotRules(30, 2, 2, 400), ""},
            {"the least of each",
             slotRules(kSlotMinutes.least, kCapacityPerSlot.least, kLeadTimeHours.least, kMaxDaysAhead.least), ""},
            {"the most of each",
             slotRules(kSlotMinutes.most, kCapacityPerSlot.most, kLeadTimeHours.most, kMaxDaysAhead.most), ""},
            {"one rule alone", map({{"slotMinutes", integer(7)}}), ""},
            {"0-minute slots", slotRules(0, 2, 2, 30), "INVALID_ARGUMENT"},
            {"slots past a day", slotRules(kSlotMinutes.most + 1, 2, 2, 30), "INVALID_ARGUMENT"},
            {"capacity past the bound", slotRules(30, kCapacityPerSlot.most + 1, 2, 30), "INVALID_ARGUMENT"},
            {"notice past the bound", slotRules(30, 2, kLeadTimeHours.most + 1, 30), "INVALID_ARGUMENT"},
            {"horizon past the bound", slotRules(30, 2, 2, kMaxDaysAhead.most + 1), "INVALID_ARGUMENT"},
            {"a horizon no number of days reaches", slotRules(30, 2, 2, 99999999999999), "INVALID_ARGUMENT"},
            {"a negative capacity", slotRules(30, -2, 2, 30), "INVALID_ARGUMENT"},
        };
        for (const Case& c : cases) {
            const auto before = backend.stored(path);
            const HttpResult reply = backend.update(admin, path, "slotConfig", c.rules);
            if (c.refusal.isEmpty()) {
                QVERIFY2(reply.status == 200, qPrintable(QString(c.name) + ": " + reply.raw));
                // The saved slotConfig must equal the map that was sent, member for member.
                QCOMPARE(field(backend.document(admin, path), "slotConfig").toObject(),
                         c.rules.value("mapValue").toObject());
            } else {
                // Refusals must be INVALID_ARGUMENT, so the form shows a value to correct and not
                // a missing permission.
                QVERIFY2(reply.errorStatus() == c.refusal, qPrintable(QString(c.name) + ": " + reply.raw));
                QVERIFY2(store::identical(before->fields, backend.stored(path)->fields), c.name);
            }
        }
    }

    void planWritesByCallerAndShape() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User advisor = backend.joined(admin, "advisor@example.com", "asesor");
        const QString plans = "dealerships/" + id + "/maintenancePlans/";
        // A km of 0 in the second interval is accepted, so an interval can be by months only.
        const QJsonObject good = plan("Básico", "auto", {interval(5000, 6), interval(0, 12)});
        // A new plan needs both times set by the service; each refused case below leaves out one
        // of them or breaks the shape.
        const QStringList times{"updatedAt", "createdAt"};

        QCOMPARE(backend.write(admin, plans + "p1", good, {}, times).status, 200);
        // An advisor cannot create plans, even with the same valid body.
        QCOMPARE(backend.write(advisor, plans + "p2", good, {}, times).errorStatus(), "PERMISSION_DENIED");
        struct Case {
            const char* name;
            QJsonObject fields;
            QStringList serverTimes;
        };
        QJsonObject extraKey = good;
        extraKey["color"] = text("red");
        // The label is a map with a number in it; labels must map to strings.
        QJsonObject labelled = plan(
            "X", "moto", {map({{"km", integer(1)}, {"months", integer(0)}, {"label", map({{"es", integer(1)}})}})});
        const QList<Case> refused{
            {"no createdAt", good, {"updatedAt"}},
            {"no updatedAt", good, {"createdAt"}},
            {"blank name", plan(" ", "auto", {interval(1, 1)}), times},
            {"unknown type", plan("X", "bus", {interval(1, 1)}), times},
            {"negative km", plan("X", "auto", {interval(-1, 6)}), times},
            {"real months", plan("X", "auto", {map({{"km", integer(1)}, {"months", real(1.5)}})}), times},
            {"label not texts", labelled, times},
            {"unknown key", extraKey, times},
        };
        // All refused writes go to the same path; the check after the loop shows none of them
        // created it.
        for (const Case& c : refused)
            QVERIFY2(backend.write(admin, plans + "bad", c.fields, {}, c.serverTimes).status != 200, c.name);
        QVERIFY(!backend.stored(plans + "bad"));

        // A change keeps the creation time; touching it is refused.
        const QStringList fields{"name", "vehicleType", "intervals"};
        // A masked update of the plan's own keys, with only updatedAt from the service, may change
        // its name, type and intervals.
        QCOMPARE(
            backend
                .write(admin, plans + "p1", plan("Pesado", "camion", {interval(10000, 0)}), fields, {"updatedAt"}, true)
                .status,
            200);
        // Setting createdAt again on an existing plan is refused.
        QCOMPARE(backend.write(admin, plans + "p1", good, fields, times, true).errorStatus(), "PERMISSION_DENIED");
        // Only the administrator may delete a plan; the advisor's delete is refused first.
        QCOMPARE(backend.remove(advisor, plans + "p1").errorStatus(), "PERMISSION_DENIED");
        QCOMPARE(backend.remove(admin, plans + "p1").status, 200);
        QVERIFY(!backend.stored(plans + "p1"));
    }

    void memberWritesOnlyRevokeOthers() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User advisor = backend.joined(admin, "advisor@example.com", "asesor");
        User mechanic = backend.joined(admin, "mechanic@example.com", "mecanico");
        const QString members = "dealerships/" + id + "/members/";

        // An advisor cannot deactivate anyone.
        QCOMPARE(backend.update(advisor, members + mechanic.uid, "active", boolean(false)).errorStatus(),
                 "PERMISSION_DENIED");
        // An administrator cannot deactivate themselves.
        QCOMPARE(backend.update(admin, members + admin.uid, "active", boolean(false)).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.update(admin, members + mechanic.uid, "role", text("admin")).errorStatus(),
                 "PERMISSION_DENIED");
        // active takes only a boolean.
        QCOMPARE(backend.update(admin, members + mechanic.uid, "active", text("no")).errorStatus(),
                 "PERMISSION_DENIED");
        // The one member write allowed is the administrator setting another member's active to
        // false.
        QCOMPARE(backend.update(admin, members + mechanic.uid, "active", boolean(false)).status, 200);
        // Setting active back to true by a write is refused; coming back needs a new invite.
        QCOMPARE(backend.update(admin, members + mechanic.uid, "active", boolean(true)).errorStatus(),
                 "PERMISSION_DENIED");
        QCOMPARE(backend.stored(members + mechanic.uid)->fields.at("active").asBool(), false);
        // Deleting a member document is refused, even for the administrator.
        QCOMPARE(backend.remove(admin, members + advisor.uid).errorStatus(), "PERMISSION_DENIED");
    }

    // A removed member loses the dealership everywhere: claims, user document, member count and the
    // conversations, however many there are; they stay signed in and can come back with a new code.
    void revokingAMemberEndsTheirAccess() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User mechanic = backend.joined(admin, "mechanic@example.com", "mecanico");
        backend.refresh(mechanic);
        User owner = backend.signUp("owner@example.com");
        const std::string dealership = id.toStdString();
        const std::string mechanicUid = mechanic.uid.toStdString();
        // Conversation ids are "c" followed by the number, such as chats/c7.
        const auto chatPath = [](int n) { return store::ResourcePath::parse("chats").child("c" + std::to_string(n)); };
        // Each conversation lists its owner, the admin and the mechanic, so revoking the mechanic
        // must take them out of all of them.
        const auto chatOf = [&](const std::string& dealershipId, const std::string& ownerUid) {
            return store::Map{
                {"dealershipId", dealershipId},
                {"ownerUid", ownerUid},
                {"participantUids", store::Array{store::Value(ownerUid), store::Value(admin.uid.toStdString()),
                                                 store::Value(mechanicUid)}}};
        };
        // 1200 conversations in three commits of 400 each, more than a single pass of the removal
        // would handle.
        constexpr int conversations = 1200;
        for (int first = 0; first < conversations; first += 400) {
            std::vector<store::Write> writes;
            for (int n = first; n < first + 400; ++n)
                writes.push_back(store::Write::set(chatPath(n), chatOf(dealership, owner.uid.toStdString())));
            backend.serverCommit(std::move(writes));
        }
        // Their own conversation as a customer, and one of another dealership, keep them.
        backend.serverCommit({store::Write::set(chatPath(5000), chatOf(dealership, mechanicUid)),
                              store::Write::set(chatPath(5001), chatOf("elsewhere", owner.uid.toStdString()))});
        // The version before revoking; it must grow once the claims are rewritten.
        const qint64 version =
            backend.cloud.server().userDocument(mechanic.uid.toStdString()).value("claimsVersion", 0);
        // 1200 from this dealership plus the two kept ones, 1202 in all.
        QCOMPARE(backend.countContaining("chats", "participantUids", mechanicUid), std::size_t(conversations + 2));

        QCOMPARE(
            backend.update(admin, "dealerships/" + id + "/members/" + mechanic.uid, "active", boolean(false)).status,
            200);
        // Access ends at the member document at once, before any duty has run.
        QCOMPARE(backend.query(mechanic, "dealerships/" + id, "members").errorStatus(), "PERMISSION_DENIED");
        // chats/c7 is one of the seeded conversations; reading it is refused before any duty has
        // taken the mechanic out of it.
        QCOMPARE(backend.get(mechanic, "chats/c7").errorStatus(), "PERMISSION_DENIED");
        // Other duties keep running meanwhile: the owner's message is summarised.
        QCOMPARE(backend
                     .write(owner, "chats/c7/messages/m1",
                            {{"senderUid", text(owner.uid)},
                             {"type", text("text")},
                             {"text", text("Hola")},
                             {"dealershipId", text(id)}},
                            {}, {"createdAt"})
                     .status,
                 200);

        // Polls for up to 30 seconds until only the two kept conversations still list the
        // mechanic.
        QTRY_COMPARE_WITH_TIMEOUT(backend.countContaining("chats", "participantUids", mechanicUid), std::size_t(2),
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(backend.stored("chats/c7")->fields.contains("lastMessage"), 10000);
        // Only the revoked member is removed; the admin stays in every conversation.
        QCOMPARE(backend.countContaining("chats", "participantUids", admin.uid.toStdString()),
                 std::size_t(conversations + 2));
        // Back to 1, the administrator alone.
        QTRY_COMPARE(backend.stored("dealerships/" + id)->fields.at("memberCount").asInteger(), 1);
        const auto user = backend.stored("users/" + mechanic.uid);
        QVERIFY(!user->fields.contains("dealershipId"));
        QVERIFY(!user->fields.contains("staffRole"));
        // The user stays staff, only without a dealership or staff role.
        QCOMPARE(user->fields.at("role").asString(), "staff");
        // A higher claimsVersion shows the claims were rewritten after the revocation.
        QVERIFY(backend.cloud.server().userDocument(mechanicUid).value("claimsVersion", 0) > version);
        backend.refresh(mechanic);  // still signed in: the refresh token works
        QVERIFY(!mechanic.token.isEmpty());
        QCOMPARE(claimsOf(mechanic).value("role").toString(), "staff");
        QVERIFY(!claimsOf(mechanic).contains("dealershipId"));
        QVERIFY(!claimsOf(mechanic).contains("staffRole"));
        // With the refreshed token and no member document, the plans are closed to them.
        QCOMPARE(backend.query(mechanic, "dealerships/" + id, "maintenancePlans").errorStatus(), "PERMISSION_DENIED");

        // A new code lets them back, counted once more.
        const HttpResult back =
            backend.call(mechanic, "redeemStaffInvite", {{"code", backend.invite(admin, "asesor")}});
        QCOMPARE(back.status, 200);
        backend.refresh(mechanic);
        QCOMPARE(claimsOf(mechanic).value("dealershipId").toString(), id);
        QCOMPARE(claimsOf(mechanic).value("staffRole").toString(), "asesor");
        // Counted again, so memberCount is back to 2.
        QCOMPARE(backend.stored("dealerships/" + id)->fields.at("memberCount").asInteger(), 2);
        QCOMPARE(backend.query(mechanic, "dealerships/" + id, "members").status, 200);
    }

    // A run of the removal pages past the conversations the person owns as a customer: a whole
    // page of those (ids sorting first) does not keep them in the conversations after it.
    void aRevokedMemberLeavesConversationsPastAPageOfTheirOwn() {
        Backend backend;
        User admin = backend.signUp("admin@example.com");
        const QString id = backend.createDealership(admin);
        User mechanic = backend.joined(admin, "mechanic@example.com", "mecanico");
        const std::string dealership = id.toStdString();
        const std::string mechanicUid = mechanic.uid.toStdString();
        const auto chat = [&](const std::string& chatId, const std::string& ownerUid) {
            return store::Write::set(
                store::ResourcePath::parse("chats").child(chatId),
                {{"dealershipId", dealership},
                 {"ownerUid", ownerUid},
                 {"participantUids", store::Array{store::Value(ownerUid), store::Value(mechanicUid)}}});
        };
        // Exactly one commit's worth of conversations owned by the mechanic, with ids "a1000" and
        // up that sort before "z1" and "z2".
        std::vector<store::Write> own;
        for (std::size_t n = 0; n < server::revokedConversationsPerCommit; ++n)
            own.push_back(chat("a" + std::to_string(1000 + n), mechanicUid));
        backend.serverCommit(std::move(own));
        // Two conversations owned by the admin, sorting after all of the mechanic's own ones.
        backend.serverCommit({chat("z1", admin.uid.toStdString()), chat("z2", admin.uid.toStdString())});

        QCOMPARE(
            backend.update(admin, "dealerships/" + id + "/members/" + mechanic.uid, "active", boolean(false)).status,
            200);
        // Only the mechanic's own conversations may still list them; a run that stopped at the
        // first page would leave them in z1 and z2.
        QTRY_COMPARE_WITH_TIMEOUT(backend.countContaining("chats", "participantUids", mechanicUid),
                                  server::revokedConversationsPerCommit, 30000);
        // Each of the two later conversations keeps only its owner, the admin.
        for (const char* other : {"chats/z1", "chats/z2"})
            QCOMPARE(backend.stored(other)->fields.at("participantUids").asArray().size(), std::size_t(1));
    }
};

QTEST_MAIN(CloudDealershipFunctionsTest)
#include "cloud_dealership_functions_test.moc"
