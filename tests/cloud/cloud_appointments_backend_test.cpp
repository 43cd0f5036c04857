/*
 * Tests the appointment access rules, the alert duty and the reminder job against a store fixture.
 * Backend seeds one dealership with members of several roles and two vehicles. It then builds
 * writes the way the app makes them (creates, status moves, confirmations) and commits them with
 * the rules' write check for a given uid, turning a refusal into a "code reason" string. seed()
 * commits without that check, so tests can set up states no caller could reach. The last tests
 * register the alert duty or run the reminder job, then read back notifications and flags as the
 * fixture clock moves.
 */
#include "backend/appointment_duties.h"
#include "backend/appointment_rules.h"

#include "store/store_fixture.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/duties.h>

#include <QTest>

using namespace velmorant;
using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

constexpr std::int64_t kHour = 3'600'000'000;

// A one-entry statusHistory array (status, time, uid). create() stores it as the whole history,
// and move() appends the same shape.
Value history(const std::string& status, const std::string& uid, Timestamp at) {
    return Value{Array{Value{Map{{"status", Value{status}}, {"at", Value{at}}, {"byUid", Value{uid}}}}}};
}

// Each named field gets a serverTimestamp transform with an empty Value, so the store supplies the
// time on commit.
Write withServerTimes(Write write, std::initializer_list<const char*> fields) {
    for (const char* f : fields) write.transforms.push_back({FieldPath({f}), TransformKind::serverTimestamp, Value{}});
    return write;
}

// The service's view of one dealership: a front desk, a mechanic, a vehicle with an owner and one
// without, and staff of another dealership.
class Backend {
public:
    // The rules are added before seeding, but the seed commit passes no write check. desk has no
    // "active" field, admin is active, gone is inactive, and other belongs to d2. v2 has a null
    // owner, so bookings on it have nobody to alert.
    Backend() {
        rules.add(server::appointmentRules());
        store().commit({{Write::set(docPath("dealerships/d1"), {{"name", "Taller"}, {"locale", "en"}}),
                         Write::set(docPath("dealerships/d1/members/desk"), {{"role", "recepcion"}}),
                         Write::set(docPath("dealerships/d1/members/admin"), {{"role", "admin"}, {"active", true}}),
                         Write::set(docPath("dealerships/d1/members/gone"), {{"role", "asesor"}, {"active", false}}),
                         Write::set(docPath("dealerships/d1/members/mech"), {{"role", "mecanico"}}),
                         Write::set(docPath("dealerships/d2/members/other"), {{"role", "admin"}}),
                         Write::set(docPath("vehicles/v1"), {{"dealershipId", "d1"}, {"ownerUid", "owner"}}),
                         Write::set(docPath("vehicles/v2"), {{"dealershipId", "d1"}, {"ownerUid", nullptr}})},
                        {}});
    }

    DocumentStore& store() { return fixture.store(); }

    // The code a write of `uid` fails with and its reason, if any ("failed-precondition SLOT_FULL"),
    // or "" when it commits.
    std::string write(const std::string& uid, Write w) {
        // The commit runs the rules' check for this uid. With an empty reason only the code
        // remains, for example "permission-denied".
        try {
            store().commit({{std::move(w)}, {}}, rules.writeCheck(AuthContext{uid}));
        } catch (const StoreError& e) {
            return std::string(e.codeName()) + (e.reason().empty() ? "" : " " + e.reason());
        }
        // An empty string means the write committed.
        return {};
    }

    // An appointment as the app creates it: a request of the owner or a booking of the staff.
    Write create(const std::string& id, const std::string& by, bool booking,
                 const std::string& slotKey = "2027-03-05T09:00", const std::string& vehicle = "v1") {
        // The start is always 48 h after the fixture's clock. slotKey is passed separately, so two
        // appointments share a slot only when their keys match.
        const Value start{Timestamp{fixture.now.micros + 48 * kHour}};
        const std::string status = booking ? "confirmada" : "solicitada";
        // For a booking, ownerUid follows the vehicle: "owner" for v1 and null otherwise. For a
        // request it is the requester. Only bookings carry a confirmedStart.
        Map fields{{"dealershipId", "d1"},
                   {"vehicleId", Value{vehicle}},
                   {"ownerUid", booking ? (vehicle == "v1" ? Value{"owner"} : Value{nullptr}) : Value{by}},
                   {"ownerName", Value{nullptr}},
                   {"vehicleLabel", "Aveo ABC123"},
                   {"status", Value{status}},
                   {"requestedStart", start},
                   {"confirmedStart", booking ? start : Value{nullptr}},
                   {"slotKey", Value{slotKey}},
                   {"notes", Value{nullptr}},
                   {"remindersSent", Value{Map{{"h24", false}, {"h2", false}}}},
                   {"statusHistory", history(status, by, fixture.now)},
                   {"createdBy", Value{by}}};
        return withServerTimes(Write::set(docPath("appointments/" + id), std::move(fields)),
                               {"createdAt", "updatedAt"});
    }

    // A status write as the app makes it: the status, one appended history entry, the server's time.
    Write move(const std::string& id, const std::string& by, const std::string& status, Map extra = {}) {
        // The mask lists every key of extra, including status, so the update touches only those
        // fields plus the transforms below.
        extra.emplace("status", Value{status});
        std::vector<FieldPath> mask;
        for (const auto& [key, unused] : extra) mask.push_back(FieldPath({key}));
        Write w = Write::update(docPath("appointments/" + id), std::move(extra), std::move(mask));
        // The appended history entry names `by`, not the caller. That lets refusedShapes build an
        // entry of another user.
        w.transforms.push_back(
            {FieldPath({"statusHistory"}), TransformKind::arrayUnion,
             Value{Array{Value{Map{{"status", Value{status}}, {"at", Value{fixture.now}}, {"byUid", Value{by}}}}}}});
        w.transforms.push_back({FieldPath({"updatedAt"}), TransformKind::serverTimestamp, Value{}});
        return w;
    }

    // stored is dereferenced unchecked, so the appointment must already exist. The confirmed start
    // is copied from the stored request, and both reminder flags are reset.
    Write confirm(const std::string& id, const std::string& by) {
        const auto stored = store().get(docPath("appointments/" + id));
        return move(id, by, "confirmada",
                    {{"confirmedStart", stored->fields.at("requestedStart")},
                     {"remindersSent", Value{Map{{"h24", false}, {"h2", false}}}}});
    }

    // A commit with no write check, for setting up states the tested caller could not write.
    void seed(Write w) { store().commit({{std::move(w)}, {}}); }

    // Only the rules' verdict is returned. The stored document is passed even when absent, which
    // aMissingAppointmentIsReadableBySignedInUsersOnly relies on.
    bool get(const std::string& uid, const std::string& id) {
        const auto path = docPath("appointments/" + id);
        return rules.allowGet(AuthContext{uid}, path, store().get(path), store().engine());
    }
    // The rules judge a single equality filter on appointments. The query itself is never run.
    bool query(const std::string& uid, const std::string& field, const std::string& value) {
        Query q;
        q.collection = ResourcePath::parseCollection("appointments");
        q.filters.push_back({FieldPath({field}), FilterOp::equal, Value{value}});
        return rules.allowQuery(AuthContext{uid}, q, store().engine());
    }

    StoreFixture fixture;
    AccessRules rules;
};

// Returns every notification, in whatever order the store gives them.
std::vector<Document> notifications(DocumentStore& store) {
    Query q;
    q.collection = ResourcePath::parseCollection("notifications");
    return store.runQuery(q);
}

// Sorted so the order of the duty's writes does not matter. Duplicates stay, one per notification.
QStringList recipients(DocumentStore& store) {
    QStringList out;
    for (const Document& d : notifications(store))
        out << QString::fromStdString(d.fields.at("recipientUid").asString());
    out.sort();
    return out;
}

}  // namespace

// Every test builds its own Backend, so no store state passes between tests.
class CloudAppointmentsBackendTest : public QObject {
    Q_OBJECT

private slots:
    // Who may do what, for one stored request of "owner" at d1.
    void rulesByCaller_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("get");
        QTest::addColumn<bool>("query");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("update");
        // The mechanic may read and query but not write. "gone" is refused because of its inactive
        // membership, not its role.
        QTest::newRow("owner") << "owner" << true << true << true << true;
        QTest::newRow("other owner") << "stranger" << false << false << false << false;
        QTest::newRow("mechanic") << "mech" << true << true << false << false;
        QTest::newRow("front desk") << "desk" << true << true << true << true;
        QTest::newRow("revoked advisor") << "gone" << false << false << false << false;
        QTest::newRow("other dealership") << "other" << false << false << false << false;
        QTest::newRow("signed out") << "" << false << false << false << false;
    }
    void rulesByCaller() {
        QFETCH(QString, uid);
        QFETCH(bool, get);
        QFETCH(bool, query);
        QFETCH(bool, create);
        QFETCH(bool, update);
        Backend b;
        const std::string caller = uid.toStdString();
        // The request every row reads and moves: a1, by "owner", on v1 at the default slot.
        b.seed(b.create("a1", "owner", false));
        QCOMPARE(b.get(caller, "a1"), get);
        // Owners query their own list, staff their dealership's.
        const bool isStaff = caller == "mech" || caller == "desk" || caller == "gone" || caller == "other";
        // For example, "stranger" asks for owner's list by ownerUid and is refused.
        QCOMPARE(isStaff ? b.query(caller, "dealershipId", "d1") : b.query(caller, "ownerUid", "owner"), query);
        // Staff book; owners request; each for v1 of "owner".
        QCOMPARE(b.write(caller, b.create("new", caller, isStaff)).empty(), create);
        // Staff move the request into the workshop; owners cancel it.
        const Write change = isStaff ? b.move("a1", caller, "en_taller") : b.move("a1", caller, "cancelada");
        QCOMPARE(b.write(caller, change).empty(), update);
    }

    void aMissingAppointmentIsReadableBySignedInUsersOnly() {
        Backend b;
        // Reading an absent appointment only needs a signed-in uid; the signed-out caller is
        // refused.
        QVERIFY(b.get("stranger", "nothing"));
        QVERIFY(!b.get("", "nothing"));
        // A query for another owner's list is refused even with nothing stored.
        QVERIFY(!b.query("stranger", "ownerUid", "owner"));
    }

    // Writes the rules refuse although the caller may write the appointment.
    void refusedShapes_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("code");
        const char* names[] = {"request with a confirmed start",
                               "owner creating a confirmed one",
                               "booking for someone else",
                               "booking an ownerless vehicle for someone",
                               "reminders marked sent",
                               "created by another",
                               "staff changing the notes",
                               "history entry of another user",
                               "owner confirming",
                               "delete",
                               "out of entregada",
                               "owner cancelling from en_taller"};
        // Twelve rows, one per name, all expecting the same code. The index selects the case in
        // refusedShapes.
        for (int i = 0; i < 12; ++i) QTest::newRow(names[i]) << i << "permission-denied";
    }
    void refusedShapes() {
        QFETCH(int, shape);
        QFETCH(QString, code);
        Backend b;
        // req is a request in the default slot, and bk is a booking at 10:00 in a separate slot.
        b.seed(b.create("req", "owner", false));
        b.seed(b.create("bk", "desk", true, "2027-03-05T10:00"));
        // By default the owner writes a valid request x, and each case changes one thing about it.
        std::string uid = "owner";
        Write w = b.create("x", "owner", false);
        switch (shape) {
        case 0: w.fields["confirmedStart"] = w.fields["requestedStart"]; break;  // a request carries no confirmed start
        case 1:
            // The history is changed too, so the status is the only wrong part.
            w.fields["status"] = "confirmada";
            w.fields["statusHistory"] = history("confirmada", "owner", b.fixture.now);
            break;
        case 2:
            uid = "desk";
            w = b.create("x", "desk", true);
            w.fields["ownerUid"] = "someone";
            break;  // not the vehicle's owner
        case 3:
            uid = "desk";
            // v2 has no owner, so naming "owner" on the booking is refused. "k" keeps it out of
            // the default slot.
            w = b.create("x", "desk", true, "k", "v2");
            w.fields["ownerUid"] = "owner";
            break;
        case 4:
            w = b.create("x", "owner", false);
            w.fields["remindersSent"] = Value{Map{{"h24", true}, {"h2", false}}};
            break;
        case 5:
            w = b.create("x", "owner", false);
            w.fields["createdBy"] = "desk";
            break;
        case 6:
            uid = "desk";
            w = b.move("bk", "desk", "lista", {{"notes", "changed"}});
            break;  // only status fields
        case 7:
            uid = "desk";
            w = b.move("bk", "owner", "lista");
            break;                                                // the entry names the caller
        case 8: w = b.move("req", "owner", "confirmada"); break;  // owners only cancel
        case 9:
            uid = "desk";
            w = Write::remove(docPath("appointments/bk"));
            break;  // nobody deletes
        case 10:
            uid = "desk";
            // entregada is reached through seed(), bypassing the rules, before the desk tries to
            // leave it.
            b.seed(b.move("bk", "desk", "entregada"));
            w = b.move("bk", "desk", "lista");
            break;
        case 11:
            // en_taller is seeded, then the owner tries to cancel it.
            b.seed(b.move("bk", "desk", "en_taller"));
            w = b.move("bk", "owner", "cancelada");
            break;
        }
        QCOMPARE(QString::fromStdString(b.write(uid, w)), code);
    }

    // A slot holds capacityPerSlot places, counted inside each commit. A full slot refuses a new
    // place, and a new request it could never confirm, with the reason the app words.
    void capacity() {
        Backend b;
        const std::string full = "failed-precondition SLOT_FULL";
        // Merged into the dealership so its other fields stay. Trace: booking a takes place 1, and
        // requests r1 and r2 take none. Booking b, on v2 in the same key, takes place 2 and the
        // slot is full.
        b.seed(Write::merge(docPath("dealerships/d1"), {{"slotConfig", Value{Map{{"capacityPerSlot", 2}}}}}));
        QCOMPARE(b.write("desk", b.create("a", "desk", true)), std::string());
        QCOMPARE(b.write("owner", b.create("r1", "owner", false)), std::string());  // a request takes no place
        QCOMPARE(b.write("owner", b.create("r2", "owner", false)), std::string());
        QCOMPARE(b.write("desk", b.create("b", "desk", true, "2027-03-05T09:00", "v2")), std::string());
        // A third booking, confirming r1 and a new request r3 all fail with the reason.
        QCOMPARE(b.write("desk", b.create("c", "desk", true)), full);
        QCOMPARE(b.write("desk", b.confirm("r1", "desk")), full);
        QCOMPARE(b.write("owner", b.create("r3", "owner", false)), full);
        // Refused creates leave nothing stored.
        QVERIFY(!b.store().get(docPath("appointments/c")));
        QVERIFY(!b.store().get(docPath("appointments/r3")));
        // Every other change of an appointment in the full slot still passes: a move that keeps its
        // place, the owner's cancellation of a request, a request moved back, a cancellation.
        QCOMPARE(b.write("desk", b.move("a", "desk", "en_taller")), std::string());
        QCOMPARE(b.write("owner", b.move("r2", "owner", "cancelada")), std::string());
        // By the expectations below, a still holds a place after moving back. Once b's
        // cancellation frees one place, r3 fits, r1's confirmation fills the slot and r4 is
        // refused.
        QCOMPARE(b.write("desk", b.move("a", "desk", "solicitada")), std::string());
        QCOMPARE(b.write("desk", b.move("b", "desk", "cancelada")), std::string());
        // The freed place takes the request again, and a request for another slot always goes.
        QCOMPARE(b.write("owner", b.create("r3", "owner", false)), std::string());
        QCOMPARE(b.write("desk", b.confirm("r1", "desk")), std::string());
        QCOMPARE(b.write("owner", b.create("r4", "owner", false)), full);
        // A request for the 10:00 key is counted apart and passes.
        QCOMPARE(b.write("owner", b.create("r5", "owner", false, "2027-03-05T10:00")), std::string());
        // Another key and another dealership's slot are counted apart.
        QCOMPARE(b.write("desk", b.create("d", "desk", true, "2027-03-05T09:30")), std::string());
    }

    void capacityBounds_data() {
        QTest::addColumn<QVariant>("capacity");  // invalid: no slot rules stored
        QTest::addColumn<int>("places");
        // An invalid QVariant stores no slotConfig, and the default then gives 2 places.
        QTest::newRow("default") << QVariant() << 2;
        QTest::newRow("one") << QVariant(1) << 1;
        // 2.9 is stored as a double and yields 2 places.
        QTest::newRow("real truncated") << QVariant(2.9) << 2;
        QTest::newRow("zero: always full") << QVariant(0) << 0;
        QTest::newRow("negative: always full") << QVariant(-3) << 0;
    }
    void capacityBounds() {
        QFETCH(QVariant, capacity);
        QFETCH(int, places);
        Backend b;
        if (capacity.isValid()) {
            // A double stays a double and anything else is stored as int64, so the rules see the
            // numeric type each row means.
            const Value v = capacity.typeId() == QMetaType::Double ? Value{capacity.toDouble()}
                                                                   : Value{std::int64_t{capacity.toInt()}};
            b.seed(Write::merge(docPath("dealerships/d1"), {{"slotConfig", Value{Map{{"capacityPerSlot", v}}}}}));
        }
        int booked = 0;
        // Four bookings by the desk on v1, all in the default slot key. Only those that commit are
        // counted.
        for (int i = 0; i < 4; ++i) {
            if (b.write("desk", b.create("a" + std::to_string(i), "desk", true)).empty()) ++booked;
        }
        QCOMPARE(booked, places);
    }

    void alerts() {
        Backend b;
        // The owner's locale differs from the dealership's "en", so each recipient's language can
        // be told apart.
        b.seed(Write::set(docPath("users/owner"), {{"locale", "es"}}));
        Duties duties(b.store());
        // The duty fires on creates and updates of documents matching the appointment pattern, and
        // reads the store through its engine.
        duties.on("appointmentAlerts", server::kAppointmentPattern, {DutyEvent::create, DutyEvent::update},
                  [&](const DutyContext& context) { return server::appointmentAlerts(context, b.store().engine()); });
        // A request reaches the active front desk, not the mechanic or a revoked member.
        b.seed(b.create("r", "owner", false));
        // Runs the duty for the events of the commits so far.
        duties.runDue();
        // admin has active true and desk has no active field, and both receive. gone (inactive)
        // and mech do not.
        QCOMPARE(recipients(b.store()), (QStringList{"admin", "desk"}));
        const Document first = notifications(b.store())[0];
        // Staff get English, the language of dealership d1.
        QCOMPARE(first.fields.at("title").asString(),
                 std::string("New appointment request"));  // the dealership's language
        QCOMPARE(first.fields.at("data").asMap().at("route").asString(), std::string("/staff/appointments/r"));
        QCOMPARE(first.fields.at("category").asString(), std::string("appointment"));
        // Confirming alerts the owner, in their language, to their list.
        b.seed(b.confirm("r", "desk"));
        duties.runDue();
        QCOMPARE(recipients(b.store()), (QStringList{"admin", "desk", "owner"}));
        // The owner's cancellation goes to the front desk; a booking without owner alerts nobody.
        b.seed(b.move("r", "owner", "cancelada"));
        // A booking on v2 has a null ownerUid, so it adds no notification.
        b.seed(b.create("noOwner", "desk", true, "k", "v2"));
        duties.runDue();
        // The cancellation adds a second notification for admin and for desk, giving five in
        // total.
        QCOMPARE(recipients(b.store()), (QStringList{"admin", "admin", "desk", "desk", "owner"}));
        for (const Document& d : notifications(b.store())) {
            if (d.fields.at("recipientUid").asString() == "owner") {
                QCOMPARE(d.fields.at("title").asString(), std::string("Cita confirmada"));
                QCOMPARE(d.fields.at("data").asMap().at("route").asString(), std::string("/owner/appointments"));
            }
        }
    }

    // The reminder job on the store's clock: h24 once from start − 24 h, h2 once from start − 2 h.
    void reminders() {
        Backend b;
        b.seed(Write::set(docPath("users/owner"), {{"locale", "en"}}));
        // Each booking gets its own slot key "k"+id so capacity never refuses one. Its start is
        // hoursAhead from the fixture clock, and negative means past.
        const auto confirmedAt = [&](const std::string& id, std::int64_t hoursAhead,
                                     const std::string& vehicle = "v1") {
            Write w = b.create(id, "desk", true, "k" + id, vehicle);
            const Value start{Timestamp{b.fixture.now.micros + hoursAhead * kHour}};
            w.fields["requestedStart"] = start;
            w.fields["confirmedStart"] = start;
            b.seed(std::move(w));
        };
        confirmedAt("in30h", 30);
        confirmedAt("in20h", 20);
        confirmedAt("in1h", 1);
        confirmedAt("noOwner", 1, "v2");
        confirmedAt("past", -1);
        b.seed(b.create("request", "owner", false));
        // The job reads the fixture clock at the time of each call. Its returned writes are
        // committed without a rule check.
        const auto run = [&] {
            const JobContext context{"appointmentReminders", b.fixture.now, b.fixture.now, b.store().engine()};
            b.store().commit(server::appointmentReminders(context));
        };
        // For example, "24-" means only h24 is set and "242" means both are.
        const auto flags = [&](const std::string& id) {
            const std::optional<Document> stored = b.store().get(docPath("appointments/" + id));
            const Map& sent = stored->fields.at("remindersSent").asMap();
            return QString("%1%2").arg(sent.at("h24").asBool() ? "24" : "-").arg(sent.at("h2").asBool() ? "2" : "-");
        };
        run();
        QCOMPARE(flags("in30h"), "--");
        QCOMPARE(flags("in20h"), "24-");
        QCOMPARE(flags("in1h"), "242");     // both due: one reminder, both flags
        QCOMPARE(flags("noOwner"), "242");  // flags set although no alert is written
        QCOMPARE(flags("past"), "--");
        // One alert for in20h and one for in1h. noOwner has no recipient, and past and the request
        // get nothing.
        QCOMPARE(notifications(b.store()).size(), std::size_t{2});
        run();  // nothing twice
        QCOMPARE(notifications(b.store()).size(), std::size_t{2});

        b.seed(Write::merge(docPath("users/owner"), {{"notificationPrefs", Value{Map{{"appointment", false}}}}}));
        // in30h is now 23 h away, so h24 becomes due. in20h is 13 h away, so nothing changes for
        // it.
        b.fixture.now.micros += 7 * kHour;  // in30h enters its day; in20h its last two hours
        run();
        QCOMPARE(flags("in30h"), "24-");
        QCOMPARE(flags("in20h"), "24-");
        // in20h is now 1 h away, so h2 is due. in30h, 11 h away, is not yet due for h2.
        b.fixture.now.micros += 12 * kHour;
        run();
        QCOMPARE(flags("in20h"), "242");
        // Flags are still set while the owner's appointment preference is off, but no notification
        // is added.
        QCOMPARE(notifications(b.store()).size(), std::size_t{2});  // the owner turned them off
        bool sawTwoHours = false;
        // The two-hour text comes from in1h's single reminder in the first run.
        for (const Document& d : notifications(b.store())) {
            sawTwoHours |=
                d.fields.at("body").asString() == "Your appointment for Aveo ABC123 is in less than 2 hours.";
        }
        QVERIFY(sawTwoHours);
    }
};

// A test runner without a GUI application.
QTEST_GUILESS_MAIN(CloudAppointmentsBackendTest)
#include "cloud_appointments_backend_test.moc"
