// Prints the service's headline figures: a board query (== + in + order-by + limit 100) over
// 100,000 documents, commits per second, the cold start of the embedded server, and the latency of
// a live query from a commit by one client to the snapshot at others over loopback.
// Usage: cloud_bench [folder]
#include "cloud_server.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

#include "velmorant/store/document_store.h"
#include "velmorant/store/sqlite_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace velmorant;
using namespace velmorant::store;
using BenchClock = std::chrono::steady_clock;

namespace {

double millisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    return samples[index];
}

void boardQuery(const std::filesystem::path& folder) {
    DocumentStore store(std::make_unique<SqliteEngine>((folder / "board.db").string()));
    const char* statuses[] = {"recibida", "diagnostico", "en_proceso", "esperando_repuestos", "lista", "entregada"};
    constexpr int count = 100000;
    std::mt19937 random(7);
    auto start = BenchClock::now();
    for (int batch = 0; batch < count / 500; ++batch) {
        CommitRequest request;
        for (int i = 0; i < 500; ++i) {
            const long n = batch * 500L + i;
            request.writes.push_back(Write::set(ResourcePath::parse("serviceOrders/o" + std::to_string(n)),
                {{"dealershipId", "d" + std::to_string(random() % 20)}, {"status", statuses[random() % 6]},
                 {"updatedAt", Timestamp{1'700'000'000'000'000LL + static_cast<std::int64_t>(random() % 100'000'000) * 1000}},
                 {"number", static_cast<std::int64_t>(n)}}));
        }
        store.commit(request);
    }
    std::printf("board: loaded %d service orders in %.0f ms\n", count, millisecondsSince(start));

    const Query board{ResourcePath::parse("serviceOrders"),
                      {{FieldPath::parse("dealershipId"), FilterOp::equal, "d3"},
                       {FieldPath::parse("status"), FilterOp::in, Array{"recibida", "diagnostico", "en_proceso"}}},
                      {{FieldPath::parse("updatedAt"), Direction::descending}},
                      100};
    std::vector<double> samples;
    std::size_t results = 0;
    for (int i = 0; i < 30; ++i) {
        start = BenchClock::now();
        results = store.runQuery(board).size();
        samples.push_back(millisecondsSince(start));
    }
    std::printf("board query (== + in + order-by + limit 100) over %d: %zu documents, p50 %.2f ms, p99 %.2f ms\n", count,
                results, percentile(samples, 0.5), percentile(samples, 0.99));
}

void commitsPerSecond(const std::filesystem::path& folder) {
    DocumentStore store(std::make_unique<SqliteEngine>((folder / "commits.db").string()));
    constexpr int commits = 3000;
    const auto start = BenchClock::now();
    for (int i = 0; i < commits; ++i) {
        Write write = Write::merge(ResourcePath::parse("chats/c" + std::to_string(i % 100)), {{"lastMessage", "hola"}});
        write.transforms.push_back({FieldPath::parse("messageCount"), TransformKind::increment, Value{1}});
        store.commit({{std::move(write)}, {}});
    }
    const double ms = millisecondsSince(start);
    std::printf("commits: %d single-document commits (merge + increment) in %.0f ms: %.0f per second\n", commits, ms,
                commits / (ms / 1000.0));
}

void coldStart(const std::filesystem::path& folder) {
    server::setLogSink([](const std::string&) {});
    std::vector<double> fresh, existing;
    for (int i = 0; i < 5; ++i) {
        const auto data = folder / ("server" + std::to_string(i));
        for (auto* samples : {&fresh, &existing}) {
            server::ServerConfig config;
            config.dataFolder = data;
            const auto start = BenchClock::now();
            server::CloudServer cloud(config);
            cloud.start();  // returns once it listens
            samples->push_back(millisecondsSince(start));
            cloud.stop();
        }
    }
    std::printf("cold start of the embedded server: new data folder p50 %.1f ms, existing folder p50 %.1f ms\n",
                percentile(fresh, 0.5), percentile(existing, 0.5));
}

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done()) {
        if (!deadline.isActive()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

template <typename T>
void runToEnd(QCoro::Task<T> task, const char* what) {
    bool finished = false;
    [](QCoro::Task<T> task, bool& finished, const char* what) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s failed: %s\n", what, error.what());
            std::exit(1);
        }
        finished = true;
    }(std::move(task), finished, what);
    if (!runUntil([&] { return finished; }, 30'000)) {
        std::fprintf(stderr, "%s did not finish\n", what);
        std::exit(1);
    }
}

// One app's cloud clients, signed up as their own user.
struct BenchClient {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::unique_ptr<cloud::StoreClient> store;

    BenchClient(const QUrl& url, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), url});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_unique<cloud::StoreClient>(core, auth);
        runUntil([&] { return auth->isRestored(); }, 10'000);
        runToEnd(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1")), "sign-up");
    }
};

// Client A sets one message document at a time; every listening client runs a live query on the
// room (newest 20 messages). A sample is the time from A's call to the snapshot that shows the
// message at one listener; the next message goes once every listener has it.
void liveQueryLatency(const std::filesystem::path& folder) {
    server::ServerConfig config;
    config.dataFolder = folder / "live";
    config.passwordCost = server::PasswordCost::minimal();
    config.limits.attemptsPerAddress = 100'000;  // every bench client signs up from loopback
    config.maxConnectionsPerAddress = 4096;      // and holds its connections from there too
    server::CloudServer service(config);
    const auto signedIn = [](const auto& request) { return request.auth.has_value(); };
    service.accessRules().add({"rooms/{room}/messages/{id}", signedIn, signedIn, signedIn});
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));
    const QString clientFolder = QString::fromStdString((folder / "clients").string());

    int made = 0;
    auto newClient = [&] {
        ++made;
        return std::make_unique<BenchClient>(url, clientFolder + QStringLiteral("/c%1").arg(made),
                                             QStringLiteral("bench%1@example.com").arg(made));
    };
    const auto writer = newClient();
    std::vector<std::unique_ptr<BenchClient>> listeners;
    QObject context;
    for (const auto& [count, messages] : {std::pair{1, 300}, std::pair{200, 40}}) {
        const QString room = QStringLiteral("rooms/r%1/messages").arg(count);
        listeners.clear();
        std::vector<BenchClock::time_point> sentAt(messages);
        std::vector<int> received(messages, 0);
        std::vector<double> samples;
        int ready = 0;
        for (int i = 0; i < count; ++i) {
            listeners.push_back(newClient());
            listeners.back()->store->collection(room).orderBy(QStringLiteral("n"), true).limit(20).onSnapshot(
                &context, [&, first = true](const cloud::QuerySnapshot& snapshot) mutable {
                    if (first && !snapshot.metadata.fromCache) {
                        first = false;
                        ++ready;
                    }
                    for (const auto& change : snapshot.changes) {
                        if (change.type != cloud::DocumentChange::Type::added) continue;
                        const int n = static_cast<int>(change.document.data.value(QStringLiteral("n")).toLongLong());
                        if (n < 0 || n >= messages) continue;
                        samples.push_back(millisecondsSince(sentAt[static_cast<std::size_t>(n)]));
                        ++received[static_cast<std::size_t>(n)];
                    }
                });
        }
        if (!runUntil([&] { return ready == count; }, 60'000)) {
            std::fprintf(stderr, "the listeners never got their first snapshot\n");
            std::exit(1);
        }
        const auto start = BenchClock::now();
        for (int n = 0; n < messages; ++n) {
            const auto index = static_cast<std::size_t>(n);
            sentAt[index] = BenchClock::now();
            runToEnd(writer->store->collection(room).doc(QStringLiteral("m%1").arg(n)).set({{QStringLiteral("n"), qint64{n}}}),
                     "commit");
            if (!runUntil([&] { return received[index] >= count; }, 30'000)) {
                std::fprintf(stderr, "message %d never reached every listener\n", n);
                std::exit(1);
            }
        }
        std::printf("live query latency, commit at client A to snapshot at client B over loopback, %d listening "
                    "client(s): %zu samples, p50 %.2f ms, p99 %.2f ms (%d messages in %.0f ms)\n",
                    count, samples.size(), percentile(samples, 0.5), percentile(samples, 0.99), messages,
                    millisecondsSince(start));
    }
    listeners.clear();
    service.stop();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmorant-cloud-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    boardQuery(folder);
    commitsPerSecond(folder);
    coldStart(folder);
    liveQueryLatency(folder);
    std::filesystem::remove_all(folder);
    return 0;
}
