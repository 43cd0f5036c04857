// The staff orders board on a service holding 100,000 orders, 10,000 of them the signed-in staff
// member's dealership's (run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen):
//  - show: from creating the board page (1280 x 800) to the first frame swapped whose table holds
//    the 100 most recently updated open orders: a fresh query each time, p50 and p99 of 30;
//  - sort: from a click on a sortable heading to the next frame swapped, p50 and p99 of 40.
// Usage: orders_board_bench [scratch folder [orders]]
#include "bench_stats.h"
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/state/live_list_model.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "features/orders/domain/order_status.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "backend/velmorant_backend.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/document_store.h>
#include <velmorant/store/sqlite_engine.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace velmorant;
using testing::waitTask;

using namespace velmorant::bench;

namespace {

int kOrders = 100'000;  // a second argument may lower it for a quick try
int kOwnOrders = 10'000;

struct Client {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;

    Client(const QString& baseUrl, const QString& folder) {
        core->initialize({QStringLiteral("velmorant"), QUrl(baseUrl)});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000))
            std::fprintf(stderr, "the client did not restore its sign-in state\n");
    }
    std::vector<ProviderOverride> overrides(const SessionState& session, const QString& uid) const {
        return {cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
                firestoreProvider.overrideWithValue(store),
                currentUidProvider.overrideWithValue(std::optional<QString>(uid)),
                sessionProvider.overrideWithValue(session)};
    }
};

// The orders straight into the service's store file, while the service is down, so no duty runs
// over them: a tenth the bench dealership's, the rest spread over nine others; every state.
void seedOrders(const QString& storeFile, const std::string& dealershipId, const QString& scratchFolder) {
    using namespace velmorant::store;
    DocumentStore store(std::make_unique<SqliteEngine>(storeFile.toStdString()));
    {
        // The service keeps its declared indexes as documents are written; so must this store.
        server::ServerConfig config;
        config.dataFolder = scratchFolder.toStdString();
        server::CloudServer declared(config);
        server::installVelmorantBackend(declared);
        store.engine().useIndexes(declared.indexDefinitions());
    }
    std::mt19937 random(11);
    const QList<OrderStatus> statuses = allOrderStatuses();
    for (int batch = 0; batch < kOrders / 500; ++batch) {
        CommitRequest request;
        for (int i = 0; i < 500; ++i) {
            const int n = batch * 500 + i;
            const std::string dealership = n < kOwnOrders ? dealershipId : "other-" + std::to_string(n % 9);
            const std::int64_t updated = 1'700'000'000'000'000LL + std::int64_t(random() % 100'000'000) * 1'000'000LL;
            const std::int64_t total = std::int64_t(random() % 5) * 1'250;
            Map fields{
                {"dealershipId", dealership},
                {"vehicleId", "v" + std::to_string(n % 5000)},
                {"vehicleLabel", "Nissan Versa P" + std::to_string(n * 7919 % 1'000'003)},
                {"ownerName", "Cliente " + std::to_string(n % 3000)},
                {"status", orderStatusValue(statuses[int(random() % statuses.size())]).toStdString()},
                {"number", std::int64_t(n + 1)},
                {"estimate", Map{{"subtotal", total}, {"tax", std::int64_t(0)}, {"total", total}, {"currency", "MXN"}}},
                {"paidTotal", std::int64_t(0)},
                {"createdAt", Timestamp{updated}},
                {"updatedAt", Timestamp{updated}}};
            if (n % 3 == 0) fields.emplace("promisedAt", Timestamp{updated + 86'400'000'000LL * (n % 20)});
            request.writes.push_back(Write::set(ResourcePath::parse("serviceOrders/o" + std::to_string(n)), fields));
        }
        store.commit(request);
    }
}

int tableRows(QObject* model) {
    auto* rows = model ? qobject_cast<LiveListModel*>(model->property("rows").value<QObject*>()) : nullptr;
    return rows ? rows->count() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QSG_RENDER_LOOP", "basic");  // frames are drawn and swapped on this thread
    QGuiApplication app(argc, argv);
    testing::IsolatedFolders folders;
    QTemporaryDir scratch;
    const QString root = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    if (argc > 2) {
        kOrders = std::max(1'000, QByteArray(argv[2]).toInt() / 500 * 500);
        kOwnOrders = kOrders / 10;
    }
    const QString cloudFolder = root + QStringLiteral("/cloud");
    server::setLogSink([](const std::string&) {});
    LocalizationScope::instance().apply(QStringLiteral("en"));

    QString uid, dealershipId;
    {
        testing::CloudTestServer service(server::AuthLimits{}, cloudFolder, /*withAppBackend=*/true);
        Client admin(service.baseUrl(), root + QStringLiteral("/client-1"));
        uid = waitTask(admin.auth->createUserWithEmailAndPassword("admin@example.com", "secret1")).uid;
        ProviderContainer scope(admin.overrides(SessionOwner{uid}, uid));
        dealershipId = waitTask(scope.read(functionsClientProvider)
                                    ->call("createDealership", {{"name", "Taller Sur"},
                                                                {"currency", "MXN"},
                                                                {"timezone", "America/Mexico_City"},
                                                                {"locale", "es"}}))
                           .value("dealershipId")
                           .toString();
    }
    auto start = BenchClock::now();
    seedOrders(cloudFolder + QStringLiteral("/velmorant-store.sqlite3"), dealershipId.toStdString(),
               root + QStringLiteral("/declared"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("seeded %d orders (%d of the dealership) in %.0f ms\n", kOrders, kOwnOrders, millisecondsSince(start));

    start = BenchClock::now();
    testing::CloudTestServer service(server::AuthLimits{}, cloudFolder, /*withAppBackend=*/true);
    std::printf("service started (indexes built) in %.0f ms\n", millisecondsSince(start));
    Client staff(service.baseUrl(), root + QStringLiteral("/client-2"));
    waitTask(staff.auth->signInWithEmailAndPassword("admin@example.com", "secret1"));
    ProviderContainer container(staff.overrides(SessionStaff{uid, dealershipId, StaffRole::admin}, uid));

    testing::QmlHarness harness;
    ProviderScope::install(harness.engine(), container);
    QQuickWindow* window = harness.showQml(R"(
        import QtQuick
        import Velmorant
        Item {
            Loader {
                objectName: "boardLoader"
                anchors.fill: parent
                active: false
                source: "qrc:/Velmorant/StaffOrdersScreen.qml"
            }
        }
    )",
                                           QSize(1280, 800));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(harness.warningText()));
        return 1;
    }
    testing::UiDriver driver(window);
    QObject* loader = driver.find(QStringLiteral("boardLoader"));
    // The table's model of the board now shown, looked up once per showing.
    QPointer<QObject> shownModel;
    const auto tableModel = [&]() -> QObject* {
        if (!shownModel) shownModel = driver.find(QStringLiteral("ordersTableModel"));
        return shownModel;
    };

    // A frame counts when its scene was synchronised after the condition held; its times are taken
    // as it happens (not when a polling wait notices), and the wait is the event loop itself.
    std::function<bool()> condition;
    bool frameHasIt = false;
    bool swapped = false;
    BenchClock::time_point syncedAt, swappedAt;
    QEventLoop frameLoop;
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            frameHasIt = condition && condition();
            if (frameHasIt) syncedAt = BenchClock::now();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!frameHasIt || swapped) return;
            swappedAt = BenchClock::now();
            swapped = true;
            frameLoop.quit();
        },
        Qt::DirectConnection);
    const auto expect = [&](std::function<bool()> until) {
        frameHasIt = false;
        swapped = false;
        condition = std::move(until);
    };
    // Runs the event loop until the expected frame is swapped or the deadline passes.
    const auto awaitFrame = [&](int deadlineMs) {
        if (!swapped) {
            QTimer deadline;
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, &frameLoop, &QEventLoop::quit);
            deadline.start(deadlineMs);
            frameLoop.exec();
        }
        condition = nullptr;
        return swapped;
    };
    const auto waitForFrame = [&](std::function<bool()> until) {
        expect(std::move(until));
        window->update();
        return awaitFrame(30'000);
    };
    const auto ms = [](BenchClock::time_point from, BenchClock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };

    std::vector<double> shows;
    for (int run = 0; run < 30; ++run) {
        loader->setProperty("active", false);
        QTest::qWait(50);  // the board's query ends on the next turn; the next showing starts afresh
        start = BenchClock::now();
        loader->setProperty("active", true);
        if (!waitForFrame([&] { return tableRows(tableModel()) == 100; })) {
            QObject* error = driver.find(QStringLiteral("asyncViewErrorMessage"));
            QQuickItem* empty = driver.findItem(QStringLiteral("ordersEmpty"));
            std::fprintf(stderr, "the table never held 100 orders (%d; %s%s%s)\n%s\n", tableRows(tableModel()),
                         driver.find(QStringLiteral("asyncViewLoading")) ? "loading " : "",
                         empty && empty->isVisible() ? "empty " : "",
                         error ? qPrintable(error->property("text").toString()) : "",
                         qPrintable(harness.warningText()));
            return 1;
        }
        shows.push_back(ms(start, swappedAt));
    }
    std::fflush(stdout);
    std::printf("board shown with the 100 newest orders: p50 %.1f ms, p99 %.1f ms (goal p50 <= 100 ms)\n",
                percentile(shows, 0.5), percentile(shows, 0.99));

    const QStringList headings{"ordersHeading_1", "ordersHeading_6", "ordersHeading_5", "ordersHeading_0"};
    // What one frame costs here with nothing changed: the floor under both figures.
    std::vector<double> idle;
    std::vector<double> idleDrawn;
    for (int run = 0; run < 20; ++run) {
        QTest::qWait(20);
        start = BenchClock::now();
        if (!waitForFrame([] { return true; })) return 1;
        idle.push_back(ms(start, swappedAt));
        idleDrawn.push_back(ms(syncedAt, swappedAt));
    }
    std::printf("an unchanged frame: p50 %.2f ms from the request, of which synchronising to swapped %.2f ms\n",
                percentile(idle, 0.5), percentile(idleDrawn, 0.5));

    std::vector<double> sorts;
    std::vector<double> handling;
    std::vector<double> untilSync;  // the click, the window's wait for its next frame, and polishing
    std::vector<double> drawn;      // synchronising, rendering and swapping
    QObject* model = tableModel();
    for (int run = 0; run < 40; ++run) {
        QQuickItem* heading = driver.findItem(headings[run % headings.size()]);
        if (!heading) {
            std::fprintf(stderr, "no heading %s\n", qPrintable(headings[run % headings.size()]));
            return 1;
        }
        const QPoint at = heading->mapToScene(QPointF(heading->width() / 2, heading->height() / 2)).toPoint();
        const int column = model->property("sortColumn").toInt();
        const bool ascending = model->property("ascending").toBool();
        const auto sorted = [&] {
            return model->property("sortColumn").toInt() != column ||
                   model->property("ascending").toBool() != ascending;
        };
        QTest::qWait(20);
        expect(sorted);  // a frame drawn between the press and the release does not count
        start = BenchClock::now();
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        handling.push_back(millisecondsSince(start));
        if (!sorted() || !awaitFrame(10'000)) {
            std::fprintf(stderr, "the click did not sort\n");
            return 1;
        }
        sorts.push_back(ms(start, swappedAt));
        untilSync.push_back(ms(start, syncedAt));
        drawn.push_back(ms(syncedAt, swappedAt));
    }
    std::printf(
        "heading click to the next frame: p50 %.2f ms, p99 %.2f ms (goal p50 <= 16 ms); the click itself "
        "(sort and rows) p50 %.2f ms; click to synchronising p50 %.2f ms, synchronising to swapped p50 %.2f ms\n",
        percentile(sorts, 0.5), percentile(sorts, 0.99), percentile(handling, 0.5), percentile(untilSync, 0.5),
        percentile(drawn, 0.5));
    if (!harness.warnings().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(harness.warningText()));
    return 0;
}
