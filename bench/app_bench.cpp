// The app's own repositories against a service with the app's backend on loopback:
//   items       saveItem on an order that already holds 100 items (the item and the estimate in one
//               transaction that reads the order and sums the items), p50 and p99 of 30 edits;
//   revocation  from setMemberActive completing to the removed member's session leaving staff, p50
//               and p99 over 30 removals;
//   appointments  capacity-checked bookings among 100,000 appointments of one dealership (the
//               commit's time, p50 and p99 of 100 after one untimed booking), then a second client's booking until a
//               300-appointment agenda shows it (p50 and p99 of 50).
// Optional arguments: a part (items, revocation or appointments), then a scratch folder.
#include "bench_stats.h"
#include "bench_event_loop.h"
#include "backend/velmorant_backend.h"
#include "cloud_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/provider_container.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/dealership/data/invite_service.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/data/service_order_repository.h"
#include "features/vehicles/domain/vehicle.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/sqlite_engine.h>
#include <velmorant/store/duties.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmorant;
using testing::waitTask;

using namespace velmorant::bench;

namespace {

// One person's app without pages: its clients and provider scope, with the session followed.
struct Client {
    // The core is initialized first. Then the folder is wiped so no earlier sign-in can be
    // restored, and a new account is created whose id becomes uid.
    Client(server::CloudServer& service, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), QUrl(QString::fromStdString(service.baseUrl()))});
        QDir(folder).removeRecursively();
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        // Repositories read from this container get these instances in place of the providers'
        // defaults, so they talk to this client's store.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store)});
        // Held in session so the session provider stays listened to for the client's lifetime; the
        // empty callback ignores each change.
        session = container->listen(sessionProvider, [](const auto&, const auto&) {});
        // Sign-up waits until the auth client has finished trying the stored sign-in. Five seconds
        // without that ends the program.
        if (!runUntil([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        uid = waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
    // True only while the session state holds the SessionStaff alternative.
    bool isStaff() const { return std::holds_alternative<SessionStaff>(container->read(sessionProvider)); }

    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::unique_ptr<ProviderContainer> container;
    Subscription session;
    QString uid;
};

struct Service {
    explicit Service(const QString& folder) {
        // Discards the service's log lines so the output carries only the results.
        server::setLogSink([](const std::string&) {});
        config.dataFolder = (folder + "/service").toStdString();
        // A minimal password cost keeps each sign-up cheap; the revocation part makes 31 of them.
        config.passwordCost = server::PasswordCost::minimal();
        open();
    }
    ~Service() { cloud->stop(); }

    // Stops the service, hands its store file to `seed` (with the declared indexes kept as
    // documents are written, and no duty run over them), then starts it again on the same port.
    void seedStopped(const std::function<void(store::DocumentStore&)>& seed) {
        // Read while the service still runs, so the raw store can keep the same indexes up to date
        // as seeding writes.
        const std::vector<store::IndexDefinition> indexes = cloud->indexDefinitions();
        // The port is pinned so the restarted service answers at the URL the clients already use.
        config.port = cloud->port();
        cloud->stop();
        // The server object is destroyed before the store file is opened by a second
        // DocumentStore.
        cloud.reset();
        {
            // This scope closes the seeded store before open() starts the service on the same
            // file.
            store::DocumentStore stored(
                std::make_unique<store::SqliteEngine>((config.dataFolder / "velmorant-store.sqlite3").string()));
            stored.engine().useIndexes(indexes);
            seed(stored);
        }
        open();
    }

    server::ServerConfig config;
    std::unique_ptr<server::CloudServer> cloud;

private:
    void open() {
        // Each start builds a new server object and installs the backend on it again.
        cloud = std::make_unique<server::CloudServer>(config);
        server::installVelmorantBackend(*cloud);
        cloud->start();
    }
};

// An administrator with a new dealership, signed in as staff.
QString openDealership(Client& admin) {
    // The id comes back when the create call ends, but the session turns staff on its own
    // schedule, so it is polled for up to 15 s.
    const QString id = waitTask(admin.container->read(dealershipRepositoryProvider)
                                    ->createDealership("MXN", "", "es", "Taller Banco", "", "America/Mexico_City"));
    if (!runUntil([&] { return admin.isStaff(); }, 15000)) qFatal("the administrator never became staff");
    return id;
}

void items(const QString& folder) {
    Service service(folder);
    Client admin(*service.cloud, folder + "/admin", "admin@example.com");
    const QString dealershipId = openDealership(admin);
    // Written as the server on its I/O thread, the vehicle document exists without going through
    // any client.
    service.cloud->onIoThread([&] {
        return service.cloud->documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                                {{"dealershipId", dealershipId.toStdString()},
                                 {"plate", "ABC123"},
                                 {"brand", "Nissan"},
                                 {"model", "Versa"},
                                 {"currentKm", 40'000}})},
             {}});
    });
    // Uses the same fields as the stored document, so the order is made for the vehicle the
    // service holds.
    const Vehicle vehicle = Vehicle::fromDoc("v1", QVariantMap{{"dealershipId", dealershipId},
                                                               {"plate", "ABC123"},
                                                               {"brand", "Nissan"},
                                                               {"model", "Versa"},
                                                               {"currentKm", 40'000}});
    const auto orders = admin.container->read(serviceOrderRepositoryProvider);
    const QString orderId =
        waitTask(orders->createOrder(admin.uid, "Servicio", "MXN", 40'000, std::nullopt, std::nullopt, vehicle));
    // A nullopt id makes each call add a new item, so the order ends up with 100 items, Pieza 0 to
    // Pieza 99.
    for (int i = 0; i < 100; ++i)
        waitTask(orders->saveItem(QStringLiteral("Pieza %1").arg(i), std::nullopt, OrderItemKind::part, orderId,
                                  Number(1), Number(100 + i)));
    // Reads the items subcollection serviceOrders/<orderId>/items directly from the service to
    // learn the item ids.
    const std::vector<store::Document> stored = service.cloud->onIoThread([&] {
        store::Query query;
        query.collection = store::ResourcePath::parse("serviceOrders").child(orderId.toStdString()).child("items");
        return service.cloud->documents().store().runQuery(query);
    });
    std::vector<double> samples;
    for (int i = 0; i < 30; ++i) {
        // The first 30 stored items are each edited once; at() throws if fewer than 30 came back.
        const QString itemId = QString::fromStdString(stored.at(std::size_t(i)).path.lastSegment());
        QElapsedTimer timer;
        timer.start();
        waitTask(orders->saveItem(QStringLiteral("Pieza editada %1").arg(i), itemId, OrderItemKind::part, orderId,
                                  Number(2), Number(150)));
        // Nanoseconds to milliseconds, covering only the awaited edit.
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Prints the stored item count so the run shows how large the order was.
    std::printf("saveItem on an order of %zu items: p50 %.1f ms, p99 %.1f ms (30 edits)\n", stored.size(),
                percentile(samples, 0.5), percentile(samples, 0.99));
}

void revocation(const QString& folder) {
    Service service(folder);
    Client admin(*service.cloud, folder + "/admin", "admin@example.com");
    const QString dealershipId = openDealership(admin);
    const auto invites = admin.container->read(inviteServiceProvider);
    const auto workshop = admin.container->read(workshopRepositoryProvider);
    // One clock serves the whole run, so the listener's timestamp and the completion time can be
    // compared directly.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> samples;
    for (int round = 0; round < 30; ++round) {
        // Each round invites a new mecanico, who redeems the invite from a fresh client with its
        // own folder and email.
        const QString code = waitTask(invites->createInvite(StaffRole::mecanico));
        Client member(*service.cloud, folder + QStringLiteral("/member%1").arg(round),
                      QStringLiteral("m%1@example.com").arg(round));
        waitTask(member.container->read(dealershipRepositoryProvider)->redeemInvite(code));
        if (!runUntil([&] { return member.isStaff(); }, 15000)) qFatal("the member never became staff");

        // -1 means the member has not left staff yet; the listener records only the first change
        // away from staff.
        qint64 leftAt = -1;
        // Registered after the member is staff and before the removal, so the change it sees is
        // the one the removal causes.
        Subscription watching = member.container->listen(sessionProvider, [&](const auto&, const SessionState& next) {
            if (leftAt < 0 && !std::holds_alternative<SessionStaff>(next)) leftAt = clock.nsecsElapsed();
        });
        // The call is awaited in full before completed is taken.
        waitTask(workshop->setMemberActive(dealershipId, member.uid));
        const qint64 completed = clock.nsecsElapsed();
        if (!runUntil([&] { return leftAt >= 0; }, 15000)) qFatal("the removed member stayed staff");
        // Clamped at 0. The member's session may leave staff before the administrator's call
        // returns, which would otherwise give a negative gap.
        samples.push_back(double(std::max<qint64>(0, leftAt - completed)) / 1e6);
    }
    std::printf(
        "revocation: setMemberActive done to the member's session leaving staff: p50 %.0f ms, p99 %.0f ms (30 "
        "removals)\n",
        percentile(samples, 0.5), percentile(samples, 0.99));
}

// Milliseconds times 1000 passes microseconds to store::Timestamp.
store::Value timestampOf(const QDateTime& at) { return store::Timestamp{at.toMSecsSinceEpoch() * 1000}; }

// A confirmed appointment as the service stores it, its reminders already sent.
store::Write seededAppointment(const QString& dealershipId, const QDateTime& start, int number) {
    // Minute precision, in the same format the benchmark passes to createAppointment, so a start
    // at 09:04 gives a key ending T09:04.
    const QString key = start.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    // The seed<number> ids keep the seeded documents apart from those the app creates.
    return store::Write::set(store::ResourcePath::parse("appointments/seed" + std::to_string(number)),
                             {{"dealershipId", dealershipId.toStdString()},
                              {"vehicleId", "v1"},
                              {"vehicleLabel", "Nissan Versa ABC123"},
                              {"status", "confirmada"},
                              {"requestedStart", timestampOf(start)},
                              {"confirmedStart", timestampOf(start)},
                              {"slotKey", key.toStdString()},
                              {"notes", store::Value()},
                              {"remindersSent", store::Map{{"h24", true}, {"h2", true}}},
                              {"createdBy", "seed"},
                              {"statusHistory", store::Array{}},
                              {"createdAt", timestampOf(start)},
                              {"updatedAt", timestampOf(start)}});
}

void waitForDuties(server::CloudServer& cloud) {
    // dutiesIdle is not announced by any event, so it is polled every 5 ms for up to ten minutes.
    // The result is ignored, so a timeout just lets the run continue.
    runUntil([&] { return cloud.dutiesIdle(); }, 600'000, /*pollMs=*/5);
}

void appointments(const QString& folder) {
    Service service(folder);
    Client desk(*service.cloud, folder + "/desk", "desk@example.com");
    const QString dealershipId = openDealership(desk);
    const Vehicle vehicle = Vehicle::fromDoc("v1", QVariantMap{{"dealershipId", dealershipId},
                                                               {"plate", "ABC123"},
                                                               {"brand", "Nissan"},
                                                               {"model", "Versa"},
                                                               {"currentKm", 40'000}});
    service.cloud->onIoThread([&] {
        return service.cloud->documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                                {{"dealershipId", dealershipId.toStdString()},
                                 {"plate", "ABC123"},
                                 {"brand", "Nissan"},
                                 {"model", "Versa"},
                                 {"currentKm", 40'000}})},
             {}});
    });

    // Today: 300 appointments, one every 4 minutes. Then 250 a day, one every 5 minutes, on the
    // next 399 days: 100,000 in all, one of each slot's two places taken.
    const QDate today = QDate::currentDate();
    // The loading time covers seeding, the restart and the duties that follow.
    QElapsedTimer loading;
    loading.start();
    int number = 0;
    // Straight into the stopped service's store: as the service's own commits, less the duties,
    // which have nothing to do for appointments already confirmed and reminded.
    service.seedStopped([&](store::DocumentStore& stored) {
        // Writes go out in batches of store::maxWritesPerCommit; whatever is left is committed
        // after the loops.
        std::vector<store::Write> writes;
        const auto add = [&](const QDateTime& start) {
            writes.push_back(seededAppointment(dealershipId, start, number++));
            // Checking == is enough because the size is tested after every single push.
            if (writes.size() == store::maxWritesPerCommit) {
                stored.commit({std::move(writes), {}});
                // clear leaves the moved-from vector empty and ready for the next batch.
                writes.clear();
            }
        };
        // 300 starts 240 s apart cover today from 00:00 to 19:56.
        for (int i = 0; i < 300; ++i) add(QDateTime(today, QTime(0, 0)).addSecs(i * 240));
        // From tomorrow there are 250 starts a day, 300 s apart (00:00 to 20:45), until number
        // reaches 100,000. The 99,700 after today fill 398 full days, and the last day holds 200.
        for (int day = 1; number < 100'000; ++day)
            for (int i = 0; i < 250 && number < 100'000; ++i)
                add(QDateTime(today.addDays(day), QTime(0, 0)).addSecs(i * 300));
        // Commits the final partial batch.
        if (!writes.empty()) stored.commit({std::move(writes), {}});
    });
    // Waits for the restarted service's duties to settle before the store count is printed and
    // anything is timed.
    waitForDuties(*service.cloud);
    std::printf("appointments: %d stored in %.1f s\n", number, double(loading.elapsed()) / 1000);

    const auto repository = desk.container->read(appointmentRepositoryProvider);
    // One booking first, untimed: the client's first write also opens its connection and the
    // service's first look at the slot index pages it in.
    const QDateTime warmUp = QDateTime(today.addDays(2), QTime(0, 0));
    // Two days ahead at 00:00 already holds one seeded appointment, so this booking takes that
    // slot's remaining place.
    waitTask(repository->createAppointment(desk.uid, QString(), warmUp.toString(QStringLiteral("yyyy-MM-ddTHH:mm")),
                                           warmUp, vehicle));
    std::vector<double> commits;
    for (int i = 0; i < 100; ++i) {
        // Tomorrow's slots from 00:00 in 5-minute steps. Each already holds one seeded
        // appointment, so every timed booking fills the slot's last place.
        const QDateTime start = QDateTime(today.addDays(1), QTime(0, 0)).addSecs(i * 300);
        QElapsedTimer timer;
        timer.start();
        waitTask(repository->createAppointment(desk.uid, QString(), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm")),
                                               start, vehicle));
        commits.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Its index plus one numbers the slowest booking from 1 in the printout.
    const auto slowest = std::max_element(commits.begin(), commits.end());
    std::printf(
        "capacity-checked booking among 100,000 appointments: p50 %.2f ms, p99 %.2f ms (100 commits; the "
        "slowest, %.0f ms, was number %d)\n",
        percentile(commits, 0.5), percentile(commits, 0.99), *slowest, int(slowest - commits.begin()) + 1);
    // Lets the duties from the timed bookings finish so they do not overlap the agenda
    // measurement.
    waitForDuties(*service.cloud);

    // The desk's agenda shows today (300 appointments); a colleague books on a second client.
    const QString code = waitTask(desk.container->read(inviteServiceProvider)->createInvite(StaffRole::recepcion));
    Client colleague(*service.cloud, folder + "/colleague", "colleague@example.com");
    waitTask(colleague.container->read(dealershipRepositoryProvider)->redeemInvite(code));
    if (!runUntil([&] { return colleague.isStaff(); }, 15000)) qFatal("the colleague never became staff");
    // Only the listener below writes shown and shownAt.
    qsizetype shown = 0;
    qint64 shownAt = 0;
    QElapsedTimer clock;
    clock.start();
    Subscription agenda =
        desk.container->listen(dayAppointmentsProvider, [&](const auto&, const AsyncValue<QList<Appointment>>& next) {
            // Only a loaded list whose size differs counts. Loading states and same-size updates
            // leave shownAt unchanged.
            if (const QList<Appointment>* list = next.valueOrNull(); list && list->size() != shown) {
                shown = list->size();
                shownAt = clock.nsecsElapsed();
            }
        });
    // Gives the desk's agenda up to 30 s to reach today's 300 seeded appointments.
    if (!runUntil([&] { return shown == 300; }, 30000)) qFatal("the agenda never showed the day");
    const auto colleagueBookings = colleague.container->read(appointmentRepositoryProvider);
    std::vector<double> seen;
    for (int i = 0; i < 50; ++i) {
        // 00:02 plus 4-minute steps falls between today's seeded starts (booking 0 at 00:02,
        // booking 1 at 00:06), so each booking adds one entry to the agenda.
        const QDateTime start = QDateTime(today, QTime(0, 2)).addSecs(i * 240);
        // The size before the booking, so growth past it marks this booking's arrival.
        const qsizetype before = shown;
        const qint64 started = clock.nsecsElapsed();
        waitTask(colleagueBookings->createAppointment(
            colleague.uid, QString(), start.toString(QStringLiteral("yyyy-MM-ddTHH:mm")), start, vehicle));
        if (!runUntil([&] { return shown > before; }, 10000)) qFatal("the agenda never showed the booking");
        // shownAt is when the list grew, so the sample runs from the booking's start to the agenda
        // update rather than to when runUntil noticed it.
        seen.push_back(double(shownAt - started) / 1e6);
    }
    const auto slowestSeen = std::max_element(seen.begin(), seen.end());
    std::printf("(the slowest booking to show, %.0f ms, was number %d)\n", *slowestSeen,
                int(slowestSeen - seen.begin()) + 1);
    std::printf(
        "a second client's booking until a 300-appointment agenda shows it: p50 %.1f ms, p99 %.1f ms (50 bookings)\n",
        percentile(seen, 0.5), percentile(seen, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The first argument picks one part; if it is absent or empty, all three run in order.
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir scratch;
    // The temporary folder is removed when main returns; a folder given as an argument is kept.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();
    if (part.isEmpty() || part == "items") items(folder + "/items");
    if (part.isEmpty() || part == "revocation") revocation(folder + "/revocation");
    if (part.isEmpty() || part == "appointments") appointments(folder + "/appointments");
    return 0;
}
