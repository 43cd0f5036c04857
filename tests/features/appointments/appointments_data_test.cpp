/*
 * Tests the appointment data layer against an in-process cloud test server, using four users whose
 * provider containers each hold a staff or owner session. initTestCase seeds dealership d1 with
 * one place per slot, role memberships and two vehicles. Each test then calls
 * AppointmentController actions, waits on their tasks with waitTask, and checks either the stored
 * documents or the controller's error state. Seeding and reading go straight to the server's
 * document store on its IO thread. List providers are kept alive by listen handles while QTRY
 * macros poll until streamed values arrive.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/app_router_setup.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/appointments/presentation/screens/staff_appointment_screen_model.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/signed_in_clients.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

// One user of the app on their own clients, in a session the test chooses.
struct User : testing::SignedInClients {
    // Null until enter is called, and replaced by each later call, so controller(), the helpers
    // and the tests may only read it after enter.
    std::unique_ptr<ProviderContainer> container;

    // Only the clients are built here; no provider scope exists until enter picks a session.
    User(testing::CloudTestServer& service, const QString& folder, const QString& email)
        : SignedInClients(service, folder, email) {}

    // A provider scope on this user's clients with `session`.
    void enter(SessionState session) {
        // The uid the providers see comes from the session passed in, not from the clients'
        // sign-in, so a signed-out session can sit on signed-in clients.
        const std::optional<QString> signedIn = sessionUid(session);
        // The user document is pinned to loaded-but-absent data, which is why an owner's request
        // stores an empty ownerName.
        std::vector<ProviderOverride> overrides{
            firestoreProvider.overrideWithValue(store), sessionProvider.overrideWithValue(session),
            currentUidProvider.overrideWithValue(signedIn),
            currentUserDocProvider.overrideWithValue(AsyncValue<std::optional<QVariantMap>>::data(std::nullopt))};
        // Only staff sessions get a dealership id; owner and signed-out scopes leave that provider
        // as it is.
        if (const auto* staff = std::get_if<SessionStaff>(&session))
            overrides.push_back(currentDealershipIdProvider.overrideWithValue(staff->dealershipId));
        // A new container discards the previous scope together with any state or listeners it
        // held.
        container = std::make_unique<ProviderContainer>(overrides);
    }

    // The same provider read as a value gives the AsyncVoid that stateOf and sentenceOf inspect
    // after an action fails.
    AppointmentController& controller() { return container->notifier(appointmentControllerProvider); }
    std::shared_ptr<AppointmentRepository> repository() { return container->read(appointmentRepositoryProvider); }
};

// The kind and reason of the controller's error state, or "ok".
QString stateOf(User& user) {
    // Reads the state left by the controller's most recent action, so call it right after the
    // waitTask it should describe.
    const AsyncVoid state = user.container->read(appointmentControllerProvider);
    if (!state.hasError()) return QStringLiteral("ok");
    // Rethrowing is the only way to reach the stored exception's type; an AppException yields its
    // kind name, such as "ConflictException", and anything else yields "other".
    try {
        std::rethrow_exception(state.error());
    } catch (const AppException& e) {
        return AppException::kindName(e.kind());
    } catch (...) {
        return QStringLiteral("other");
    }
}

// The sentence the forms show for the controller's error state.
QString sentenceOf(User& user) {
    const AsyncVoid state = user.container->read(appointmentControllerProvider);
    // With English applied in initTestCase, a slot conflict maps to kSlotFullSentence.
    return state.hasError() ? errorMessageFor(state.error()) : QStringLiteral("no error");
}

// Compared exactly against errorMessageFor's English output, so any change to that wording must be
// made here too.
const QString kSlotFullSentence = QStringLiteral("That time slot is no longer available. Pick another one.");

template <typename T>
std::optional<T> current(User& user, const ProviderOf<AsyncValue<T>>& provider) {
    const AsyncValue<T> value = user.container->read(provider);
    // Loading, errored and empty values all give nullopt, so QTRY loops keep polling until real
    // data is present.
    if (!value.hasValue() || value.isLoading()) return std::nullopt;
    return *value.valueOrNull();
}

// Timestamps hold microseconds, so each epoch millisecond is multiplied by 1000; 1 ms becomes
// 1000. The local wall time is converted through QDateTime, so local midnight keeps its offset.
store::Value at(const QDateTime& local) { return store::Value{store::Timestamp{local.toMSecsSinceEpoch() * 1000}}; }

}  // namespace

// Test slots run in declaration order on one shared server and one seeded dealership, so each test
// books on its own day to keep its slots free of other tests' appointments.
class AppointmentsDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Held by pointer so initTestCase can build it and cleanupTestCase can destroy it after the
    // users.
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<User> desk_, desk2_, owner_, mechanic_;
    // Never reset, so seeded ids are unique for the whole run: s1, s2, and so on.
    int seeded_ = 0;

    void commit(std::vector<store::Write> writes) {
        // The writes go to the server's documents as the server itself, not through any user's
        // client.
        service_->server().onIoThread([&] { service_->server().documents().commitAsServer({std::move(writes), {}}); });
    }

    // Returns nullopt when no document exists at the path; callers dereference the result, so they
    // expect it to be there.
    std::optional<store::Document> stored(const QString& id) {
        return service_->server().onIoThread([&] {
            return service_->server().documents().store().get(
                store::ResourcePath::parseDocument("appointments/" + id.toStdString()));
        });
    }

    // Builds a Vehicle the way a screen would pass one to the controller. Without an owner, both
    // owner fields are left out, which matches v2 as seeded on the server.
    Vehicle vehicle(const QString& id, const std::optional<QString>& owner) {
        // The booking's vehicleLabel is expected as "Chevrolet Aveo ABC123", built from brand,
        // model and plate.
        QVariantMap data{{"dealershipId", "d1"}, {"plate", "ABC123"}, {"brand", "Chevrolet"}, {"model", "Aveo"}};
        if (owner) {
            data.insert("ownerUid", *owner);
            data.insert("ownerName", "Ana");
        }
        return Vehicle::fromDoc(id, data);
    }

    // An appointment written by the service, as another client would have left it.
    QString seedAppointment(const std::string& status, const std::string& ownerUid, const QDateTime& requested,
                            std::optional<QDateTime> confirmed = std::nullopt) {
        // Pre-incrementing makes the first seeded id "s1".
        const std::string id = "s" + std::to_string(++seeded_);
        // Every seed shares vehicle v1 and slotKey "k", and gets a null confirmedStart unless a
        // confirmed time is given.
        commit({store::Write::set(store::ResourcePath::parseDocument("appointments/" + id),
                                  {{"dealershipId", "d1"},
                                   {"vehicleId", "v1"},
                                   {"ownerUid", store::Value{ownerUid}},
                                   {"status", store::Value{status}},
                                   {"requestedStart", at(requested)},
                                   {"confirmedStart", confirmed ? at(*confirmed) : store::Value{nullptr}},
                                   {"slotKey", "k"},
                                   {"remindersSent", store::Value{store::Map{{"h24", false}, {"h2", false}}}}})});
        return QString::fromStdString(id);
    }

private slots:
    void initTestCase() {
        // English is applied before any sentence is produced, so sentenceOf output matches
        // kSlotFullSentence.
        LocalizationScope::instance().apply(QStringLiteral("en"));
        // Server log lines are discarded for the whole run; cleanupTestCase clears the sink again.
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        const QString folder = folders_.applicationFolder();
        desk_ = std::make_unique<User>(*service_, folder + "/desk", "desk@example.com");
        desk2_ = std::make_unique<User>(*service_, folder + "/desk2", "desk2@example.com");
        owner_ = std::make_unique<User>(*service_, folder + "/owner", "owner@example.com");
        mechanic_ = std::make_unique<User>(*service_, folder + "/mech", "mech@example.com");
        // Each membership document lives at dealerships/d1/members/<uid> with a role and an active
        // flag.
        const auto member = [](const QString& uid, const char* role) {
            return store::Write::set(store::ResourcePath::parseDocument("dealerships/d1/members/" + uid.toStdString()),
                                     {{"role", role}, {"active", true}});
        };
        // capacityPerSlot 1 gives each slot a single place, which the race and full-slot tests
        // rely on. v1 belongs to owner_ and v2 has no owner.
        commit({store::Write::set(
                    store::ResourcePath::parseDocument("dealerships/d1"),
                    {{"name", "Taller Sur"}, {"slotConfig", store::Value{store::Map{{"capacityPerSlot", 1}}}}}),
                member(desk_->uid, "recepcion"), member(desk2_->uid, "admin"), member(mechanic_->uid, "mecanico"),
                store::Write::set(store::ResourcePath::parseDocument("vehicles/v1"),
                                  {{"dealershipId", "d1"}, {"ownerUid", store::Value{owner_->uid.toStdString()}}}),
                store::Write::set(store::ResourcePath::parseDocument("vehicles/v2"), {{"dealershipId", "d1"}})});
        // Roles are front desk for desk_, admin for desk2_ and mechanic for mechanic_, while
        // owner_ gets an owner session.
        desk_->enter(SessionStaff{desk_->uid, "d1", StaffRole::recepcion});
        desk2_->enter(SessionStaff{desk2_->uid, "d1", StaffRole::admin});
        owner_->enter(SessionOwner{owner_->uid});
        mechanic_->enter(SessionStaff{mechanic_->uid, "d1", StaffRole::mecanico});
    }

    // The users' clients are released before the server they talk to, and the log sink is cleared
    // last.
    void cleanupTestCase() {
        desk_.reset();
        desk2_.reset();
        owner_.reset();
        mechanic_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    // The booking of a vehicle without owner, and the owner's request, as stored.
    void writesStoreTheirDocuments() {
        const QDateTime start(QDate(2027, 3, 5), QTime(9, 30));
        // A staff booking for an unowned vehicle, with notes that are only spaces.
        const auto booked =
            waitTask(desk_->controller().create("   ", "2027-03-05T09:30", start, vehicle("v2", std::nullopt)));
        QVERIFY(booked);
        const store::Document booking = *stored(*booked);
        const auto field = [](const store::Document& d, const char* key) { return d.fields.at(key); };
        QVERIFY(field(booking, "ownerUid").isNull());
        QVERIFY(field(booking, "ownerName").isNull());
        QVERIFY(field(booking, "notes").isNull());  // blank notes are stored as null
        QCOMPARE(field(booking, "vehicleLabel").asString(), std::string("Chevrolet Aveo ABC123"));
        // A staff booking is stored already confirmed, with confirmedStart equal to
        // requestedStart.
        QCOMPARE(field(booking, "status").asString(), std::string("confirmada"));
        QCOMPARE(field(booking, "confirmedStart").asTimestamp(), field(booking, "requestedStart").asTimestamp());
        // 09:30 local time, in epoch milliseconds times 1000, must equal the stored microseconds.
        QCOMPARE(field(booking, "requestedStart").asTimestamp().micros, start.toMSecsSinceEpoch() * 1000);
        QCOMPARE(field(booking, "createdBy").asString(), desk_->uid.toStdString());
        // Creation leaves exactly one history entry; the confirmation below adds a second.
        QCOMPARE(field(booking, "statusHistory").asArray().size(), std::size_t{1});
        QCOMPARE(field(booking, "remindersSent").asMap().at("h2").asBool(), false);

        // The owner's notes have spaces on both sides, and the check below expects them trimmed.
        const auto requested = waitTask(owner_->controller().request(" Cambio de aceite ", "2027-03-05T10:00",
                                                                     start.addSecs(1800), vehicle("v1", owner_->uid)));
        QVERIFY(requested);
        const store::Document request = *stored(*requested);
        // The key must exist with a null value, not merely be absent.
        QVERIFY(request.fields.contains("confirmedStart") && field(request, "confirmedStart").isNull());
        QCOMPARE(field(request, "ownerName").asString(), std::string());  // no display name in the user document
        QCOMPARE(field(request, "notes").asString(), std::string("Cambio de aceite"));
        QCOMPARE(field(request, "status").asString(), std::string("solicitada"));

        // Confirming without a slot key writes "" and the requested start as confirmed.
        QVERIFY(waitTask(desk_->controller().confirm(*requested, "", start.addSecs(1800))));
        // Re-reads the same request document after the desk confirmed it.
        const store::Document confirmed = *stored(*requested);
        QCOMPARE(field(confirmed, "slotKey").asString(), std::string());
        QCOMPARE(field(confirmed, "confirmedStart").asTimestamp(), field(confirmed, "requestedStart").asTimestamp());
        QCOMPARE(field(confirmed, "statusHistory").asArray().size(), std::size_t{2});
    }

    // Staff actions need a staff session and every action a signed-in user; nothing is written.
    void refusedBeforeAnyWrite() {
        const QDateTime start(QDate(2027, 3, 6), QTime(9, 0));
        // An owner session asking for a staff booking is refused, leaving a
        // PermissionDeniedException state.
        QVERIFY(!waitTask(owner_->controller().create("", "2027-03-06T09:00", start, vehicle("v1", owner_->uid))));
        QCOMPARE(stateOf(*owner_), "PermissionDeniedException");
        // The id "any" names no document; the refusal comes from the session alone.
        QVERIFY(!waitTask(owner_->controller().confirm("any", "", start)));
        QVERIFY(!waitTask(owner_->controller().changeStatus("any", AppointmentStatus::lista)));
        // This user has its own folder and is signed in on its clients, but enters a signed-out
        // session.
        User signedOut(*service_, folders_.applicationFolder() + "/out", "out@example.com");
        signedOut.enter(SessionSignedOut{});
        QVERIFY(!waitTask(signedOut.controller().request("", "k", start, vehicle("v1", owner_->uid))));
        QCOMPARE(stateOf(signedOut), "PermissionDeniedException");
        QVERIFY(!waitTask(signedOut.controller().cancelAsOwner("any")));
        // The service refuses what the rules do not allow: a mechanic is staff, not front desk.
        QVERIFY(!waitTask(mechanic_->controller().create("", "2027-03-06T09:00", start, vehicle("v2", std::nullopt))));
        QCOMPARE(stateOf(*mechanic_), "PermissionDeniedException");
    }

    // Two front desks race for the last place of a slot: exactly one wins; the other is told to
    // pick another slot, since trying again can never succeed.
    void racingForTheLastPlace() {
        const QDateTime start(QDate(2027, 3, 8), QTime(11, 0));
        // Both tasks start before either is awaited, so the two writes for the same slot are in
        // flight together.
        auto first = desk_->controller().create("", "2027-03-08T11:00", start, vehicle("v2", std::nullopt));
        auto second = desk2_->controller().create("", "2027-03-08T11:00", start, vehicle("v2", std::nullopt));
        const auto a = waitTask(std::move(first));
        const auto b = waitTask(std::move(second));
        // Exactly one of the two bookings may have produced an id.
        QCOMPARE(int(a.has_value()) + int(b.has_value()), 1);
        // The loser is whichever desk got no id, and its state must be a conflict.
        QCOMPARE(stateOf(a ? *desk2_ : *desk_), "ConflictException");
        QCOMPARE(sentenceOf(a ? *desk2_ : *desk_), kSlotFullSentence);
    }

    // A slot whose one place is taken refuses the owner's request, the staff booking and the
    // confirmation of an earlier request; each form shows the controller's error as this sentence.
    void aFullSlotAsksForAnotherOne() {
        const QDate day(2027, 3, 10);
        const QDateTime nine(day, QTime(9, 0)), ten(day, QTime(10, 0));
        // The owner's request at ten is made before the slot fills.
        const auto earlier =
            waitTask(owner_->controller().request("", "2027-03-10T10:00", ten, vehicle("v1", owner_->uid)));
        QVERIFY(earlier);
        QVERIFY(waitTask(desk_->controller().create("", "2027-03-10T09:00", nine, vehicle("v2", std::nullopt))));
        // The desk's booking at ten succeeds even though the request is waiting there, so a
        // pending request does not take the slot's place.
        QVERIFY(waitTask(desk_->controller().create("", "2027-03-10T10:00", ten, vehicle("v2", std::nullopt))));

        // Nine is now full, so the owner's request there is refused.
        QVERIFY(!waitTask(owner_->controller().request("", "2027-03-10T09:00", nine, vehicle("v1", owner_->uid))));
        QCOMPARE(sentenceOf(*owner_), kSlotFullSentence);
        QVERIFY(!waitTask(desk2_->controller().create("", "2027-03-10T09:00", nine, vehicle("v2", std::nullopt))));
        QCOMPARE(sentenceOf(*desk2_), kSlotFullSentence);
        // Confirming the earlier request would take ten's only place, which the booking above
        // already holds.
        QVERIFY(!waitTask(desk2_->controller().confirm(*earlier, "2027-03-10T10:00", ten)));
        QCOMPARE(sentenceOf(*desk2_), kSlotFullSentence);
        // The failed confirmation leaves the request still waiting.
        QCOMPARE(QString::fromStdString(stored(*earlier)->fields.at("status").asString()), "solicitada");
        // The owner may still cancel the waiting request in the full slot.
        QVERIFY(waitTask(owner_->controller().cancelAsOwner(*earlier)));
    }

    // The status sheet's move of a request into the workshop gives it a confirmed start, so it
    // leaves the banner only to show on its day.
    void aRequestMovedIntoTheShopShowsOnItsDay() {
        const QDate day(2027, 3, 9);
        const QDateTime start(day, QTime(8, 0));
        // An owner request has no confirmed start, so it shows in the pending list but not on its
        // day.
        const auto id =
            waitTask(owner_->controller().request("", "2027-03-09T08:00", start, vehicle("v1", owner_->uid)));
        QVERIFY(id);
        // Selects the request's day before listening, so the day list queries 2027-03-09.
        desk_->container->notifier(selectedDayProvider).select(day);
        // The handles keep both providers subscribed while the checks below poll them.
        auto keepDay = desk_->container->listen(dayAppointmentsProvider, [](const auto&, const auto&) {});
        auto keepPending = desk_->container->listen(pendingRequestsProvider, [](const auto&, const auto&) {});
        const auto has = [&](const ProviderOf<AsyncValue<QList<Appointment>>>& p) {
            const auto list = current(*desk_, p);
            return list && std::any_of(list->begin(), list->end(), [&](const Appointment& a) { return a.id == *id; });
        };
        QTRY_VERIFY(has(pendingRequestsProvider));
        QVERIFY(!has(dayAppointmentsProvider));
        // The start passed with the move into the workshop becomes the confirmed start.
        QVERIFY(waitTask(desk_->controller().changeStatus(*id, AppointmentStatus::enTaller, start)));
        // The QTRY checks wait for both streams to reflect the status change.
        QTRY_VERIFY(has(dayAppointmentsProvider));
        QTRY_VERIFY(!has(pendingRequestsProvider));
    }

    // "Open service order" reads the vehicle from the service: one deleted there while this
    // machine's cache still holds it opens the form without a vehicle.
    void openingAnOrderReadsTheVehicleFromTheService() {
        const QString folder = folders_.applicationFolder() + "/cached";
        const QDateTime start(QDate(2027, 3, 12), QTime(9, 0));
        // v9 exists on the server before any client reads it, and a9 points at it.
        commit(
            {store::Write::set(store::ResourcePath::parseDocument("vehicles/v9"),
                               {{"dealershipId", "d1"}, {"plate", "GONE99"}, {"brand", "Nissan"}, {"model", "Tsuru"}}),
             store::Write::set(store::ResourcePath::parseDocument("appointments/a9"), {{"dealershipId", "d1"},
                                                                                       {"vehicleId", "v9"},
                                                                                       {"status", "confirmada"},
                                                                                       {"requestedStart", at(start)},
                                                                                       {"confirmedStart", at(start)},
                                                                                       {"slotKey", "k9"}})});
        QString uid;
        {
            // An earlier run showed the vehicle, so its cache keeps it.
            testing::SignedInClients earlier(*service_, folder, "cached@example.com");
            // Uses the same settings as the second run below, with 40 << 20 being 41,943,040.
            earlier.store->setSettings({true, 40 << 20});
            uid = earlier.uid;
            // Makes this new uid front desk in d1, so the second run's staff session matches its
            // role.
            commit({store::Write::set(store::ResourcePath::parseDocument("dealerships/d1/members/" + uid.toStdString()),
                                      {{"role", "recepcion"}, {"active", true}})});
            bool heard = false;
            QObject context;
            // A snapshot counts only if the document exists and came from the server rather than
            // the cache, which shows this client has received v9.
            earlier.store->doc("vehicles/v9").onSnapshot(&context, [&](const cloud::DocumentSnapshot& s) {
                heard = heard || (s.exists && !s.metadata.fromCache);
            });
            QTRY_VERIFY_WITH_TIMEOUT(heard, 10000);
        }
        // v9 is deleted only after the first clients are gone, so nothing clears it from their
        // cache.
        commit({store::Write::remove(store::ResourcePath::parseDocument("vehicles/v9"))});

        // This run starts on that cache.
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folder);
        auto store = std::make_shared<cloud::StoreClient>(core, auth);
        store->setSettings({true, 40 << 20});
        // Waits until the auth client has restored the user from that folder.
        QTRY_VERIFY_WITH_TIMEOUT(auth->isRestored() && auth->currentUser(), 10000);
        const SessionState session = SessionStaff{uid, "d1", StaffRole::recepcion};
        // The router starts at /staff, so the order form's path can be compared after openOrder.
        auto router = std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff");
        ProviderContainer scope({firestoreProvider.overrideWithValue(store), sessionProvider.overrideWithValue(session),
                                 currentUidProvider.overrideWithValue(std::optional(uid)),
                                 currentDealershipIdProvider.overrideWithValue(QStringLiteral("d1")),
                                 appRouterProvider.overrideWithValue(router)});
        SnackBarHost host;
        auto* page = new StaffAppointmentScreenModel(&host);
        page->attach(scope);
        // The page can only open an order once the appointment has loaded, so exists() is awaited
        // first.
        page->setAppointmentId("a9");
        QTRY_VERIFY_WITH_TIMEOUT(page->exists(), 10000);
        page->openOrder();
        QTRY_COMPARE_WITH_TIMEOUT(router->path(), QStringLiteral("/staff/orders/new"), 10000);
        const std::vector<RouterPage>& pages = router->branchPages(router->currentBranch());
        QVERIFY(!pages.empty());
        // The order page carries no vehicle input, because the service read found v9 deleted.
        QVERIFY(!pages.back().inputs.contains("vehicle"));
    }

    // The day is local midnight to the next local midnight; the lists keep their limits and orders.
    void queries() {
        const QDate day(2027, 4, 5);
        // One appointment starts at the day's local midnight and one at the next day's midnight;
        // only the first may fall in the day.
        seedAppointment("confirmada", "x", QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)));
        seedAppointment("confirmada", "x", QDateTime(day.addDays(1), QTime(0, 0)),
                        QDateTime(day.addDays(1), QTime(0, 0)));
        // Selecting 17:45 stores just the date.
        desk_->container->notifier(selectedDayProvider).select(QDateTime(day, QTime(17, 45)));
        QCOMPARE(desk_->container->read(selectedDayProvider), day);
        auto keepDay = desk_->container->listen(dayAppointmentsProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(current(*desk_, dayAppointmentsProvider).has_value());
        const QList<Appointment> list = *current(*desk_, dayAppointmentsProvider);
        QCOMPARE(list.size(), qsizetype{1});
        // The one appointment found is the one at the start of the day, so the day's upper bound
        // is exclusive.
        QCOMPARE(list[0].confirmedStart->date(), day);

        User many(*service_, folders_.applicationFolder() + "/many", "many@example.com");
        many.enter(SessionOwner{many.uid});
        const QDateTime base(QDate(2027, 6, 1), QTime(9, 0));
        // Seeds 60 hourly requests owned by many, starting at 09:00 on 1 June.
        for (int i = 0; i < 60; ++i) seedAppointment("solicitada", many.uid.toStdString(), base.addSecs(i * 3600));
        auto keep = many.container->listen(myAppointmentsProvider, [](const auto&, const auto&) {});
        // The owner's list stops at 50.
        QTRY_COMPARE(current(many, myAppointmentsProvider).value_or(QList<Appointment>()).size(), qsizetype{50});
        const QList<Appointment> mine = *current(many, myAppointmentsProvider);
        QCOMPARE(mine.first().requestedStart, base.addSecs(59 * 3600));  // the latest first
        // Newest first, so the list runs from i = 59 down to i = 59 - 49 = 10.
        QCOMPARE(mine.last().requestedStart, base.addSecs(10 * 3600));

        auto keepPending = desk_->container->listen(pendingRequestsProvider, [](const auto&, const auto&) {});
        // The desk's pending list is also capped at 50 entries.
        QTRY_COMPARE(current(*desk_, pendingRequestsProvider).value_or(QList<Appointment>()).size(), qsizetype{50});
        const QList<Appointment> pending = *current(*desk_, pendingRequestsProvider);
        // Pending requests come in ascending order of requested start.
        for (int i = 1; i < pending.size(); ++i) QVERIFY(pending[i - 1].requestedStart <= pending[i].requestedStart);
    }

    // An id that names no document, or cannot, reads as an appointment that no longer exists.
    void missingAndImpossibleIds() {
        // Ids covering a missing document, a path with a separator, a dot-dot name and an empty
        // string.
        for (const QString& id : {QStringLiteral("nothing"), QStringLiteral("a/b"), QStringLiteral(".."), QString()}) {
            // The handle lasts one loop pass, so each id is listened to on its own.
            auto keep = owner_->container->listen(appointmentProvider(id), [](const auto&, const auto&) {});
            QTRY_VERIFY(current(*owner_, appointmentProvider(id)).has_value());
            // The provider must settle to a loaded value that holds no appointment, rather than
            // stay loading or fail.
            QVERIFY(!current(*owner_, appointmentProvider(id))->has_value());
        }
    }
};

// Runs the slots without a GUI application, and the moc include supplies the Q_OBJECT code for a
// class declared in this .cpp file.
QTEST_GUILESS_MAIN(AppointmentsDataTest)
#include "appointments_data_test.moc"
