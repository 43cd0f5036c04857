// The running service with the app's backend against what one hostile account tries (sign-up is
// free, and any account can make a dealership of its own): each try is refused with the limit it
// reached, while the honest use beside it goes on.
#include "backend/dealership_tenant.h"
#include "cloud/cloud_test_server.h"
#include "cloud/raw_listen_socket.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include <velmorant/store/store_json.h>
#include <velmorant/store/write.h>

#include <QJsonArray>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

using namespace velmorant;
using store::Array;
using store::Map;
using store::Value;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;
using velmorant::testing::RawListenSocket;

namespace {

const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(200, 'x');
const std::string kPublicOrigin = "https://cloud.taller.example";

struct Account {
    QString uid;
    QByteArray token;
    std::string id() const { return uid.toStdString(); }
};

store::ResourcePath pathOf(const std::string& path) { return store::ResourcePath::parseDocument(path); }

// A write that sets `fields` (or, with a mask, only those paths), with `serverTimes` set to the
// commit's time.
store::Write writeOf(const std::string& path, Map fields, std::vector<std::string> mask = {},
                     std::vector<std::string> serverTimes = {}) {
    store::Write write = store::Write::set(pathOf(path), std::move(fields));
    if (!mask.empty()) {
        write.mask.emplace();
        for (const auto& field : mask) write.mask->push_back(store::FieldPath({field}));
    }
    for (const auto& field : serverTimes)
        write.transforms.push_back({store::FieldPath({field}), store::TransformKind::serverTimestamp, Value()});
    return write;
}

// d1 with an admin and an owner of one of its vehicles (v1), a conversation (c1) and an open
// order (o1) with a long complaint written before texts were bounded; a stranger with nothing
// there.
class Service {
public:
    explicit Service(std::function<void(server::ServerConfig&)> adjust = {})
        : cloud(server::AuthLimits{}, QString(), /*withAppBackend=*/true, [adjust](server::ServerConfig& config) {
              config.publicOrigins = {kPublicOrigin};
              if (adjust) adjust(config);
          }) {
        serverWrite(
            {writeOf("dealerships/d1", {{"name", "Taller Norte"}, {"inviteCodeOwner", "NORTE1"}}),
             writeOf("dealerships/d1/members/" + admin.id(), {{"role", "admin"}, {"active", true}}),
             writeOf("vehicles/v1",
                     {{"dealershipId", "d1"}, {"ownerUid", owner.id()}, {"brand", std::string(500, 'b')}}),
             writeOf("chats/c1",
                     {{"dealershipId", "d1"}, {"ownerUid", owner.id()}, {"participantUids", Array{owner.id()}}}),
             writeOf("serviceOrders/o1", {{"dealershipId", "d1"},
                                          {"vehicleId", "v1"},
                                          {"ownerUid", owner.id()},
                                          {"status", "abierta"},
                                          {"statusHistory", Array{}},
                                          {"photosBefore", Array{}},
                                          {"complaint", std::string(30000, 'c')}})});
    }

    CloudTestServer cloud;
    Account admin = signUp("admin@example.com");
    Account owner = signUp("owner@example.com");
    Account stranger = signUp("stranger@example.com");

    Account signUp(const QString& email) {
        const HttpResult reply = cloud.signUp(email);
        return {reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8()};
    }
    void serverWrite(std::vector<store::Write> writes) {
        cloud.server().onIoThread([&] { return cloud.server().documents().commitAsServer({std::move(writes), {}}); });
    }
    HttpResult commit(const Account& who, std::vector<store::Write> writes) {
        const std::string body = store::commitRequestToJson({std::move(writes), {}}).dump();
        return cloud.post("/v1/store:commit", QByteArray::fromStdString(body), "application/json", who.token);
    }
    HttpResult upload(const Account& who, const QString& path) {
        return cloud.post("/v0/b/default/o?name=" + QString::fromLatin1(QUrl::toPercentEncoding(path)), jpeg,
                          "image/jpeg", who.token);
    }
    // The stored file's download address on `origin` (empty: the address the service listens on).
    std::string photoAt(const Account& who, const QString& path, const std::string& origin = {}) {
        const QString token = upload(who, path).body.value("downloadTokens").toString();
        const std::string base = origin.empty() ? cloud.baseUrl().toStdString() : origin;
        return base + "/v0/b/default/o/" + QUrl::toPercentEncoding(path).toStdString() +
               "?alt=media&token=" + QUrl::toPercentEncoding(token).toStdString();
    }
    HttpResult call(const Account& who, const QString& name, const QJsonObject& data) {
        return cloud.postJson("/functions/us-central1/" + name, {{"data", data}}, who.token);
    }
    std::string origin(const char* host) {
        return "http://" + std::string(host) + ":" + std::to_string(cloud.server().port());
    }
};

// "ok", or the refusal's status ("PERMISSION_DENIED").
QString outcomeOf(const HttpResult& reply) {
    return reply.status == 200 ? QStringLiteral("ok") : reply.body.value("error").toObject().value("status").toString();
}

// What a refusal says of waiting: its reason and Retry-After ("WRITE_PACE 2"); " " for a refusal
// that names neither (it stays).
QString waitOf(const HttpResult& reply) {
    const QString reason = reply.body.value("error").toObject().value("details").toObject().value("reason").toString();
    return reason + ' ' + QString::fromLatin1(reply.retryAfter);
}

// A fault report of v1 by its owner as the app writes it, with `photos` and `description`.
store::Write faultReport(const Service& s, const std::string& id, Array photos,
                         std::string description = "Ruido al frenar") {
    return writeOf("faultReports/" + id,
                   {{"dealershipId", "d1"},
                    {"vehicleId", "v1"},
                    {"ownerUid", s.owner.id()},
                    {"ownerName", "Ana"},
                    {"vehicleLabel", "Kia Rio ABC123"},
                    {"description", std::move(description)},
                    {"severity", "low"},
                    {"status", "nuevo"},
                    {"photos", std::move(photos)},
                    {"resolution", nullptr}},
                   {}, {"createdAt", "updatedAt"});
}

// Notes anyone signed in may write, in a dealership's folder ("dealerships/{d}/notes/{id}") or
// outside one ("notes/{id}", counted toward its dealershipId field or else its writer); files
// under "dealerships/{d}/files/{file}" likewise. Small allowances, and a disk whose free space the
// test sets.
class OpenService {
public:
    static constexpr std::int64_t kDealershipBytes = 20'000;
    static constexpr std::int64_t kAccountBytes = 10'000;
    static constexpr std::int64_t kFloorBytes = 1'000'000;

    explicit OpenService(std::function<void(server::ServerConfig&)> more = {},
                         std::int64_t dealershipBytes = kDealershipBytes)
        : cloud(server::AuthLimits{}, QString(), false, &addRules,
                [disk = freeDisk, more = std::move(more), dealershipBytes](server::ServerConfig& config) {
                    config.storedBytesPerDealership = dealershipBytes;
                    config.storedBytesPerAccount = kAccountBytes;
                    config.minFreeDiskBytes = kFloorBytes;
                    config.freeDiskBytes = [disk] { return disk->load(); };
                    config.freeDiskReadingMicros = 0;
                    if (more) more(config);
                }) {}

    std::shared_ptr<std::atomic<std::int64_t>> freeDisk =
        std::make_shared<std::atomic<std::int64_t>>(std::int64_t(1) << 40);
    CloudTestServer cloud;
    Account ana = signUp("ana@example.com");
    Account bob = signUp("bob@example.com");

    static void addRules(server::CloudServer& server) {
        server.setTenantOf(server::dealershipTenants());
        const auto signedIn = [](const auto& request) { return request.auth.has_value(); };
        for (const char* pattern : {"dealerships/{d}/notes/{id}", "notes/{id}"})
            server.accessRules().add({pattern, signedIn, signedIn, signedIn});
        server.storageRules().add({"dealerships/{d}/files/{file}",
                                   [](const server::StorageAccess& a) { return a.auth.has_value(); },
                                   [](const server::StorageAccess& a) { return a.auth.has_value(); }});
    }
    Account signUp(const QString& email) {
        const HttpResult reply = cloud.signUp(email);
        return {reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8()};
    }
    // "ok", or the refusal's status and message ("RESOURCE_EXHAUSTED: A dealership stores ...").
    QString write(const Account& who, const std::string& path, std::size_t bytes, Map extra = {}) {
        return outcome(commitText(who, path, bytes, std::move(extra)));
    }
    HttpResult commitText(const Account& who, const std::string& path, std::size_t bytes, Map extra = {}) {
        extra["text"] = std::string(bytes, 't');
        return commit(who, {writeOf(path, std::move(extra))});
    }
    QString remove(const Account& who, const std::string& path) {
        return outcome(commit(who, {store::Write::remove(pathOf(path))}));
    }
    HttpResult commit(const Account& who, std::vector<store::Write> writes) {
        const std::string body = store::commitRequestToJson({std::move(writes), {}}).dump();
        return cloud.post("/v1/store:commit", QByteArray::fromStdString(body), "application/json", who.token);
    }
    QString upload(const Account& who, const QString& path, int bytes) { return outcome(put(who, path, bytes)); }
    HttpResult put(const Account& who, const QString& path, int bytes) {
        return cloud.post("/v0/b/default/o?name=" + QString::fromLatin1(QUrl::toPercentEncoding(path)),
                          QByteArray(bytes, 'f'), "image/jpeg", who.token);
    }
    static QString outcome(const HttpResult& reply) {
        if (reply.status == 200) return QStringLiteral("ok");
        const QJsonObject error = reply.body.value("error").toObject();
        return error.value("status").toString() + ": " + error.value("message").toString();
    }
};

bool refusedNaming(const QString& outcome, const char* status, std::int64_t limit) {
    return outcome.startsWith(QLatin1String(status)) && outcome.contains(QString::number(limit));
}

// An equality filter of the wire form.
QJsonObject pinned(const QString& field, const QString& value) {
    return {{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", field}}},
                                        {"op", "EQUAL"},
                                        {"value", QJsonObject{{"stringValue", value}}}}}};
}

// An "addTarget" of the documents of `collection` that `who` owns, with `more` equality filters
// (field → value) and a limit (0: none).
QJsonObject ownedTarget(int id, const Account& who, const QString& collection = "serviceOrders",
                        const std::vector<std::pair<QString, QString>>& more = {}, int limit = 0) {
    QJsonArray filters{pinned("ownerUid", who.uid)};
    for (const auto& [field, value] : more) filters.append(pinned(field, value));
    QJsonObject structured{
        {"from", QJsonArray{QJsonObject{{"collectionId", collection}}}},
        {"where", QJsonObject{{"compositeFilter", QJsonObject{{"op", "AND"}, {"filters", filters}}}}}};
    if (limit > 0) structured["limit"] = limit;
    return {{"addTarget",
             QJsonObject{{"targetId", id}, {"query", QJsonObject{{"parent", ""}, {"structuredQuery", structured}}}}}};
}

// A listen socket from `address` acting for `who`.
std::unique_ptr<RawListenSocket> listenAs(Service& s, const Account& who, const QString& address = "127.0.0.1") {
    auto socket = std::make_unique<RawListenSocket>(s.cloud.server().port(), address);
    socket->send(QJsonObject{{"auth", QString::fromUtf8(who.token)}});
    socket->next("auth");
    return socket;
}

// The first answer about target `id`: "snapshot", the refusal's status ("RESOURCE_EXHAUSTED"), or
// "none" at the deadline.
QString answerFor(RawListenSocket& socket, int id) {
    for (;;) {
        const QJsonObject message = socket.next();
        if (message.isEmpty()) return QStringLiteral("none");
        if (message.value("snapshot").toObject().value("targetId").toInt(-1) == id) return QStringLiteral("snapshot");
        const QJsonObject error = message.value("targetError").toObject();
        if (error.value("targetId").toInt(-1) == id) return error.value("error").toObject().value("status").toString();
    }
}

// Whether the socket still answers: a "sync" comes back.
bool stillListens(RawListenSocket& socket) {
    socket.send(QJsonObject{{"sync", 7}});
    return socket.next("synced").value("synced").toInt() == 7;
}

}  // namespace

class CloudHostileAccountTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    // Fault photos are stored only by an owner of a vehicle of that dealership, or its staff.
    void faultPhotosBelongToTheDealershipsCustomers() {
        Service s;
        const struct {
            const char* name;
            Account Service::*who;
            QString path;
            QString outcome;
        } cases[] = {
            {"a stranger, under a dealership", &Service::stranger, "dealerships/d1/faults/f1/a.jpg",
             "PERMISSION_DENIED"},
            {"a stranger, under no dealership", &Service::stranger, "dealerships/nowhere/faults/f1/a.jpg",
             "PERMISSION_DENIED"},
            {"the owner, elsewhere", &Service::owner, "dealerships/d2/faults/f1/a.jpg", "PERMISSION_DENIED"},
            {"the owner of a vehicle there", &Service::owner, "dealerships/d1/faults/f1/a.jpg", "ok"},
            {"its staff", &Service::admin, "dealerships/d1/faults/f2/a.jpg", "ok"},
        };
        for (const auto& c : cases) QVERIFY2(outcomeOf(s.upload(s.*c.who, c.path)) == c.outcome, c.name);
    }

    // Photo addresses in records name this service only: under 127.0.0.1, localhost or its public
    // origin; any other host is refused in each collection that keeps photos.
    void photoAddressesNameThisService() {
        Service s;
        const struct {
            const char* name;
            std::function<std::string(Service&)> origin;
            QString outcome;
        } origins[] = {
            {"127.0.0.1", [](Service&) { return std::string(); }, "ok"},
            {"localhost", [](Service& s) { return s.origin("localhost"); }, "ok"},
            {"the public origin", [](Service&) { return kPublicOrigin; }, "ok"},
            {"a foreign host", [](Service&) { return std::string("http://tracker.invalid:9"); }, "PERMISSION_DENIED"},
            {"this host on another port",
             [](Service& s) { return std::string("http://127.0.0.1:") + std::to_string(s.cloud.server().port() + 1); },
             "PERMISSION_DENIED"},
        };
        int n = 0;
        for (const auto& o : origins) {
            const std::string origin = o.origin(s);
            const std::string id = std::to_string(++n);
            const std::string chatPhoto =
                s.photoAt(s.owner, QString::fromStdString("dealerships/d1/chats/c1/" + id + ".jpg"), origin);
            const HttpResult message = s.commit(s.owner, {writeOf("chats/c1/messages/m" + id,
                                                                  {{"senderUid", s.owner.id()},
                                                                   {"type", "image"},
                                                                   {"text", ""},
                                                                   {"imageUrl", chatPhoto},
                                                                   {"dealershipId", "d1"}},
                                                                  {}, {"createdAt"})});
            QVERIFY2(outcomeOf(message) == o.outcome, (std::string("chat photo, ") + o.name).c_str());

            const std::string orderPhoto =
                s.photoAt(s.admin, QString::fromStdString("dealerships/d1/orders/o1/before/" + id + ".jpg"), origin);
            const HttpResult order = s.commit(
                s.admin, {writeOf("serviceOrders/o1", {{"photosBefore", Array{orderPhoto}}}, {"photosBefore"})});
            QVERIFY2(outcomeOf(order) == o.outcome, (std::string("order photo, ") + o.name).c_str());

            const std::string faultPhoto =
                s.photoAt(s.owner, QString::fromStdString("dealerships/d1/faults/r" + id + "/a.jpg"), origin);
            QVERIFY2(outcomeOf(s.commit(s.owner, {faultReport(s, "r" + id, Array{faultPhoto})})) == o.outcome,
                     (std::string("fault report, ") + o.name).c_str());
        }
        // An order's list keeps the addresses it had; only new ones are checked.
        const std::string kept = s.photoAt(s.admin, "dealerships/d1/orders/o1/before/k.jpg");
        s.serverWrite(
            {writeOf("serviceOrders/o1", {{"photosBefore", Array{"http://old.example/a.jpg"}}}, {"photosBefore"})});
        QCOMPARE(outcomeOf(s.commit(
                     s.admin, {writeOf("serviceOrders/o1", {{"photosBefore", Array{"http://old.example/a.jpg", kept}}},
                                       {"photosBefore"})})),
                 QStringLiteral("ok"));
    }

    // Texts are bounded per collection on the fields a write changes: a longer text is refused,
    // while a document already holding one stays editable in its other fields.
    void textsAreBoundedOnTheFieldsAWriteChanges() {
        Service s;
        const std::string name(201, 'n');
        const std::string note(20001, 'x');
        const struct {
            const char* name;
            Account Service::*who;
            std::function<store::Write(Service&)> write;
            QString outcome;
        } cases[] = {
            {"a display name of 201", &Service::owner,
             [&](Service& s) {
                 return writeOf("users/" + s.owner.id(), {{"displayName", name}}, {"displayName"});
             },
             "INVALID_ARGUMENT"},
            {"a display name of 200", &Service::owner,
             [&](Service& s) {
                 return writeOf("users/" + s.owner.id(), {{"displayName", std::string(200, 'n')}}, {"displayName"});
             },
             "ok"},
            {"a numeric display name", &Service::owner,
             [](Service& s) {
                 return writeOf("users/" + s.owner.id(), {{"displayName", 42}}, {"displayName"});
             },
             "PERMISSION_DENIED"},
            {"a fault description of 20001", &Service::owner,
             [&](Service& s) { return faultReport(s, "long", Array{}, note); }, "INVALID_ARGUMENT"},
            {"an order diagnosis of 20001", &Service::admin,
             [&](Service&) {
                 return writeOf("serviceOrders/o1", {{"diagnosis", note}}, {"diagnosis"});
             },
             "INVALID_ARGUMENT"},
            {"an order's other field beside its stored long complaint", &Service::admin,
             [](Service&) {
                 return writeOf("serviceOrders/o1", {{"diagnosis", "Pastillas gastadas"}}, {"diagnosis"});
             },
             "ok"},
            {"a vehicle's color of 201", &Service::admin,
             [&](Service&) {
                 return writeOf("vehicles/v1", {{"color", name}}, {"color"}, {"updatedAt"});
             },
             "INVALID_ARGUMENT"},
            {"a vehicle's model beside its stored long brand", &Service::admin,
             [](Service&) {
                 return writeOf("vehicles/v1", {{"model", "Rio"}}, {"model"}, {"updatedAt"});
             },
             "ok"},
            {"an image message's text of 2001", &Service::owner,
             [](Service& s) {
                 return writeOf("chats/c1/messages/long",
                                {{"senderUid", s.owner.id()},
                                 {"type", "image"},
                                 {"text", std::string(2001, 't')},
                                 {"imageUrl", s.photoAt(s.owner, "dealerships/d1/chats/c1/long.jpg")},
                                 {"dealershipId", "d1"}},
                                {}, {"createdAt"});
             },
             "INVALID_ARGUMENT"},
            {"a dealership name of 201", &Service::admin,
             [&](Service&) {
                 return writeOf("dealerships/d1", {{"name", name}}, {"name"});
             },
             "INVALID_ARGUMENT"},
            {"a link request's owner name of 201", &Service::stranger,
             [&](Service& s) {
                 return writeOf("vehicleLinkRequests/q1",
                                {{"dealershipId", "d1"},
                                 {"dealershipName", "Taller Norte"},
                                 {"ownerUid", s.stranger.id()},
                                 {"ownerName", name},
                                 {"ownerPhone", nullptr},
                                 {"plate", "ABC123"},
                                 {"vin", nullptr},
                                 {"vehicleId", nullptr},
                                 {"status", "pending"}},
                                {}, {"createdAt"});
             },
             "INVALID_ARGUMENT"},
        };
        for (const auto& c : cases) QVERIFY2(outcomeOf(s.commit(s.*c.who, {c.write(s)})) == c.outcome, c.name);
    }

    // One account's uploads, link requests and code guesses are bounded; others go on.
    void oneAccountsAllowancesLeaveOthersAlone() {
        Service s([](server::ServerConfig& config) {
            config.uploadsPerAccountPerDay = 2;
            config.linkRequestsPerAccount = 2;
            config.codeLookupFailuresPerAccount = 2;
            config.codeLookupFailuresPerAddress = 3;
        });
        QCOMPARE(outcomeOf(s.upload(s.owner, "dealerships/d1/chats/c1/1.jpg")), QStringLiteral("ok"));
        QCOMPARE(outcomeOf(s.upload(s.owner, "dealerships/d1/chats/c1/2.jpg")), QStringLiteral("ok"));
        QCOMPARE(outcomeOf(s.upload(s.owner, "dealerships/d1/chats/c1/3.jpg")), QStringLiteral("RESOURCE_EXHAUSTED"));
        QCOMPARE(outcomeOf(s.upload(s.admin, "dealerships/d1/chats/c1/4.jpg")), QStringLiteral("ok"));

        const auto request = [&](const Account& who, int n) {
            return outcomeOf(s.commit(who, {writeOf("vehicleLinkRequests/" + who.id() + std::to_string(n),
                                                    {{"dealershipId", "d1"},
                                                     {"dealershipName", "Taller Norte"},
                                                     {"ownerUid", who.id()},
                                                     {"ownerName", "Eva"},
                                                     {"ownerPhone", nullptr},
                                                     {"plate", "ABC123"},
                                                     {"vin", nullptr},
                                                     {"vehicleId", nullptr},
                                                     {"status", "pending"}},
                                                    {}, {"createdAt"})}));
        };
        QCOMPARE(request(s.stranger, 1), QStringLiteral("ok"));
        QCOMPARE(request(s.stranger, 2), QStringLiteral("ok"));
        QCOMPARE(request(s.stranger, 3), QStringLiteral("RESOURCE_EXHAUSTED"));
        QCOMPARE(request(s.owner, 1), QStringLiteral("ok"));

        // Unknown codes count per account and per address: a second account from the same
        // address is held back once the address has tried enough, even with a right code.
        const auto lookUp = [&](const Account& who, const char* code) {
            return outcomeOf(s.call(who, "resolveDealershipCode", {{"code", code}}));
        };
        QCOMPARE(lookUp(s.stranger, "WRONG1"), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(lookUp(s.stranger, "WRONG2"), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(lookUp(s.stranger, "NORTE1"), QStringLiteral("RESOURCE_EXHAUSTED"));
        QCOMPARE(lookUp(s.owner, "NORTE1"), QStringLiteral("ok"));
        QCOMPARE(lookUp(s.owner, "WRONG3"), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(lookUp(s.owner, "NORTE1"), QStringLiteral("RESOURCE_EXHAUSTED"));
        s.cloud.advanceClock(15 * 60);
        QCOMPARE(lookUp(s.owner, "NORTE1"), QStringLiteral("ok"));
    }

    // One account's writes that start server duties are paced (a burst, then a rate): past it a
    // write is refused with the limit named and nothing of it stored, while another account's
    // writes go on; the allowance comes back with time.
    void oneAccountsDutyWritesArePaced() {
        auto storeNow = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000'000);
        Service s([storeNow](server::ServerConfig& config) {
            config.dutyWriteBurstPerAccount = 3;
            config.dutyWritesPerAccountPerSecond = 1;
            config.storeClock = [storeNow] { return storeNow->load(); };
        });
        const auto message = [&](int n) {
            return s.commit(
                s.owner,
                {writeOf("chats/c1/messages/m" + std::to_string(n),
                         {{"senderUid", s.owner.id()}, {"type", "text"}, {"text", "hola"}, {"dealershipId", "d1"}}, {},
                         {"createdAt"})});
        };
        const auto diagnosis = [&](int n) {
            return outcomeOf(s.commit(
                s.admin, {writeOf("serviceOrders/o1", {{"diagnosis", "Frenos " + std::to_string(n)}}, {"diagnosis"})}));
        };
        for (int n = 1; n <= 3; ++n) QCOMPARE(outcomeOf(message(n)), QStringLiteral("ok"));
        const HttpResult refused = message(4);
        QCOMPARE(outcomeOf(refused), QStringLiteral("RESOURCE_EXHAUSTED"));
        QCOMPARE(waitOf(refused), QStringLiteral("WRITE_PACE 1"));  // for now: a second brings one back
        const QString sentence = refused.body.value("error").toObject().value("message").toString();
        QVERIFY2(sentence.contains("3 writes that start server duties at once") && sentence.contains("1 a second"),
                 qPrintable(sentence));
        QVERIFY(!s.cloud.stored("chats/c1/messages/m4"));
        for (int n = 1; n <= 3; ++n) QCOMPARE(diagnosis(n), QStringLiteral("ok"));  // another account has its own
        QCOMPARE(outcomeOf(message(4)), QStringLiteral("RESOURCE_EXHAUSTED"));
        *storeNow += 2'000'000;
        QCOMPARE(outcomeOf(message(4)), QStringLiteral("ok"));
        QTRY_VERIFY(s.cloud.dutiesDone());
    }

    // What a dealership stores (by path or dealershipId, documents and files) and what an account
    // of no dealership stores are bounded: past the allowance a commit is refused naming it,
    // while deletes, shrinking writes, the server's own writes and other tenants go on.
    void storedBytesAreBoundedPerTenant() {
        OpenService s;
        const auto dealershipFull = [](const QString& outcome) {
            return refusedNaming(outcome, "RESOURCE_EXHAUSTED", OpenService::kDealershipBytes);
        };
        QCOMPARE(s.write(s.ana, "dealerships/d1/notes/a", 12'000), QStringLiteral("ok"));
        QCOMPARE(s.upload(s.ana, "dealerships/d1/files/a.jpg", 4'000), QStringLiteral("ok"));
        QVERIFY(dealershipFull(s.write(s.ana, "dealerships/d1/notes/b", 5'000)));
        QVERIFY(dealershipFull(s.write(s.bob, "notes/b", 5'000, {{"dealershipId", "d1"}})));
        QVERIFY(dealershipFull(s.upload(s.bob, "dealerships/d1/files/b.jpg", 5'000)));
        QCOMPARE(s.write(s.bob, "dealerships/d2/notes/a", 12'000), QStringLiteral("ok"));

        // An account with no dealership has its own allowance. Past an allowance the refusal stays:
        // it names no wait.
        QCOMPARE(s.write(s.ana, "notes/mine", 6'000), QStringLiteral("ok"));
        const HttpResult pastAllowance = s.commitText(s.ana, "notes/more", 6'000);
        QVERIFY(refusedNaming(OpenService::outcome(pastAllowance), "RESOURCE_EXHAUSTED", OpenService::kAccountBytes));
        QCOMPARE(waitOf(pastAllowance), QStringLiteral(" "));
        QCOMPARE(s.write(s.bob, "notes/his", 6'000), QStringLiteral("ok"));

        // The server's writes are not held to it; past it, a shrinking write and a delete pass.
        s.cloud.commitAsServer({writeOf("dealerships/d1/notes/server", {{"text", std::string(30'000, 's')}})});
        QCOMPARE(s.write(s.ana, "dealerships/d1/notes/a", 1'000), QStringLiteral("ok"));
        QVERIFY(dealershipFull(s.write(s.ana, "dealerships/d1/notes/a", 4'000)));
        QCOMPARE(s.remove(s.bob, "dealerships/d1/notes/server"), QStringLiteral("ok"));
        QCOMPARE(s.write(s.ana, "dealerships/d1/notes/b", 5'000), QStringLiteral("ok"));

        // The tally is kept with the documents: after a restart it still holds.
        s.cloud.restart(&OpenService::addRules);
        QVERIFY(dealershipFull(s.write(s.ana, "dealerships/d1/notes/c", 12'000)));
        QVERIFY(refusedNaming(s.write(s.ana, "notes/more", 6'000), "RESOURCE_EXHAUSTED", OpenService::kAccountBytes));
        QCOMPARE(s.remove(s.ana, "notes/mine"), QStringLiteral("ok"));
        QCOMPARE(s.write(s.ana, "notes/more", 6'000), QStringLiteral("ok"));
    }

    // Below the disk's floor of free space, commits and uploads are refused naming the floor,
    // rewrites that keep or shrink a document too (each adds to the store's log); deletes and the
    // server's duties go on, and writes resume once space is back.
    void theDiskFloorHoldsBackWritesThatStoreMore() {
        OpenService s([](server::ServerConfig& config) { config.diskFloorRetryAfterSeconds = 7; });
        QCOMPARE(s.write(s.ana, "notes/a", 1'000), QStringLiteral("ok"));
        s.freeDisk->store(OpenService::kFloorBytes + 100);
        const auto short_ = [](const QString& outcome) {
            return refusedNaming(outcome, "RESOURCE_EXHAUSTED", OpenService::kFloorBytes);
        };
        // A refusal for now: it names its reason and when to try again.
        const HttpResult held = s.commitText(s.bob, "notes/b", 1'000);
        QVERIFY(short_(OpenService::outcome(held)));
        QCOMPARE(waitOf(held), QStringLiteral("DISK_FLOOR 7"));
        QVERIFY(short_(s.write(s.ana, "dealerships/d1/notes/a", 1'000)));
        QVERIFY(s.upload(s.ana, "dealerships/d1/files/a.jpg", 1'000).startsWith("RESOURCE_EXHAUSTED"));
        QVERIFY(short_(s.write(s.ana, "notes/a", 1'000)));
        QVERIFY(short_(s.write(s.ana, "notes/a", 100)));
        QCOMPARE(s.remove(s.ana, "notes/a"), QStringLiteral("ok"));
        s.cloud.commitAsServer({writeOf("notes/server", {{"text", "duty"}})});
        QVERIFY(s.cloud.stored("notes/server"));
        s.freeDisk->store(std::int64_t(1) << 40);
        QCOMPARE(s.write(s.bob, "notes/b", 1'000), QStringLiteral("ok"));
    }

    // At the floor an upload is refused for now as a commit is: every upload that writes bytes, a
    // replacement of the same size too, names DISK_FLOOR and when to try again. Past an allowance
    // (the account's day, the dealership's stored bytes) the refusal stays final, floor or not.
    void uploadsWaitAtTheDiskFloorButAllowancesStayFinal() {
        OpenService s([](server::ServerConfig& config) {
            config.diskFloorRetryAfterSeconds = 7;
            config.uploadsPerAccountPerDay = 3;
        });
        QCOMPARE(s.upload(s.ana, "dealerships/d1/files/same.jpg", 2'000), QStringLiteral("ok"));
        for (const char* name : {"1", "2", "3"})
            QCOMPARE(s.upload(s.bob, QStringLiteral("dealerships/d2/files/%1.jpg").arg(name), 100),
                     QStringLiteral("ok"));
        // Room for 1,500 bytes above the floor.
        s.freeDisk->store(OpenService::kFloorBytes + 1'500);
        const struct {
            const char* name;
            const Account OpenService::*who;
            const char* path;
            int bytes;
            QString outcome;  // the refusal's status and what it says of waiting
        } cases[] = {
            {"a new file past the room", &OpenService::ana, "dealerships/d1/files/new.jpg", 2'000,
             "RESOURCE_EXHAUSTED DISK_FLOOR 7"},
            {"a replacement of the same size", &OpenService::ana, "dealerships/d1/files/same.jpg", 2'000,
             "RESOURCE_EXHAUSTED DISK_FLOOR 7"},
            {"a file within the room", &OpenService::ana, "dealerships/d1/files/small.jpg", 1'000, "ok  "},
            {"past the dealership's bytes", &OpenService::ana, "dealerships/d1/files/huge.jpg",
             int(OpenService::kDealershipBytes), "RESOURCE_EXHAUSTED  "},
            {"past the account's day", &OpenService::bob, "dealerships/d2/files/4.jpg", 100, "RESOURCE_EXHAUSTED  "},
        };
        for (const auto& c : cases) {
            const HttpResult reply = s.put(s.*c.who, QString::fromLatin1(c.path), c.bytes);
            QVERIFY2(outcomeOf(reply) + ' ' + waitOf(reply) == c.outcome, c.name);
        }
        s.freeDisk->store(std::int64_t(1) << 40);
        QCOMPARE(s.upload(s.ana, "dealerships/d1/files/same.jpg", 2'000), QStringLiteral("ok"));
    }

    // Every commit of an account is paced, in documents written and in their bytes (a rewrite
    // counts the whole document again): past either it is refused for now with the wait until its
    // allowance is there, and nothing of it is stored; other accounts and the server go on.
    void everyCommitIsPacedInWritesAndBytes() {
        auto storeNow = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000'000);
        OpenService s([storeNow](server::ServerConfig& config) {
            config.writeBurstPerAccount = 3;
            config.writesPerAccountPerSecond = 1;
            config.writtenBytesBurstPerAccount = 5'000;
            config.writtenBytesPerAccountPerSecond = 1'000;
            config.storeClock = [storeNow] { return storeNow->load(); };
        });
        const auto later = [&](double seconds) { *storeNow += std::int64_t(seconds * 1'000'000); };
        // Writes: three at once, then one a second.
        for (const char* id : {"notes/a", "notes/b", "notes/a"}) QCOMPARE(s.write(s.ana, id, 10), QStringLiteral("ok"));
        const HttpResult fourth = s.commitText(s.ana, "notes/c", 10);
        QCOMPARE(outcomeOf(fourth), QStringLiteral("RESOURCE_EXHAUSTED"));
        QCOMPARE(waitOf(fourth), QStringLiteral("WRITE_PACE 1"));
        QVERIFY(!s.cloud.stored("notes/c"));
        QCOMPARE(s.remove(s.ana, "notes/b"), QStringLiteral("RESOURCE_EXHAUSTED: ") +
                                                 fourth.body.value("error").toObject().value("message").toString());
        QCOMPARE(s.write(s.bob, "notes/d", 10), QStringLiteral("ok"));  // his own pace
        s.cloud.commitAsServer({writeOf("notes/server", {{"text", "duty"}})});
        later(1);
        QCOMPARE(s.write(s.ana, "notes/c", 10), QStringLiteral("ok"));

        // Bytes: a rewrite of a 3,000-byte note twice takes what a second gives back three times over.
        later(10);
        QCOMPARE(s.write(s.bob, "notes/big", 3'000), QStringLiteral("ok"));
        const HttpResult rewrite = s.commitText(s.bob, "notes/big", 3'000, {{"n", 1}});
        QCOMPARE(waitOf(rewrite), QStringLiteral("WRITE_PACE 2"));
        later(2);
        QCOMPARE(outcomeOf(s.commitText(s.bob, "notes/big", 3'000, {{"n", 1}})), QStringLiteral("ok"));
        // A commit larger than the burst waits for a whole allowance, then passes.
        later(1);
        QCOMPARE(waitOf(s.commitText(s.bob, "dealerships/d9/notes/huge", 8'000)), QStringLiteral("WRITE_PACE 4"));
        later(4);
        QCOMPARE(s.write(s.bob, "dealerships/d9/notes/huge", 8'000), QStringLiteral("ok"));
    }

    // Maps and lists hold a bounded number of entries; at the bound a write passes.
    void entriesOfMapsAndListsAreBounded() {
        OpenService s({}, std::int64_t(1) << 30);  // a list of 1,000 values takes 1,000 index rows
        const auto listOf = [](std::size_t n) {
            Array items;
            for (std::size_t i = 0; i < n; ++i) items.push_back(Value(std::int64_t(i)));
            return Value(std::move(items));
        };
        const auto mapOf = [](std::size_t n) {
            Map entries;
            for (std::size_t i = 0; i < n; ++i) entries["u" + std::to_string(i)] = Value(std::int64_t(i));
            return Value(std::move(entries));
        };
        const struct {
            const char* name;
            Value value;
            QString outcome;
        } cases[] = {
            {"a list at the bound", listOf(store::maxArrayElements), "ok"},
            {"a list past the bound", listOf(store::maxArrayElements + 1), "INVALID_ARGUMENT"},
            {"a map at the bound", mapOf(store::maxMapEntries), "ok"},
            {"a map past the bound", mapOf(store::maxMapEntries + 1), "INVALID_ARGUMENT"},
            {"a list past the bound inside a map", Value(Map{{"inner", listOf(store::maxArrayElements + 1)}}),
             "INVALID_ARGUMENT"},
        };
        for (const auto& c : cases) {
            const QString outcome =
                OpenService::outcome(s.commit(s.ana, {writeOf("dealerships/d9/notes/n", {{"entries", c.value}})}));
            QVERIFY2(outcome.startsWith(c.outcome), qPrintable(QString(c.name) + ": " + outcome));
            if (c.outcome != "ok") QVERIFY2(outcome.contains("1000"), qPrintable(outcome));
        }
        Map fields;
        for (std::size_t i = 0; i <= store::maxMapEntries; ++i) fields["f" + std::to_string(i)] = Value(true);
        QVERIFY(OpenService::outcome(s.commit(s.ana, {writeOf("notes/wide", fields)})).startsWith("INVALID_ARGUMENT"));
        QCOMPARE(s.write(s.ana, "notes/after", 10), QStringLiteral("ok"));
    }

    // A target's result counts against its account, whichever socket holds it: past the bound the
    // target is refused, or ended when a commit grows its result; the socket and other accounts go on.
    void listenResultsCountPerAccount() {
        Service s([](server::ServerConfig& config) { config.maxListenResultBytesPerAccount = 100'000; });
        auto first = listenAs(s, s.owner);
        for (int limit = 1; limit <= 3; ++limit) {  // each holds o1 and its 30,000-byte complaint
            first->send(ownedTarget(limit, s.owner, "serviceOrders", {}, limit));
            QCOMPARE(answerFor(*first, limit), QStringLiteral("snapshot"));
        }
        auto second = listenAs(s, s.owner);
        second->send(ownedTarget(4, s.owner, "serviceOrders", {}, 4));
        QCOMPARE(answerFor(*second, 4), QStringLiteral("RESOURCE_EXHAUSTED"));
        second->send(ownedTarget(5, s.owner, "vehicles"));  // a small result still fits
        QCOMPARE(answerFor(*second, 5), QStringLiteral("snapshot"));
        auto other = listenAs(s, s.admin);
        other->send(QJsonObject{
            {"addTarget",
             QJsonObject{{"targetId", 1},
                         {"query",
                          QJsonObject{{"parent", ""},
                                      {"structuredQuery",
                                       QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "serviceOrders"}}}},
                                                   {"where", pinned("dealershipId", "d1")}}}}}}}});
        QCOMPARE(answerFor(*other, 1), QStringLiteral("snapshot"));

        // A second long order enters the targets of limit 2 and 3: past the bound, they end.
        s.serverWrite({writeOf("serviceOrders/o2", {{"dealershipId", "d1"},
                                                    {"ownerUid", s.owner.id()},
                                                    {"status", "abierta"},
                                                    {"complaint", std::string(30000, 'd')}})});
        QCOMPARE(answerFor(*first, 2), QStringLiteral("RESOURCE_EXHAUSTED"));
        QVERIFY(stillListens(*first));
        first->send(QJsonObject{{"removeTarget", 3}});
        first->send(ownedTarget(6, s.owner, "serviceOrders", {}, 2));  // the room given back
        QCOMPARE(answerFor(*first, 6), QStringLiteral("snapshot"));
        QCOMPARE(answerFor(*other, 1), QStringLiteral("snapshot"));  // the admin saw o2 arrive
    }

    // The result shares of one socket and of one address, each alone: past it the target is
    // refused, and where that share has room (another socket, another address) it is served.
    void listenResultSharesOfASocketAndAnAddress() {
        struct Case {
            const char* what;
            std::function<void(server::ServerConfig&)> bound;
            QString sameAddressNewSocket;  // the answer there
        };
        const Case cases[] = {
            {"socket", [](server::ServerConfig& config) { config.maxListenResultBytesPerSocket = 50'000; }, "snapshot"},
            {"address", [](server::ServerConfig& config) { config.maxListenResultBytesPerAddress = 50'000; },
             "RESOURCE_EXHAUSTED"},
        };
        for (const auto& c : cases) {
            Service s(c.bound);
            auto first = listenAs(s, s.owner);
            first->send(ownedTarget(1, s.owner, "serviceOrders", {}, 1));  // o1, about 30,000 bytes
            QCOMPARE(answerFor(*first, 1), QStringLiteral("snapshot"));
            first->send(ownedTarget(2, s.owner, "serviceOrders", {}, 2));
            QVERIFY2(answerFor(*first, 2) == "RESOURCE_EXHAUSTED", c.what);
            QVERIFY2(stillListens(*first), c.what);
            auto second = listenAs(s, s.owner);
            second->send(ownedTarget(3, s.owner, "serviceOrders", {}, 3));
            QVERIFY2(answerFor(*second, 3) == c.sameAddressNewSocket, c.what);
            auto elsewhere = listenAs(s, s.owner, "127.0.0.7");
            elsewhere->send(ownedTarget(4, s.owner, "serviceOrders", {}, 4));
            QVERIFY2(answerFor(*elsewhere, 4) == "snapshot", c.what);
        }
    }

    // One account on four addresses: each address has room to spare, but the account's share
    // ends its taking, and another account's first target is served.
    void listenQueryTextCountsPerAccountAcrossAddresses() {
        Service s([](server::ServerConfig& config) {
            config.onMissingIndex = [](const std::string&) {};  // a hostile shape has no declared index
            config.maxListenQueryBytesPerAccount = 3000;
            config.maxListenQueryBytesPerAddress = 3000;
            config.maxListenQueryBytes = 7500;  // less than four addresses fill
        });
        std::vector<std::unique_ptr<RawListenSocket>> sockets;
        int held = 0, refused = 0;
        for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
            sockets.push_back(listenAs(s, s.stranger, address));
            for (int id = 1; id <= 3; ++id) {
                sockets.back()->send(
                    ownedTarget(id, s.stranger, "serviceOrders", {{"plate", QString(900, QChar('A' + id))}}));
                const QString answer = answerFor(*sockets.back(), id);
                held += answer == "snapshot" ? 1 : 0;
                refused += answer == "RESOURCE_EXHAUSTED" ? 1 : 0;
            }
        }
        QCOMPARE(held + refused, 12);
        QVERIFY(held <= 3);  // about 1,000 bytes each
        for (auto& socket : sockets) QVERIFY(stillListens(*socket));
        auto honest = listenAs(s, s.owner, "127.0.0.6");
        honest->send(ownedTarget(1, s.owner, "serviceOrders", {{"plate", QString(900, 'Z')}}));
        QCOMPARE(answerFor(*honest, 1), QStringLiteral("snapshot"));
    }

    // Distinct query shapes (fields and operators, no values) one account listens to on one
    // collection are bounded; values, other collections and other accounts are not held back.
    void listenShapesAreBoundedPerAccountAndCollection() {
        Service s([](server::ServerConfig& config) {
            config.onMissingIndex = [](const std::string&) {};  // a hostile shape has no declared index
            config.maxListenShapesPerAccountCollection = 3;
        });
        auto socket = listenAs(s, s.stranger);
        const auto shaped = [&](int id, const Account& who, const QString& field,
                                const QString& collection = "serviceOrders") {
            return ownedTarget(id, who, collection, {{field, QStringLiteral("x%1").arg(id)}});
        };
        for (int id = 1; id <= 3; ++id) {
            socket->send(shaped(id, s.stranger, QStringLiteral("f%1").arg(id)));
            QCOMPARE(answerFor(*socket, id), QStringLiteral("snapshot"));
        }
        struct Case {
            const char* what;
            int id;
            const Account& who;
            QString field;
            QString collection;
            QString answer;
        };
        const Case cases[] = {
            {"a fourth shape", 4, s.stranger, "f4", "serviceOrders", "RESOURCE_EXHAUSTED"},
            {"a held shape with another value", 5, s.stranger, "f1", "serviceOrders", "snapshot"},
            {"the fourth shape on another collection", 6, s.stranger, "f4", "vehicles", "snapshot"},
        };
        for (const auto& c : cases) {
            socket->send(shaped(c.id, c.who, c.field, c.collection));
            QVERIFY2(answerFor(*socket, c.id) == c.answer, c.what);
        }
        auto other = listenAs(s, s.owner);
        other->send(shaped(1, s.owner, "f4"));
        QCOMPARE(answerFor(*other, 1), QStringLiteral("snapshot"));

        // Once no target holds a shape, it leaves the count.
        socket->send(QJsonObject{{"removeTarget", 1}});
        socket->send(QJsonObject{{"removeTarget", 5}});
        socket->send(shaped(7, s.stranger, "f4"));
        QCOMPARE(answerFor(*socket, 7), QStringLiteral("snapshot"));
    }
};

QTEST_GUILESS_MAIN(CloudHostileAccountTest)
#include "cloud_hostile_account_test.moc"
