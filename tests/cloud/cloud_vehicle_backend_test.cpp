// The vehicle side of the app's backend: the next-service computation, the link functions over
// HTTP, the duties that keep mileage and next services, and the access rules of vehicles, their
// logs and link requests.
#include "backend/next_service.h"
#include "backend/vehicle_duties.h"
#include "backend/document_fields.h"
#include "backend/vehicle_rules.h"
#include "cloud/cloud_test_server.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include <velmorant/store/duties.h>
#include <velmorant/store/write.h>

#include <QTest>
#include <QTimeZone>
#include <limits>

using namespace velmorant;
using store::Array;
using store::Map;
using store::Value;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

// Tests the vehicle side of the backend in four ways: the next-service computation called
// directly, the link and invite-code functions called over HTTP, the duties that react to
// committed writes, and the access rules evaluated on stored documents. init builds a fresh
// CloudTestServer before every test function and every data row, and cleanup drops it, so each row
// starts with an empty store and new accounts. All store reads, writes and rule checks go through
// onIoThread, the thread that owns the documents. Tests that rely on duties poll dutiesDone with
// QTRY_ macros before they read results. The helpers turn values into text so that expected
// results fit QString columns, with "absent" for a missing key and "null" for a null value.
Q_DECLARE_METATYPE(store::Map)
Q_DECLARE_METATYPE(store::Value)

namespace {

// One day in microseconds, which is the unit of store::Timestamp: 86,400 s × 1,000,000. The
// "device time" rule row uses it to set updatedAt exactly one day before the fixed "now".
constexpr std::int64_t kDay = 86'400'000'000;

// Builds a timestamp at the start of the given hour in UTC, so results do not depend on the
// machine's time zone. QDateTime gives milliseconds, and the × 1000 turns them into the store's
// microseconds. For example, at(2024, 1, 31, 10) is 2024-01-31T10:00:00Z.
Value at(int y, int m, int d, int hour = 0) {
    const QDateTime time(QDate(y, m, d), QTime(hour, 0), QTimeZone::utc());
    return Value(store::Timestamp{time.toMSecsSinceEpoch() * 1000});
}

// Both parts are Values rather than ints, so rows can pass reals (5000.9) and negatives (-5) to
// see how the computation treats them.
Value interval(Value km, Value months) { return Value(Map{{"km", std::move(km)}, {"months", std::move(months)}}); }

// A null pointer renders as "absent", a null value as "null", integers as digits, timestamps as
// UTC ISO text to the second (micros / 1000 back to milliseconds), and strings as they are. Every
// other kind (real, bool, map, array) collapses to "other", so such a comparison checks only the
// kind, not the content.
QString show(const Value* value) {
    if (!value) return QStringLiteral("absent");
    if (value->isNull()) return QStringLiteral("null");
    if (value->kind() == Value::Kind::integer) return QString::number(value->asInteger());
    if (value->kind() == Value::Kind::timestamp)
        return QDateTime::fromMSecsSinceEpoch(value->asTimestamp().micros / 1000, QTimeZone::utc())
            .toString("yyyy-MM-ddTHH:mm:ssZ");
    if (value->kind() == Value::Kind::string) return QString::fromStdString(value->asString());
    return QStringLiteral("other");
}

// When the value is not a map, for example the null that computeNextService may return, the value
// itself is rendered. Each column of such a result then reads "null", the same as a map whose
// fields are null.
QString field(const Value& map, const char* key) {
    if (map.kind() != Value::Kind::map) return show(&map);
    const auto found = map.asMap().find(key);
    return show(found == map.asMap().end() ? nullptr : &found->second);
}

// An account made through signUp. The uid is what the server stores as owner or member, and the
// token goes with every HTTP call made for it.
struct Caller {
    QString uid;
    QByteArray token;
};

}  // namespace

// Each slot is a Qt Test case. Private helpers hide the IO-thread hop and the HTTP envelope, so
// the cases read as store writes, function calls and expected outcomes.
class CloudVehicleBackendTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Created in init and reset in cleanup, so no document, account or clock advance outlives one
    // data row.
    std::unique_ptr<CloudTestServer> cloud_;

    server::CloudServer& server() { return cloud_->server(); }
    // Commits every write in one request on the IO thread. The lambda captures writes by reference
    // and moves from it, so it relies on onIoThread finishing the lambda before write returns.
    // Duties triggered by the commit run later, which is why callers then poll dutiesDone.
    void write(std::vector<store::Write> writes) {
        server().onIoThread([&] { return server().documents().commitAsServer({std::move(writes), {}}); });
    }
    // A set write replaces the whole document at the slash-separated path with exactly these
    // fields.
    static store::Write put(const std::string& path, Map fields) {
        return store::Write::set(store::ResourcePath::parse(path), std::move(fields));
    }
    // Returns an empty optional when nothing is stored at the path. Callers that dereference the
    // result with * depend on the document existing.
    std::optional<store::Document> stored(const std::string& path) {
        return server().onIoThread([&] { return server().documents().store().get(store::ResourcePath::parse(path)); });
    }
    // True once the server has no duty pending or running. Duties run after commits and not inside
    // them, so tests poll this with QTRY_VERIFY before reading what the duties wrote.
    bool dutiesDone() { return server().dutiesIdle(); }
    // The uid comes from "localId" and the token from "idToken" in the sign-up reply. A failed
    // sign-up leaves both empty.
    Caller signUp(const QString& email) {
        const HttpResult reply = cloud_->signUp(email);
        return {reply.body.value("localId").toString(), reply.body.value("idToken").toString().toUtf8()};
    }
    // Wraps the arguments as {"data": ...} and posts them to the function's path under the
    // us-central1 segment, sending the caller's token.
    HttpResult call(const Caller& caller, const QString& name, const QJsonObject& data) {
        return cloud_->postJson("/functions/us-central1/" + name, {{"data", data}}, caller.token);
    }
    // Reduces a reply to comparable text: "ok" when there is no "error" key, otherwise the status
    // followed by a space and details.reason when a reason is present. Examples are
    // "FAILED_PRECONDITION VEHICLE_ALREADY_LINKED" and plain "NOT_FOUND".
    static QString outcomeOf(const HttpResult& reply) {
        if (!reply.body.contains("error")) return QStringLiteral("ok");
        const QJsonObject error = reply.body.value("error").toObject();
        const QString reason = error.value("details").toObject().value("reason").toString();
        return error.value("status").toString() + (reason.isEmpty() ? QString() : u' ' + reason);
    }
    // A member document is keyed by uid under its dealership and carries a role and active = true.
    // The rules tests pass plain names such as "admin" as uids, with no account behind them.
    void member(const std::string& dealershipId, const QString& uid, const char* role) {
        write({put("dealerships/" + dealershipId + "/members/" + uid.toStdString(),
                   Map{{"role", role}, {"active", true}})});
    }

private slots:
    // An empty sink keeps the server's logging of the many refused calls out of the test output.
    // cleanupTestCase clears the sink again with nullptr.
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }
    // withAppBackend = true installs the app's functions, duties and rules. The vehicle tests
    // below depend on all three.
    void init() {
        cloud_ = std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
    }
    void cleanup() { cloud_.reset(); }

    // Each row gives the plan's intervals, the vehicle's fields and the three expected results as
    // text. "null" covers both a null field and a null result.
    void nextServiceFollowsThePlan_data() {
        QTest::addColumn<Array>("intervals");  // empty: no plan
        QTest::addColumn<Map>("vehicle");
        QTest::addColumn<QString>("dueKm");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("kmRemaining");
        // Only the smallest positive km interval counts here: 5000 out of 10000, 5000 and 0. No
        // interval has months, so every row using this plan expects a null dueDate.
        const Array everyFiveThousand{interval(10'000, 0), interval(5000, 0), interval(0, 0)};
        // The smallest positive months interval, 6, is used and 12 is ignored. No km interval
        // means dueKm and kmRemaining stay null.
        const Array sixMonths{interval(0, 12), interval(0, 6)};
        // One interval with both limits, so dueKm and dueDate are both computed and the
        // earlier-reached one is left to the app.
        const Array both{interval(5000, 6)};
        // Ten below the int64 maximum, so adding the 5000 km interval overflows.
        const Value max(std::numeric_limits<std::int64_t>::max() - 10);
        // An empty array makes the test pass a null plan pointer, so nothing can be computed,
        // whatever the mileage.
        QTest::newRow("no plan") << Array{} << Map{{"currentKm", 100}} << "null"
                                 << "null"
                                 << "null";
        // Zero and negative intervals are skipped. With none left, the result is the same as
        // having no plan.
        QTest::newRow("only empty intervals") << Array{interval(0, 0), interval(-5, 0)} << Map{} << "null"
                                              << "null"
                                              << "null";
        // Traced: 20,000 + 5,000 = 25,000 due, and 25,000 − 26,000 = −1,000 remaining. A negative
        // remaining value is kept and marks the vehicle as overdue.
        QTest::newRow("from the last service, overdue")
            << everyFiveThousand
            << Map{{"lastServiceKm", 20'000}, {"lastServiceAt", at(2025, 1, 10)}, {"currentKm", 26'000}} << "25000"
            << "null"
            << "-1000";
        // A service date without its mileage starts the km count at 0: due 0 + 5000 = 5000,
        // remaining 5000 − 1200 = 3800. The date still counts from the service: 2025-01-10 + 6
        // months = 2025-07-10.
        QTest::newRow("last service without its mileage starts at 0 km")
            << both << Map{{"lastServiceAt", at(2025, 1, 10)}, {"currentKm", 1200}} << "5000"
            << "2025-07-10T00:00:00Z"
            << "3800";
        // lastServiceKm alone is ignored and both counts start at the purchase, with 0 km: due
        // 5000, remaining 5000 − 1000 = 4000. 2024-08-31 + 6 months has no 31st in February 2025,
        // so the date clamps to 2025-02-28.
        QTest::newRow("a service mileage without its date counts from the purchase at 0 km")
            << both << Map{{"lastServiceKm", 9000}, {"purchaseDate", at(2024, 8, 31)}, {"currentKm", 1000}} << "5000"
            << "2025-02-28T00:00:00Z"
            << "4000";
        // 2025-08-31 + 6 months clamps to 2026-02-28. With no km interval, both km columns stay
        // null.
        QTest::newRow("smallest months, month end clamped")
            << sixMonths << Map{{"purchaseDate", at(2025, 8, 31)}} << "null"
            << "2026-02-28T00:00:00Z"
            << "null";
        // createdAt is the start when there is no purchase or service date. 2024-01-31 10:00 + 1
        // month lands on leap-year 2024-02-29 and keeps the 10:00 hour.
        QTest::newRow("from the creation, leap year, time kept")
            << Array{interval(0, 1)} << Map{{"createdAt", at(2024, 1, 31, 10)}} << "null"
            << "2024-02-29T10:00:00Z"
            << "null";
        // No purchase, creation or service date leaves nothing to count months from. The plan has
        // no km interval either, so all three are null.
        QTest::newRow("no start date") << sixMonths << Map{} << "null"
                                       << "null"
                                       << "null";
        // Reals are truncated toward zero before use: interval 5000.9 → 5000, last service 100.7 →
        // 100, so due 5100. Current 1000.5 → 1000, so remaining 4100.
        QTest::newRow("reals are truncated")
            << Array{interval(5000.9, 0)}
            << Map{{"currentKm", 1000.5}, {"lastServiceKm", 100.7}, {"lastServiceAt", at(2025, 1, 1)}} << "5100"
            << "null"
            << "4100";
        // lastServiceKm + 5000 exceeds int64. Instead of a wrapped number, every result is null.
        QTest::newRow("mileage past 64 bits")
            << Array{interval(5000, 0)} << Map{{"lastServiceKm", max}, {"lastServiceAt", at(2025, 1, 1)}} << "null"
            << "null"
            << "null";
        // dueKm is 0 + 5000, but 5000 − INT64_MIN cannot be represented, so only kmRemaining
        // becomes null.
        QTest::newRow("remaining past 64 bits")
            << Array{interval(5000, 0)} << Map{{"currentKm", Value(std::numeric_limits<std::int64_t>::min())}} << "5000"
            << "null"
            << "null";
        // 9999-06-01 + 12 months falls in year 10000, outside the supported date range, so dueDate
        // is null.
        QTest::newRow("date past year 9999")
            << Array{interval(0, 12)} << Map{{"purchaseDate", at(9999, 6, 1)}} << "null"
            << "null"
            << "null";
    }
    // The same interval array is wrapped in a plan map, and an empty array stands for no plan at
    // all.
    void nextServiceFollowsThePlan() {
        QFETCH(Array, intervals);
        QFETCH(Map, vehicle);
        QFETCH(QString, dueKm);
        QFETCH(QString, dueDate);
        QFETCH(QString, kmRemaining);
        const Map plan{{"name", "Plan"}, {"intervals", intervals}};
        const Value next = server::computeNextService(vehicle, intervals.empty() ? nullptr : &plan);
        // When every column expects null, a null result is accepted as well as a map of nulls. In
        // every other row, field reads each key of the result map.
        if (dueKm == "null" && dueDate == "null" && kmRemaining == "null" && next.isNull()) return;
        QCOMPARE(field(next, "dueKm"), dueKm);
        QCOMPARE(field(next, "dueDate"), dueDate);
        QCOMPARE(field(next, "kmRemaining"), kmRemaining);
    }

    // Purchase on 2025-01-15 with a 5000 km / 6 month plan gives 5000 km and 2025-07-15 in every
    // language. at() throws if the result is not a map or has no "label".
    void nextServiceLabelsInThreeLanguages() {
        const Map plan{{"intervals", Array{interval(5000, 6)}}};
        const Value next = server::computeNextService(Map{{"purchaseDate", at(2025, 1, 15)}}, &plan);
        const Value& label = next.asMap().at("label");
        QCOMPARE(field(label, "es"), "Próximo servicio a los 5000 km o el 2025-07-15");
        QCOMPARE(field(label, "en"), "Next service at 5000 km or on 2025-07-15");
        QCOMPARE(field(label, "pt"), "Próxima revisão aos 5000 km ou em 2025-07-15");
    }

    // Every way a staff answer can go: who calls, the request's state, the vehicle chosen.
    void answeringALinkRequest_data() {
        // The vehicleId values pick seeded vehicles: "free" is unowned in d1, "owned" already
        // belongs to the requester, "taken" belongs to "someone", "foreign" is in d2, and
        // "nothing" is not stored. In vehicleOwnerAfter, "owner" means the requester's uid and an
        // empty string means the vehicle is not checked.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("requestId");  // "req" exists; anything else as given
        QTest::addColumn<QString>("requestStatus");
        QTest::addColumn<QString>("vehicleId");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("vehicleOwnerAfter");
        QTest::newRow("admin accepts") << "acceptVehicleLink"
                                       << "admin"
                                       << "req"
                                       << "pending"
                                       << "free"
                                       << "ok"
                                       << "accepted"
                                       << "owner";
        QTest::newRow("recepcion accepts the requester's own") << "acceptVehicleLink"
                                                               << "recepcion"
                                                               << "req"
                                                               << "pending"
                                                               << "owned"
                                                               << "ok"
                                                               << "accepted"
                                                               << "owner";
        // Linking to a vehicle owned by someone else is refused with a reason, and the owner stays
        // "someone".
        QTest::newRow("another owner's vehicle") << "acceptVehicleLink"
                                                 << "admin"
                                                 << "req"
                                                 << "pending"
                                                 << "taken"
                                                 << "FAILED_PRECONDITION VEHICLE_ALREADY_LINKED"
                                                 << "pending"
                                                 << "someone";
        // A vehicle of another dealership is reported as NOT_FOUND, like a missing one, and keeps
        // its null owner.
        QTest::newRow("another dealership's vehicle") << "acceptVehicleLink"
                                                      << "admin"
                                                      << "req"
                                                      << "pending"
                                                      << "foreign"
                                                      << "NOT_FOUND"
                                                      << "pending"
                                                      << "null";
        QTest::newRow("missing vehicle") << "acceptVehicleLink"
                                         << "admin"
                                         << "req"
                                         << "pending"
                                         << "nothing"
                                         << "NOT_FOUND"
                                         << "pending"
                                         << "absent";
        // The mechanic's member role is "mecanico". Unlike admin and recepcion, that role cannot
        // answer requests.
        QTest::newRow("mechanic") << "acceptVehicleLink"
                                  << "mechanic"
                                  << "req"
                                  << "pending"
                                  << "free"
                                  << "PERMISSION_DENIED"
                                  << "pending"
                                  << "null";
        // The caller is an admin, but of d2, while the request belongs to d1.
        QTest::newRow("other dealership's admin") << "acceptVehicleLink"
                                                  << "stranger"
                                                  << "req"
                                                  << "pending"
                                                  << "free"
                                                  << "PERMISSION_DENIED"
                                                  << "pending"
                                                  << "null";
        QTest::newRow("the owner") << "acceptVehicleLink"
                                   << "owner"
                                   << "req"
                                   << "pending"
                                   << "free"
                                   << "PERMISSION_DENIED"
                                   << "pending"
                                   << "null";
        QTest::newRow("missing request") << "acceptVehicleLink"
                                         << "admin"
                                         << "nope"
                                         << "pending"
                                         << "free"
                                         << "NOT_FOUND"
                                         << "pending"
                                         << "null";
        // A slash in the id is refused as INVALID_ARGUMENT even for a caller with no rights to d1,
        // so the id is checked before any permission or lookup.
        QTest::newRow("id with a slash") << "acceptVehicleLink"
                                         << "stranger"
                                         << "a/b"
                                         << "pending"
                                         << "free"
                                         << "INVALID_ARGUMENT"
                                         << "pending"
                                         << "null";
        QTest::newRow("empty vehicle id") << "acceptVehicleLink"
                                          << "admin"
                                          << "req"
                                          << "pending"
                                          << ""
                                          << "INVALID_ARGUMENT"
                                          << "pending"
                                          << "";
        // Accepting again with the vehicle already named on the request succeeds without writing
        // anything. "free" keeps its null owner because the seeded accepted request never linked
        // it.
        QTest::newRow("accepted again, same vehicle") << "acceptVehicleLink"
                                                      << "admin"
                                                      << "req"
                                                      << "accepted"
                                                      << "free"
                                                      << "ok"
                                                      << "accepted"
                                                      << "null";
        // An accepted request cannot be moved to another vehicle. "owned" keeps the owner it was
        // seeded with.
        QTest::newRow("accepted with another vehicle") << "acceptVehicleLink"
                                                       << "admin"
                                                       << "req"
                                                       << "accepted"
                                                       << "owned"
                                                       << "FAILED_PRECONDITION REQUEST_NOT_PENDING"
                                                       << "accepted"
                                                       << "owner";
        QTest::newRow("already rejected") << "acceptVehicleLink"
                                          << "admin"
                                          << "req"
                                          << "rejected"
                                          << "free"
                                          << "FAILED_PRECONDITION REQUEST_NOT_PENDING"
                                          << "rejected"
                                          << "null";
        QTest::newRow("admin rejects") << "rejectVehicleLink"
                                       << "admin"
                                       << "req"
                                       << "pending"
                                       << ""
                                       << "ok"
                                       << "rejected"
                                       << "";
        // Rejecting an already rejected request is an idempotent success. The asesor role may
        // reject.
        QTest::newRow("rejected again") << "rejectVehicleLink"
                                        << "asesor"
                                        << "req"
                                        << "rejected"
                                        << ""
                                        << "ok"
                                        << "rejected"
                                        << "";
        QTest::newRow("reject an accepted one") << "rejectVehicleLink"
                                                << "admin"
                                                << "req"
                                                << "accepted"
                                                << ""
                                                << "FAILED_PRECONDITION REQUEST_NOT_PENDING"
                                                << "accepted"
                                                << "";
        QTest::newRow("mechanic rejects") << "rejectVehicleLink"
                                          << "mechanic"
                                          << "req"
                                          << "pending"
                                          << ""
                                          << "PERMISSION_DENIED"
                                          << "pending"
                                          << "";
    }
    // Each row seeds the same two dealerships, six accounts, one request and five vehicles, then
    // makes a single call and checks what was stored.
    void answeringALinkRequest() {
        QFETCH(QString, function);
        QFETCH(QString, caller);
        QFETCH(QString, requestId);
        QFETCH(QString, requestStatus);
        QFETCH(QString, vehicleId);
        QFETCH(QString, outcome);
        QFETCH(QString, statusAfter);
        QFETCH(QString, vehicleOwnerAfter);

        std::map<QString, Caller> callers;
        // Every row signs up fresh accounts because init gives each row a new server. The uids
        // therefore differ from row to row.
        for (const char* name : {"admin", "recepcion", "asesor", "mechanic", "stranger", "owner"})
            callers[name] = signUp(QString(name) + "@example.com");
        // d2 is a second dealership with its own admin, "stranger", to check that membership is
        // per dealership.
        write({put("dealerships/d1", Map{{"name", "Sur"}, {"vehicleCount", 0}}),
               put("dealerships/d2", Map{{"name", "Norte"}})});
        member("d1", callers["admin"].uid, "admin");
        member("d1", callers["recepcion"].uid, "recepcion");
        member("d1", callers["asesor"].uid, "asesor");
        member("d1", callers["mechanic"].uid, "mecanico");
        member("d2", callers["stranger"].uid, "admin");
        const std::string owner = callers["owner"].uid.toStdString();
        // The request is from the "owner" account with the row's status. Its name and phone are
        // what the link may copy onto a vehicle.
        Map request{{"dealershipId", "d1"},  {"ownerUid", owner}, {"ownerName", "Ana"},
                    {"ownerPhone", "+52 1"}, {"plate", "ABC123"}, {"status", requestStatus.toStdString()}};
        // A seeded accepted request already names "free". This is what separates the idempotent
        // repeat from the "another vehicle" refusal.
        if (requestStatus == "accepted") request["vehicleId"] = "free";
        // "free" has a blank ownerName " " and its own phone. This checks that the link fills in
        // the blank name but keeps an existing phone.
        write({put("vehicleLinkRequests/req", request),
               put("vehicles/free", Map{{"dealershipId", "d1"},
                                        {"ownerUid", Value()},
                                        {"ownerName", " "},
                                        {"ownerPhone", "+52 9"},
                                        {"linkStatus", "unlinked"}}),
               put("vehicles/owned", Map{{"dealershipId", "d1"}, {"ownerUid", owner}}),
               put("vehicles/taken", Map{{"dealershipId", "d1"}, {"ownerUid", "someone"}}),
               put("vehicles/foreign", Map{{"dealershipId", "d2"}, {"ownerUid", Value()}})});
        // Snapshot of the request's update time, used to prove that a refused or repeated call
        // committed nothing.
        const auto before = stored("vehicleLinkRequests/req");

        QJsonObject data{{"requestId", requestId}};
        // rejectVehicleLink is sent only the request id. The vehicle id is added only for accepts.
        if (function == "acceptVehicleLink") data["vehicleId"] = vehicleId;
        QCOMPARE(outcomeOf(call(callers[caller], function, data)), outcome);

        const auto after = stored("vehicleLinkRequests/req");
        QCOMPARE(show(&after->fields.at("status")), statusAfter);
        if (outcome != "ok" || requestStatus != "pending") {
            QVERIFY(after->updateTime == before->updateTime);  // refused or repeated: nothing written
        } else {
            // A fresh answer records who resolved it. resolvedAt equals the document's update
            // time, so it is the commit's own time and not one sent by the caller.
            QCOMPARE(show(&after->fields.at("resolvedBy")), callers[caller].uid);
            QVERIFY(after->fields.at("resolvedAt").asTimestamp() == after->updateTime);
        }
        // Rejects and accepts with an empty id touch no vehicle, so the owner column is not
        // checked for them.
        if (function != "acceptVehicleLink" || vehicleId.isEmpty()) return;
        const auto vehicle = stored("vehicles/" + vehicleId.toStdString());
        // Maps a vehicle to the owner column's text: "absent" when the document or its ownerUid
        // key is missing, "null" when unowned, "owner" for the requester, and the raw uid
        // otherwise.
        const auto ownerOf = [&](const std::optional<store::Document>& v) -> QString {
            if (!v) return QStringLiteral("absent");
            const auto found = v->fields.find("ownerUid");
            if (found == v->fields.end()) return QStringLiteral("absent");
            return found->second.isNull()              ? QStringLiteral("null")
                   : found->second.asString() == owner ? QStringLiteral("owner")
                                                       : QString::fromStdString(found->second.asString());
        };
        QCOMPARE(ownerOf(vehicle), vehicleOwnerAfter);
        // Only a fresh accept links: the request records the vehicle, and the vehicle is marked
        // linked with updatedAt set to that commit's time.
        if (outcome == "ok" && requestStatus == "pending") {
            QCOMPARE(show(&after->fields.at("vehicleId")), vehicleId);
            QCOMPARE(show(&vehicle->fields.at("linkStatus")), "linked");
            QVERIFY(vehicle->fields.at("updatedAt").asTimestamp() == vehicle->updateTime);
            if (vehicleId == "free") {
                QCOMPARE(show(&vehicle->fields.at("ownerName")), "Ana");     // blank: taken from the request
                QCOMPARE(show(&vehicle->fields.at("ownerPhone")), "+52 9");  // kept
            }
        }
    }

    // A vehicle linked after orders were opened for it: each open order without an owner, and its
    // conversation, go to the owner; delivered, cancelled and owned orders and other vehicles'
    // orders stay as they were.
    void aLinkedOwnerTakesOverTheVehiclesOpenOrders() {
        // Two accounts: an admin of d1 who accepts, and the requester, who becomes v1's owner.
        const Caller admin = signUp("admin@example.com");
        const Caller owner = signUp("owner@example.com");
        const std::string ownerUid = owner.uid.toStdString();
        write({put("dealerships/d1", Map{{"name", "Sur"}})});
        member("d1", admin.uid, "admin");
        // v2 is a second unowned vehicle in the same dealership, so its open order checks that the
        // takeover is limited to the linked vehicle.
        write({put("vehicles/v1", Map{{"dealershipId", "d1"}, {"ownerUid", Value()}, {"linkStatus", "unlinked"}}),
               put("vehicles/v2", Map{{"dealershipId", "d1"}, {"ownerUid", Value()}}),
               put("vehicleLinkRequests/req", Map{{"dealershipId", "d1"},
                                                  {"ownerUid", ownerUid},
                                                  {"ownerName", "Ana"},
                                                  {"plate", "ABC123"},
                                                  {"status", "pending"}})});
        // Each order names its vehicle, status, owner and name at opening, the owner expected
        // afterwards, and the conversation's expected name. diagnostico, lista, en_proceso and
        // abierta count as open; entregada and cancelada do not.
        const struct {
            const char* id;
            const char* vehicle;
            const char* status;
            Value owner;
            Value name;
            const char* ownerAfter;     // "owner": the linked owner
            const char* chatNameAfter;  // the conversation's "ownerName" afterwards
        } orders[] = {
            {"open", "v1", "diagnostico", Value(), Value(), "owner", "Ana"},
            {"named at opening", "v1", "lista", Value(""), Value("Ana López"), "owner", "Ana López"},
            {"delivered", "v1", "entregada", Value(), Value(), "null", "null"},
            {"cancelled", "v1", "cancelada", Value(), Value(), "null", "null"},
            {"owned", "v1", "en_proceso", Value("earlier"), Value("Luis"), "earlier", "Luis"},
            {"another vehicle", "v2", "abierta", Value(), Value(), "null", "null"},
        };
        // Spaces in the row ids become dashes to form document ids, for example "named at opening"
        // → "serviceOrders/named-at-opening".
        const auto path = [](const char* id) { return "serviceOrders/" + QString(id).replace(' ', '-').toStdString(); };
        // No chatId is written here. The chatId read later comes from the duties that run on these
        // creates.
        for (const auto& o : orders)
            write({put(path(o.id), Map{{"dealershipId", "d1"},
                                       {"vehicleId", o.vehicle},
                                       {"status", o.status},
                                       {"ownerUid", o.owner},
                                       {"ownerName", o.name},
                                       {"vehicleLabel", "Versa ABC123"}})});
        // The snapshot is taken only after the creation duties finish, so any later change of
        // update time can only come from the link.
        QTRY_VERIFY(dutiesDone());
        std::map<std::string, store::Document> before;
        for (const auto& o : orders) before.emplace(o.id, *stored(path(o.id)));

        // The link's effects on orders come from a duty, so a second wait follows the call.
        QCOMPARE(outcomeOf(call(admin, "acceptVehicleLink", {{"requestId", "req"}, {"vehicleId", "v1"}})), "ok");
        QTRY_VERIFY(dutiesDone());

        // Renders a uid as "owner" when it is the linked owner's, otherwise through show, such as
        // "earlier" or "null".
        const auto owned = [&](const Value* uid) {
            return server::isText(uid) && uid->asString() == ownerUid ? QStringLiteral("owner") : show(uid);
        };
        for (const auto& o : orders) {
            const store::Document order = *stored(path(o.id));
            const store::Document chat = *stored("chats/" + order.fields.at("chatId").asString());
            QVERIFY2(owned(&order.fields.at("ownerUid")) == o.ownerAfter, o.id);
            // ownerName on the order is never rewritten. Only ownerUid moves to the owner.
            QVERIFY2(store::identical(order.fields.at("ownerName"), o.name), o.id);  // as copied at opening
            QVERIFY2(owned(&chat.fields.at("ownerUid")) == o.ownerAfter, o.id);
            QVERIFY2(show(&chat.fields.at("ownerName")) == o.chatNameAfter, o.id);
            // The owner must join the conversation's participants exactly when the order was taken
            // over, and never otherwise.
            bool joined = false;
            for (const Value& uid : chat.fields.at("participantUids").asArray())
                joined = joined || (server::isText(&uid) && uid.asString() == ownerUid);
            QVERIFY2(joined == (QString(o.ownerAfter) == "owner"), o.id);
            const bool taken = QString(o.ownerAfter) == "owner";
            // Orders left alone must not be rewritten at all, not even with equal values.
            if (!taken) QVERIFY2(order.updateTime == before.at(o.id).updateTime, o.id);
            // What the owner's app may read now: the orders and conversations he took over.
            const bool readable = server().onIoThread([&] {
                auto& documents = server().documents();
                const store::Auth auth = store::AuthContext{ownerUid};
                return documents.rules().allowGet(auth, order.path, order, documents.reader()) &&
                       documents.rules().allowGet(auth, chat.path, chat, documents.reader());
            });
            QVERIFY2(readable == taken, o.id);
        }
    }

    // An order opened, then its vehicle linked before the order was numbered: the conversation
    // the numbering makes from the stored order has the owner.
    void aLinkBeforeTheNumberingReachesTheConversation() {
        const Caller admin = signUp("admin@example.com");
        const Caller owner = signUp("owner@example.com");
        const std::string ownerUid = owner.uid.toStdString();
        write({put("dealerships/d1", Map{{"name", "Sur"}})});
        member("d1", admin.uid, "admin");
        // The vehicle's stored name "Ana López" differs from the request's "Ana", which shows
        // which name reaches the conversation.
        write({put("vehicles/v1", Map{{"dealershipId", "d1"}, {"ownerUid", Value()}, {"ownerName", "Ana López"}}),
               put("vehicleLinkRequests/req", Map{{"dealershipId", "d1"},
                                                  {"ownerUid", ownerUid},
                                                  {"ownerName", "Ana"},
                                                  {"plate", "ABC123"},
                                                  {"status", "pending"}})});
        // Lets the duties triggered by the seed finish first, so the numbering duty counted next
        // is the one for o1.
        QTRY_VERIFY(dutiesDone());
        // The order create and the accept happen in the same IO-thread turn. The numbering duty
        // for o1 therefore runs only after the link has already set the order's owner.
        server().onIoThread([&] {
            server().documents().commitAsServer({{put("serviceOrders/o1", Map{{"dealershipId", "d1"},
                                                                              {"vehicleId", "v1"},
                                                                              {"status", "abierta"},
                                                                              {"ownerUid", Value()},
                                                                              {"ownerName", "Ana López"}})},
                                                 {}});
            // Functions run on this thread too: the numbering duty waits until this turn ends.
            const server::CallContext staff{admin.uid.toStdString(), "admin@example.com", nlohmann::json::object(),
                                            "127.0.0.1"};
            // The function is looked up by name in the registry and invoked directly, skipping
            // HTTP so it can share the turn with the commit. The found entry is dereferenced
            // without a check.
            return (*server().functions().find("acceptVehicleLink"))(
                staff, nlohmann::json{{"requestId", "req"}, {"vehicleId", "v1"}});
        });
        QTRY_VERIFY(dutiesDone());
        const store::Document order = *stored("serviceOrders/o1");
        QCOMPARE(show(&order.fields.at("ownerUid")), owner.uid);
        // This is d1's first numbered order, hence "1". The conversation was built from the stored
        // order after the link.
        QCOMPARE(show(&order.fields.at("number")), "1");
        const store::Document chat = *stored("chats/" + order.fields.at("chatId").asString());
        QCOMPARE(show(&chat.fields.at("ownerUid")), owner.uid);
        // The conversation takes the order's "Ana López", not the request's "Ana", and lists the
        // owner as its first participant.
        QCOMPARE(show(&chat.fields.at("ownerName")), "Ana López");
        QCOMPARE(chat.fields.at("participantUids").asArray().front().asString(), ownerUid);
    }

    void resolvingACustomerCode_data() {
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<QString>("outcome");
        // Surrounding spaces are trimmed and letters upper-cased before matching, so " abc234 "
        // finds d1's "ABC234".
        QTest::newRow("padded, small letters") << QJsonValue(" abc234 ") << "ok";
        QTest::newRow("unknown") << QJsonValue("ZZZ999") << "INVALID_ARGUMENT DEALERSHIP_NOT_FOUND";
        // Wrong length, punctuation and a number in place of text all get the same answer as an
        // unknown code, so the reply does not reveal why a code failed.
        QTest::newRow("too short") << QJsonValue("AB2") << "INVALID_ARGUMENT DEALERSHIP_NOT_FOUND";
        QTest::newRow("not only letters and digits")
            << QJsonValue("ABC-234") << "INVALID_ARGUMENT DEALERSHIP_NOT_FOUND";
        QTest::newRow("not a text") << QJsonValue(1234) << "INVALID_ARGUMENT DEALERSHIP_NOT_FOUND";
    }
    void resolvingACustomerCode() {
        QFETCH(QJsonValue, code);
        QFETCH(QString, outcome);
        // d1 has an email, but the expected result below leaves it out. Because the JSON objects
        // are compared whole, any returned key beyond id, name and phone fails the row.
        write({put("dealerships/d1",
                   Map{{"name", "Sur"}, {"inviteCodeOwner", "ABC234"}, {"phone", "+52 1"}, {"email", "x@y.z"}})});
        const HttpResult reply = call(signUp("owner@example.com"), "resolveDealershipCode", {{"code", code}});
        QCOMPARE(outcomeOf(reply), outcome);
        if (outcome == "ok")
            QCOMPARE(reply.body.value("result").toObject(),
                     (QJsonObject{{"dealershipId", "d1"}, {"name", "Sur"}, {"phone", "+52 1"}}));
    }

    void tenUnknownCodesHoldACallerBackForFifteenMinutes() {
        write({put("dealerships/d1", Map{{"name", "Sur"}, {"inviteCodeOwner", "ABC234"}})});
        const Caller guesser = signUp("guesser@example.com");
        const Caller other = signUp("other@example.com");
        // Ten unknown codes one minute apart. The clock is advanced 60 s after each, so the tenth
        // failure is at t = 540 s and the clock ends at t = 600 s.
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(outcomeOf(call(guesser, "resolveDealershipCode", {{"code", QString("ZZZ%1").arg(100 + i)}})),
                     "INVALID_ARGUMENT DEALERSHIP_NOT_FOUND");
            cloud_->advanceClock(60);
        }
        // Even the right code is refused now; another caller is not held back.
        QCOMPARE(outcomeOf(call(guesser, "resolveDealershipCode", {{"code", "ABC234"}})),
                 "RESOURCE_EXHAUSTED too-many-requests");
        QCOMPARE(outcomeOf(call(other, "resolveDealershipCode", {{"code", "ABC234"}})), "ok");
        // Once the first failure is 15 minutes old, one more try is allowed.
        cloud_->advanceClock(15 * 60 - 10 * 60 + 1);
        QCOMPARE(outcomeOf(call(guesser, "resolveDealershipCode", {{"code", "ABC234"}})), "ok");
    }

    // A plan edited or deleted reaches each of its vehicles, and only those; a vehicle's own
    // changes recompute its next service.
    void nextServiceFollowsPlanChangesAndVehicleChanges() {
        const std::string plan = "dealerships/d1/maintenancePlans/p1";
        // Plan p1 belongs to dealership d1 and has a single 5000 km interval.
        write({put("dealerships/d1", Map{{"name", "Sur"}}), put(plan, Map{{"intervals", Array{interval(5000, 0)}}})});
        // v0 has 7 km (remaining 5000 − 7 = 4993), v1 none. otherPlan names p2, which does not
        // exist, and otherDealership names p1 but belongs to d2, where no plan p1 exists.
        write({put("vehicles/v0", Map{{"dealershipId", "d1"}, {"maintenancePlanId", "p1"}, {"currentKm", 7}}),
               put("vehicles/v1", Map{{"dealershipId", "d1"}, {"maintenancePlanId", "p1"}}),
               put("vehicles/otherPlan", Map{{"dealershipId", "d1"}, {"maintenancePlanId", "p2"}}),
               put("vehicles/otherDealership", Map{{"dealershipId", "d2"}, {"maintenancePlanId", "p1"}})});
        QTRY_VERIFY(dutiesDone());
        QCOMPARE(field(stored("vehicles/v0")->fields.at("nextService"), "kmRemaining"), "4993");
        // A plan id is looked up under the vehicle's own dealership, so d2's vehicle gets nothing
        // from d1's p1.
        QVERIFY(!stored("vehicles/otherDealership")->fields.contains("nextService"));

        // Replacing the plan is an update, which reaches both p1 vehicles: each becomes due at 0 +
        // 8000.
        write({put(plan, Map{{"intervals", Array{interval(8000, 0)}}})});
        QTRY_VERIFY(dutiesDone());
        for (const char* id : {"vehicles/v0", "vehicles/v1"})
            QCOMPARE(field(stored(id)->fields.at("nextService"), "dueKm"), "8000");
        QVERIFY(!stored("vehicles/otherPlan")->fields.contains("nextService"));

        // The vehicle's own service history moves its start.
        write({store::Write::update(store::ResourcePath::parse("vehicles/v1"),
                                    Map{{"lastServiceKm", 9000}, {"lastServiceAt", at(2025, 1, 1)}},
                                    {store::FieldPath({"lastServiceKm"}), store::FieldPath({"lastServiceAt"})})});
        QTRY_COMPARE(field(stored("vehicles/v1")->fields.at("nextService"), "dueKm"), "17000");

        // Deleting the plan nulls nextService on its vehicles but leaves maintenancePlanId
        // pointing at the missing plan.
        write({store::Write::remove(store::ResourcePath::parse(plan))});
        QTRY_VERIFY(dutiesDone());
        for (const char* id : {"vehicles/v0", "vehicles/v1"}) QVERIFY(stored(id)->fields.at("nextService").isNull());
        QCOMPARE(show(&stored("vehicles/v0")->fields.at("maintenancePlanId")), "p1");  // the reference stays
    }

    // A plan's vehicles are written a bounded number per run, each run asking for another while
    // vehicles may be left; a run after the last writes nothing.
    void aPlansVehiclesAreWrittenInBoundedRuns() {
        const std::string plan = "dealerships/d1/maintenancePlans/p1";
        write({put("dealerships/d1", Map{{"name", "Sur"}})});
        std::vector<store::Write> vehicles;
        // Five vehicles assigned to p1 before the plan exists, so none can be computed yet.
        for (int i = 0; i < 5; ++i)
            vehicles.push_back(
                put("vehicles/v" + std::to_string(i), Map{{"dealershipId", "d1"}, {"maintenancePlanId", "p1"}}));
        write(std::move(vehicles));
        QTRY_VERIFY(dutiesDone());                                         // worked out without a plan
        // Only plan updates and deletes refresh vehicles, so after this create all five still lack
        // nextService. The runs below are then the only writers.
        write({put(plan, Map{{"intervals", Array{interval(1000, 0)}}})});  // created: no duty runs for it
        QTRY_VERIFY(dutiesDone());

        // One run as the duty runner makes it: its writes committed, and whether it asked for more.
        const auto run = [&] {
            return server().onIoThread([&] {
                const store::ResourcePath path = store::ResourcePath::parse(plan);
                const store::DutyContext context{"test",
                                                 store::DutyEvent::update,
                                                 path,
                                                 {{"dealershipId", "d1"}, {"planId", "p1"}},
                                                 std::nullopt,
                                                 server().documents().store().get(path),
                                                 store::Timestamp{},
                                                 1,
                                                 server().documents().reader()};
                const store::CommitRequest writes = server::refreshPlanVehicles(server().documents(), context, 2);
                if (!writes.writes.empty()) server().documents().commitAsServer(writes);
                return std::pair{writes.writes.size(), context.moreToDo};
            });
        };
        // Five vehicles in batches of 2 give runs of 2, 2 and 1. The first run writes v0 (due 0 +
        // 1000) but not v4.
        QCOMPARE(run(), std::pair(std::size_t{2}, true));
        QCOMPARE(field(stored("vehicles/v0")->fields.at("nextService"), "dueKm"), "1000");
        QVERIFY(!stored("vehicles/v4")->fields.contains("nextService"));  // left for a later run
        QCOMPARE(run(), std::pair(std::size_t{2}, true));
        // A partial batch of 1 means nothing is left, so this run asks for no further run.
        QCOMPARE(run(), std::pair(std::size_t{1}, false));  // the last one
        // Waits out the duties triggered by the batch commits before the last run, so nothing else
        // is writing the vehicles.
        QTRY_VERIFY(dutiesDone());
        // Every vehicle already holds the value the plan gives, so a repeat run writes nothing and
        // asks for nothing more.
        QCOMPARE(run(), std::pair(std::size_t{0}, false));  // all up to date: safe to repeat
    }

    void newVehiclesAreCounted() {
        write({put("dealerships/d1", Map{{"name", "Sur"}, {"vehicleCount", 0}})});
        // Two creates in d1 raise its count from 0 to 2. The create naming a missing dealership is
        // not counted anywhere and does not break the others.
        write({put("vehicles/a", Map{{"dealershipId", "d1"}}), put("vehicles/b", Map{{"dealershipId", "d1"}}),
               put("vehicles/c", Map{{"dealershipId", "missing"}})});
        QTRY_VERIFY(dutiesDone());
        // Rewriting an existing vehicle is an update, so the count stays at 2.
        write({put("vehicles/a", Map{{"dealershipId", "d1"}, {"plate", "X"}})});  // an update counts nothing
        QTRY_VERIFY(dutiesDone());
        QCOMPARE(show(&stored("dealerships/d1")->fields.at("vehicleCount")), "2");
    }

    // The rules decide from the caller and stored documents alone.
    void rulesOfVehiclesLogsAndRequests_data() {
        // caller is a uid, not a signed-up account. change starts with the operation (get, query,
        // delete, create, update, log or request) followed by words naming the one difference from
        // a valid write.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("change");  // how the written document differs from a valid one
        QTest::addColumn<bool>("allowed");
        // Reads.
        QTest::newRow("owner gets their vehicle") << "owner"
                                                  << "vehicles/v1"
                                                  << "get" << true;
        QTest::newRow("mechanic gets a vehicle") << "mechanic"
                                                 << "vehicles/v1"
                                                 << "get" << true;
        QTest::newRow("another owner") << "owner2"
                                       << "vehicles/v1"
                                       << "get" << false;
        QTest::newRow("another dealership's staff") << "stranger"
                                                    << "vehicles/v1"
                                                    << "get" << false;
        // Reading a vehicle that does not exist is allowed even for an unrelated owner, since
        // there is no stored document to deny it on.
        QTest::newRow("a missing vehicle") << "owner2"
                                           << "vehicles/none"
                                           << "get" << true;
        // "query d1" filters on dealershipId, while "query ownerX" filters on ownerUid = ownerX. A
        // staff list is allowed only for the caller's own dealership.
        QTest::newRow("staff list their dealership") << "mechanic"
                                                     << "vehicles"
                                                     << "query d1" << true;
        QTest::newRow("staff list another dealership") << "stranger"
                                                       << "vehicles"
                                                       << "query d1" << false;
        QTest::newRow("an owner lists their own") << "owner2"
                                                  << "vehicles"
                                                  << "query owner2" << true;
        QTest::newRow("an owner lists someone else's") << "owner2"
                                                       << "vehicles"
                                                       << "query owner" << false;
        // A bare "query" has no filter. Reading the logs is decided from the parent vehicle's
        // owner.
        QTest::newRow("logs read by the owner") << "owner"
                                                << "vehicles/v1/odometerLogs"
                                                << "query" << true;
        QTest::newRow("logs read by another owner") << "owner2"
                                                    << "vehicles/v1/odometerLogs"
                                                    << "query" << false;
        QTest::newRow("request read by staff") << "mechanic"
                                               << "vehicleLinkRequests/r1"
                                               << "get" << true;
        QTest::newRow("request read by another owner") << "owner2"
                                                       << "vehicleLinkRequests/r1"
                                                       << "get" << false;
        // Vehicle creates.
        QTest::newRow("asesor registers") << "asesor"
                                          << "vehicles/new"
                                          << "create" << true;
        QTest::newRow("mechanic registers") << "mechanic"
                                            << "vehicles/new"
                                            << "create" << false;
        QTest::newRow("another dealership registers") << "stranger"
                                                      << "vehicles/new"
                                                      << "create" << false;
        // createdBy must be the caller; here it is "admin" while the caller is "asesor".
        QTest::newRow("created by someone else") << "asesor"
                                                 << "vehicles/new"
                                                 << "create createdBy" << false;
        QTest::newRow("with an owner") << "asesor"
                                       << "vehicles/new"
                                       << "create ownerUid" << false;
        QTest::newRow("already linked") << "asesor"
                                        << "vehicles/new"
                                        << "create linkStatus" << false;
        QTest::newRow("negative mileage") << "asesor"
                                          << "vehicles/new"
                                          << "create currentKm -1" << false;
        QTest::newRow("real mileage") << "asesor"
                                      << "vehicles/new"
                                      << "create currentKm 1.5" << false;
        QTest::newRow("year as text") << "asesor"
                                      << "vehicles/new"
                                      << "create year" << false;
        QTest::newRow("unknown type") << "asesor"
                                      << "vehicles/new"
                                      << "create type" << false;
        // A warranty without its "notes" key has three keys and is refused.
        QTest::newRow("three-key warranty") << "asesor"
                                            << "vehicles/new"
                                            << "create warranty" << false;
        QTest::newRow("a photo") << "asesor"
                                 << "vehicles/new"
                                 << "create photos" << false;
        // updatedAt one day (kDay) before the request's time is refused, so the time the rules
        // expect is the server's.
        QTest::newRow("device time") << "asesor"
                                     << "vehicles/new"
                                     << "create updatedAt" << false;
        QTest::newRow("an extra key") << "asesor"
                                      << "vehicles/new"
                                      << "create extra" << false;
        // Vehicle updates.
        QTest::newRow("recepcion edits") << "recepcion"
                                         << "vehicles/v1"
                                         << "update plate" << true;
        QTest::newRow("mechanic edits") << "mechanic"
                                        << "vehicles/v1"
                                        << "update plate" << false;
        QTest::newRow("edit without updatedAt") << "recepcion"
                                                << "vehicles/v1"
                                                << "update plate without time" << false;
        // Mileage and owner cannot be changed by a staff edit, even by a role that may edit the
        // plate.
        QTest::newRow("edit the mileage") << "recepcion"
                                          << "vehicles/v1"
                                          << "update currentKm" << false;
        QTest::newRow("edit the owner") << "recepcion"
                                        << "vehicles/v1"
                                        << "update ownerUid" << false;
        QTest::newRow("edit a plate to a number") << "recepcion"
                                                  << "vehicles/v1"
                                                  << "update plate number" << false;
        // p1 exists under d1. p9 does not, so assigning it is refused, while clearing the plan to
        // null is allowed.
        QTest::newRow("assign a plan of the dealership") << "admin"
                                                         << "vehicles/v1"
                                                         << "update plan p1" << true;
        QTest::newRow("assign an unknown plan") << "admin"
                                                << "vehicles/v1"
                                                << "update plan p9" << false;
        QTest::newRow("remove the plan") << "admin"
                                         << "vehicles/v1"
                                         << "update plan null" << true;
        // Even an admin cannot delete a vehicle through the rules.
        QTest::newRow("delete") << "admin"
                                << "vehicles/v1"
                                << "delete" << false;
        // Mileage logs.
        QTest::newRow("staff log") << "admin"
                                   << "vehicles/v1/odometerLogs/l"
                                   << "log staff" << true;
        QTest::newRow("mechanic's log") << "mechanic"
                                        << "vehicles/v1/odometerLogs/l"
                                        << "log staff" << false;
        QTest::newRow("owner's log") << "owner"
                                     << "vehicles/v1/odometerLogs/l"
                                     << "log owner" << true;
        QTest::newRow("owner's staff log") << "owner"
                                           << "vehicles/v1/odometerLogs/l"
                                           << "log staff" << false;
        QTest::newRow("another owner's log") << "owner2"
                                             << "vehicles/v1/odometerLogs/l"
                                             << "log owner" << false;
        // recordedBy must be the caller, and a negative km (−5) is refused.
        QTest::newRow("log for someone else") << "owner"
                                              << "vehicles/v1/odometerLogs/l"
                                              << "log owner recordedBy" << false;
        QTest::newRow("negative log") << "owner"
                                      << "vehicles/v1/odometerLogs/l"
                                      << "log owner km" << false;
        // Link requests.
        QTest::newRow("owner asks") << "owner2"
                                    << "vehicleLinkRequests/new"
                                    << "request" << true;
        QTest::newRow("asks for someone else") << "owner2"
                                               << "vehicleLinkRequests/new"
                                               << "request ownerUid" << false;
        QTest::newRow("a missing dealership") << "owner2"
                                              << "vehicleLinkRequests/new"
                                              << "request dealershipId" << false;
        QTest::newRow("an invalid plate") << "owner2"
                                          << "vehicleLinkRequests/new"
                                          << "request plate" << false;
        QTest::newRow("already accepted") << "owner2"
                                          << "vehicleLinkRequests/new"
                                          << "request status" << false;
        QTest::newRow("naming a vehicle") << "owner2"
                                          << "vehicleLinkRequests/new"
                                          << "request vehicleId" << false;
        QTest::newRow("a key missing") << "owner2"
                                       << "vehicleLinkRequests/new"
                                       << "request without vin" << false;
        QTest::newRow("owner changes a request") << "owner"
                                                 << "vehicleLinkRequests/r1"
                                                 << "request change" << false;
    }
    void rulesOfVehiclesLogsAndRequests() {
        QFETCH(QString, caller);
        QFETCH(QString, path);
        QFETCH(QString, change);
        QFETCH(bool, allowed);
        // The vehicle and the request name "owner" as their owner. That is a plain uid matching
        // the caller column, not an account.
        write(
            {put("dealerships/d1", Map{{"name", "Sur"}}), put("dealerships/d2", Map{{"name", "Norte"}}),
             put("dealerships/d1/maintenancePlans/p1", Map{{"name", "P"}}),
             put("vehicles/v1",
                 Map{{"dealershipId", "d1"}, {"ownerUid", "owner"}, {"plate", "ABC1"}, {"currentKm", 10}}),
             put("vehicleLinkRequests/r1", Map{{"dealershipId", "d1"}, {"ownerUid", "owner"}, {"status", "pending"}})});
        member("d1", "admin", "admin");
        member("d1", "asesor", "asesor");
        member("d1", "recepcion", "recepcion");
        member("d1", "mechanic", "mecanico");
        member("d2", "stranger", "admin");

        // The rules are asked directly on the IO thread with the stored documents. Nothing is
        // committed, so every row sees the same seed.
        const bool decided = server().onIoThread([&] {
            const store::AccessRules& rules = server().documents().rules();
            store::DocumentReader& reader = server().documents().reader();
            const store::Auth auth = store::AuthContext{caller.toStdString()};
            const store::ResourcePath target = store::ResourcePath::parse(path.toStdString());
            // A collection path is not a document, so it reads "none/x", which is never stored.
            // That keeps before empty for queries and creates.
            const std::optional<store::Document> before =
                reader.get(target.isDocument() ? target : store::ResourcePath::parse("none/x"));
            const QStringList words = change.split(' ');
            if (words[0] == "get") return rules.allowGet(auth, target, before, reader);
            if (words[0] == "query") {
                store::Query query;
                query.collection = target;
                if (words.size() > 1) {
                    const bool byOwner = words[1].startsWith("owner");
                    query.filters.push_back({store::FieldPath({byOwner ? "ownerUid" : "dealershipId"}),
                                             store::FilterOp::equal, Value(words[1].toStdString())});
                }
                return rules.allowQuery(auth, query, reader);
            }
            // A delete has the stored document as before and nothing as after.
            if (words[0] == "delete") return rules.allowWrite(auth, target, before, std::nullopt, reader);

            // A fixed "now" used for every timestamp of the candidate document. The rules check
            // updatedAt against the request time, which is this value.
            const store::Timestamp now{1'900'000'000'000'000};
            // after starts as a copy of the stored fields, so update rows change only the keys
            // they name and keep the rest.
            store::Document after{target, before ? before->fields : Map{}, now, now};
            Map& f = after.fields;
            // Returns the i-th word or an empty string, so rows with fewer words leave the
            // variants below untouched.
            const auto option = [&](int i) { return words.size() > i ? words[i] : QString(); };
            if (words[0] == "create") {
                // The complete valid vehicle: every key present, unowned and unlinked,
                // whole-number mileage, a four-key warranty, no photos, the caller as creator, and
                // all times equal to now.
                f = Map{
                    {"dealershipId", "d1"},
                    {"ownerUid", Value()},
                    {"ownerName", Value()},
                    {"ownerPhone", "+52"},
                    {"linkStatus", "unlinked"},
                    {"vin", "VIN"},
                    {"plate", "AB12"},
                    {"brand", "Nissan"},
                    {"model", "Versa"},
                    {"year", 2020},
                    {"color", Value()},
                    {"type", "auto"},
                    {"currentKm", 0},
                    {"currentKmAt", Value(now)},
                    {"purchaseDate", Value()},
                    {"warranty",
                     Map{{"startDate", Value()}, {"endDate", Value(now)}, {"kmLimit", Value()}, {"notes", Value()}}},
                    {"maintenancePlanId", Value()},
                    {"nextService", Value()},
                    {"photos", Array{}},
                    {"lastServiceAt", Value()},
                    {"lastServiceKm", Value()},
                    {"createdBy", caller.toStdString()},
                    {"createdAt", Value(now)},
                    {"updatedAt", Value(now)}};
                const QString key = option(1);
                if (key == "createdBy") f["createdBy"] = "admin";
                if (key == "ownerUid") f["ownerUid"] = "owner";
                if (key == "linkStatus") f["linkStatus"] = "linked";
                // "create currentKm -1" gives −1; any other third word gives the real 1.5.
                if (key == "currentKm") f["currentKm"] = option(2) == "-1" ? Value(-1) : Value(1.5);
                if (key == "year") f["year"] = "2020";
                if (key == "type") f["type"] = "bus";
                if (key == "warranty")
                    f["warranty"] = Map{{"startDate", Value()}, {"endDate", Value(now)}, {"kmLimit", Value()}};
                if (key == "photos") f["photos"] = Array{Value("http://x")};
                if (key == "updatedAt") f["updatedAt"] = Value(store::Timestamp{now.micros - kDay});
                if (key == "extra") f["nickname"] = "x";
                return rules.allowWrite(auth, target, std::nullopt, after, reader);
            }
            if (words[0] == "update") {
                const QString key = option(1);
                // "without time" leaves updatedAt as stored. The seeded v1 has no updatedAt, so
                // the edit carries none.
                if (!change.contains("without time")) f["updatedAt"] = Value(now);
                if (key == "plate") f["plate"] = option(2) == "number" ? Value(12) : Value("XYZ9");
                if (key == "currentKm") f["currentKm"] = 99'999;
                if (key == "ownerUid") f["ownerUid"] = caller.toStdString();
                if (key == "plan")
                    f["maintenancePlanId"] = option(2) == "null" ? Value() : Value(option(2).toStdString());
                return rules.allowWrite(auth, target, before, after, reader);
            }
            // A valid log has 11,000 km, above v1's 10. The second word sets source, "km" swaps in
            // −5, and "recordedBy" names "admin" instead of the caller.
            if (words[0] == "log") {
                f = Map{{"km", option(2) == "km" ? -5 : 11'000},
                        {"source", option(1).toStdString()},
                        {"recordedBy", option(2) == "recordedBy" ? std::string("admin") : caller.toStdString()},
                        {"createdAt", Value(now)}};
                return rules.allowWrite(auth, target, std::nullopt, after, reader);
            }
            // A link request.
            const QString key = option(1);
            // The owner tries to mark their own stored request as accepted, which only the staff
            // functions may do.
            if (key == "change") {
                f["status"] = "accepted";
                return rules.allowWrite(auth, target, before, after, reader);
            }
            // The valid request is from the caller, for existing d1, with status pending and no
            // vehicle named. The variants set a dealership d9 that does not exist, another owner,
            // a two-letter plate, an accepted status or a named vehicle.
            f = Map{{"dealershipId", key == "dealershipId" ? "d9" : "d1"},
                    {"dealershipName", "Sur"},
                    {"ownerUid", key == "ownerUid" ? std::string("owner") : caller.toStdString()},
                    {"ownerName", ""},
                    {"ownerPhone", Value()},
                    {"plate", key == "plate" ? "AB" : "ABC123"},
                    {"vin", Value()},
                    {"vehicleId", key == "vehicleId" ? Value("v1") : Value()},
                    {"status", key == "status" ? "accepted" : "pending"},
                    {"createdAt", Value(now)}};
            // The vin key is removed entirely rather than set to null, so a request must carry
            // every key.
            if (change.contains("without vin")) f.erase("vin");
            return rules.allowWrite(auth, target, std::nullopt, after, reader);
        });
        QCOMPARE(decided, allowed);
    }
};

QTEST_GUILESS_MAIN(CloudVehicleBackendTest)
#include "cloud_vehicle_backend_test.moc"
