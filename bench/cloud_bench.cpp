// Prints the service's headline figures: the app's list queries (the board: == + in + order-by +
// limit 100, and others) over 100,000 documents each, commits per second, the cold start of the embedded server, and the latency of
// a live query from a commit by one client to the snapshot at others over loopback.
// Usage: cloud_bench [folder [board|commits|disk|cold|plan|failing|fairness|live|listeners|shapes|memory|paths|stalled|
// results|frontdesk|floor|heads|accounts]]
#include "bench_stats.h"
#include "bench_event_loop.h"
#include "cloud/raw_listen_socket.h"
#include "backend/app_indexes.h"
#include "backend/dealership_tenant.h"
#include "backend/staff_access.h"
#include "backend/velmorant_backend.h"
#include "cloud_server.h"
#include "documents/fan_out_trace.h"
#include "documents/store_service.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

#include "velmorant/store/document_store.h"
#include "velmorant/store/store_json.h"
#include "velmorant/store/sqlite_engine.h"
#include "velmorant/store/duties.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace velmorant;
using namespace velmorant::store;

using namespace velmorant::bench;

namespace {

using DocumentMaker = std::function<Map(long n, std::mt19937& random)>;

// Loads 100,000 documents made by `make` into a fresh store, builds the query's declared index
// over them, and times the query: p50 and p99 of 30 runs.
void timeIndexedQuery(const std::filesystem::path& folder, const char* name, const std::string& collection,
                      const DocumentMaker& make, const IndexDefinition& index, const Query& query) {
    const auto file = folder / (collection + ".db");
    std::filesystem::remove(file);
    DocumentStore store(std::make_unique<SqliteEngine>(file.string()));
    constexpr int count = 100000;
    std::mt19937 random(7);
    for (int batch = 0; batch < count / 500; ++batch) {
        CommitRequest request;
        for (int i = 0; i < 500; ++i) {
            const long n = batch * 500L + i;
            request.writes.push_back(
                Write::set(ResourcePath::parse(collection + "/x" + std::to_string(n)), make(n, random)));
        }
        store.commit(request);
    }
    auto start = BenchClock::now();
    store.engine().useIndexes({index});
    const double build = millisecondsSince(start);
    std::vector<double> samples;
    std::size_t results = 0;
    for (int i = 0; i < 30; ++i) {
        start = BenchClock::now();
        results = store.runQuery(query).size();
        samples.push_back(millisecondsSince(start));
    }
    std::printf("%s over %d: %zu documents, p50 %.2f ms, p99 %.2f ms (index built in %.0f ms)\n", name, count, results,
                percentile(samples, 0.5), percentile(samples, 0.99), build);
}

Timestamp benchTime(std::int64_t seconds) { return Timestamp{(1'700'000'000LL + seconds) * 1'000'000LL}; }

// The app's list queries at 100,000 documents each, served by their declared indexes.
void listQueries(const std::filesystem::path& folder) {
    const char* statuses[] = {"recibida", "diagnostico", "en_proceso", "esperando_repuestos", "lista", "entregada"};
    const auto f = [](const char* path) { return FieldPath::parse(path); };
    using O = IndexOrder;
    timeIndexedQuery(
        folder, "board query (== + in + order-by + limit 100)", "serviceOrders",
        [&](long n, std::mt19937& random) {
            return Map{{"dealershipId", "d" + std::to_string(random() % 20)},
                       {"status", statuses[random() % 6]},
                       {"updatedAt", benchTime(static_cast<std::int64_t>(random() % 100'000'000))},
                       {"number", static_cast<std::int64_t>(n)}};
        },
        {"serviceOrders", {{"dealershipId", O::ascending}, {"status", O::ascending}, {"updatedAt", O::descending}}},
        {ResourcePath::parse("serviceOrders"),
         {{f("dealershipId"), FilterOp::equal, "d3"},
          {f("status"), FilterOp::in, Array{"recibida", "diagnostico", "en_proceso"}}},
         {{f("updatedAt"), Direction::descending}},
         100});
    timeIndexedQuery(folder, "vehicle register (== + order-by + limit 100)", "vehicles",
                     [](long n, std::mt19937& random) {
                         return Map{{"dealershipId", "d" + std::to_string(random() % 20)},
                                    {"plate", "P" + std::to_string(n * 7919 % 1000003)},
                                    {"ownerUid", "u" + std::to_string(random() % 30000)},
                                    {"createdAt", benchTime(n)}};
                     },
                     {"vehicles", {{"dealershipId", O::ascending}, {"plate", O::ascending}}},
                     {ResourcePath::parse("vehicles"),
                      {{f("dealershipId"), FilterOp::equal, "d3"}},
                      {{f("plate"), Direction::ascending}},
                      100});
    timeIndexedQuery(folder, "owner's vehicles (== + order-by)", "ownedVehicles",
                     [](long n, std::mt19937& random) {
                         return Map{{"ownerUid", "u" + std::to_string(random() % 30000)}, {"createdAt", benchTime(n)}};
                     },
                     {"ownedVehicles", {{"ownerUid", O::ascending}, {"createdAt", O::descending}}},
                     {ResourcePath::parse("ownedVehicles"),
                      {{f("ownerUid"), FilterOp::equal, "u7"}},
                      {{f("createdAt"), Direction::descending}},
                      {}});
    timeIndexedQuery(
        folder, "support inbox (== + in + order-by + limit 100)", "assistanceRequests",
        [](long n, std::mt19937& random) {
            const char* states[] = {"abierta", "en_curso", "cerrada"};
            return Map{{"dealershipId", "d" + std::to_string(random() % 20)},
                       {"status", states[random() % 3]},
                       {"createdAt", benchTime(n)}};
        },
        {"assistanceRequests",
         {{"dealershipId", O::ascending}, {"status", O::ascending}, {"createdAt", O::descending}}},
        {ResourcePath::parse("assistanceRequests"),
         {{f("dealershipId"), FilterOp::equal, "d3"}, {f("status"), FilterOp::in, Array{"abierta", "en_curso"}}},
         {{f("createdAt"), Direction::descending}},
         100});
    timeIndexedQuery(folder, "day's appointments (== + range + order-by)", "appointments",
                     [](long n, std::mt19937&) {
                         return Map{{"dealershipId", "d" + std::to_string(n % 5)},
                                    {"startAt", benchTime(n * 900)}};  // one every 15 minutes
                     },
                     {"appointments", {{"dealershipId", O::ascending}, {"startAt", O::ascending}}},
                     {ResourcePath::parse("appointments"),
                      {{f("dealershipId"), FilterOp::equal, "d1"},
                       {f("startAt"), FilterOp::greaterThanOrEqual, benchTime(50'000 * 900)},
                       {f("startAt"), FilterOp::lessThan, benchTime(50'000 * 900 + 86'400)}},
                      {{f("startAt"), Direction::ascending}},
                      {}});
}

// With the backend's declared indexes, each commit also keeps a chat's entries.
void commitsPerSecond(const std::filesystem::path& folder) {
    DocumentStore store(std::make_unique<SqliteEngine>((folder / "commits.db").string()));
    store.engine().useIndexes(server::appIndexes());
    constexpr int commits = 3000;
    const auto start = BenchClock::now();
    for (int i = 0; i < commits; ++i) {
        Write write = Write::merge(ResourcePath::parse("chats/c" + std::to_string(i % 100)),
                                   {{"lastMessage", "hola"},
                                    {"participantUids", Array{"u" + std::to_string(i % 100), "s1"}},
                                    {"updatedAt", benchTime(i)}});
        // Filled in place: GCC 12 at -O2 takes a moved-in transform's value for uninitialised.
        FieldTransform& oneMore = write.transforms.emplace_back();
        oneMore.field = FieldPath::parse("messageCount");
        oneMore.kind = TransformKind::increment;
        oneMore.operand = Value{1};
        store.commit({{std::move(write)}, {}});
    }
    const double ms = millisecondsSince(start);
    std::printf("commits: %d single-document commits (merge + increment) in %.0f ms: %.0f per second\n", commits, ms,
                commits / (ms / 1000.0));
}

std::uintmax_t folderBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
}

// Orders of about 1 MB of texts, each written once and then rewritten, with the backend's indexes:
// the data folder after the store closes (its log checkpointed into the file) against the bytes
// the documents hold. Long texts (20,000 characters) get no index entry; texts just under the
// index key bound (1,400) each get one.
void diskPerByteStored(const std::filesystem::path& folder) {
    for (const std::size_t textLength : {std::size_t(20'000), std::size_t(1'400)}) {
        const std::filesystem::path where = folder / ("disk-" + std::to_string(textLength));
        std::filesystem::create_directories(where);
        std::uintmax_t stored = 0;
        constexpr int orders = 60;
        {
            DocumentStore store(std::make_unique<SqliteEngine>((where / "store.db").string()));
            store.engine().useIndexes(server::appIndexes());
            for (int round = 0; round < 2; ++round) {
                stored = 0;
                for (int i = 0; i < orders; ++i) {
                    Map estimate;
                    for (std::size_t k = 0; estimate.size() * textLength < 1'000'000 - textLength; ++k)
                        estimate["line" + std::to_string(k)] =
                            std::string(textLength, static_cast<char>('a' + (i + k + round) % 26));
                    const ResourcePath path = ResourcePath::parse("serviceOrders/o" + std::to_string(i));
                    Map fields{{"dealershipId", "d1"},
                               {"status", "abierta"},
                               {"updatedAt", benchTime(i)},
                               {"estimate", Value{std::move(estimate)}}};
                    stored += documentSize(path, fields);
                    store.commit({{Write::set(path, std::move(fields))}, {}});
                }
            }
        }
        const std::uintmax_t onDisk = folderBytes(where);
        std::printf(
            "disk: %d orders of %.2f MB in texts of %zu characters (written twice): %.1f MB stored, data folder "
            "%.1f MB after checkpoint: %.2fx\n",
            orders, stored / 1e6 / orders, textLength, stored / 1e6, onDisk / 1e6, double(onDisk) / double(stored));
    }
}

std::uintmax_t fileBytes(const std::filesystem::path& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    return error ? 0 : bytes;
}

// PRAGMA wal_checkpoint from a second connection, as an operator's shell runs it: the frames the
// log holds and how many of them the file has afterwards.
std::pair<int, int> outsideCheckpoint(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int log = -1;
    int copied = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A connection knows the file is in WAL mode once it has read it.
        sqlite3_exec(db, "SELECT count(*) FROM documents", nullptr, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
    }
    sqlite3_close(db);
    return {log, copied};
}

// The store's write-ahead log under endless rewrites: a service with the app's backend, server
// commits on its I/O thread each followed by a read of what they wrote (as a listener and the next
// commit's check read it). One account rewriting one line item for 10 s, then 20 accounts (one
// thread each) writing 1,000 commits each; the largest -wal file seen (sampled every 10 ms) and a
// checkpoint from outside at the end. Then 20 orders whose estimate holds 1,000 maps of 30 small
// integers: what their dealership is counted against what the store file grew by.
void logUnderRewrites(const std::filesystem::path& folder) {
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = folder / "wal";
    const std::filesystem::path storeFile = config.dataFolder / "velmorant-store.sqlite3";
    server::CloudServer cloud(config);
    server::installVelmorantBackend(cloud);
    cloud.start();
    const auto rewrite = [&](const ResourcePath& path, std::int64_t quantity, const std::string& writer) {
        cloud.onIoThread([&] {
            cloud.documents().commitAsServer(
                {{Write::set(path, {{"dealershipId", "d1"}, {"quantity", Value{quantity}}})}, {}, {}, writer});
            return cloud.documents().store().get(path);
        });
    };
    std::atomic<bool> sampling{true};
    std::atomic<std::uintmax_t> largest{0};
    std::thread sampler([&] {
        while (sampling) {
            largest = std::max<std::uintmax_t>(largest, fileBytes(storeFile.string() + "-wal"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto report = [&](const char* what, long commits, double seconds) {
        const auto [log, copied] = outsideCheckpoint(storeFile);
        std::printf(
            "wal: %s: %ld commits in %.1f s (%.0f a second), log at most %.1f MiB; a checkpoint from outside "
            "copied %d of %d frames\n",
            what, commits, seconds, commits / seconds, largest / 1048576.0, copied, log);
        largest = 0;
    };

    const ResourcePath item = ResourcePath::parse("benchOrders/o1/items/i1");
    long commits = 0;
    const auto start = BenchClock::now();
    while (millisecondsSince(start) < 10'000) rewrite(item, commits++, "u1");
    report("one account rewriting one item for 10 s", commits, millisecondsSince(start) / 1000.0);

    constexpr int accounts = 20;
    constexpr int commitsEach = 1000;
    const auto manyStart = BenchClock::now();
    std::vector<std::thread> writers;
    for (int a = 0; a < accounts; ++a) {
        writers.emplace_back([&, a] {
            const ResourcePath path = ResourcePath::parse("benchOrders/o" + std::to_string(a) + "/items/i1");
            for (int i = 0; i < commitsEach; ++i) rewrite(path, i, "a" + std::to_string(a));
        });
    }
    for (std::thread& writer : writers) writer.join();
    report("20 accounts writing 1,000 commits each", accounts * commitsEach, millisecondsSince(manyStart) / 1000.0);
    sampling = false;
    sampler.join();
    cloud.stop();

    const std::filesystem::path ordersFile = folder / "wal-orders.db";
    std::int64_t counted = 0;
    std::uintmax_t before = 0;
    {
        DocumentStore store(std::make_unique<SqliteEngine>(ordersFile.string(), server::dealershipTenants()));
        store.engine().useIndexes(server::appIndexes());
        before = fileBytes(ordersFile) + fileBytes(ordersFile.string() + "-wal");
        for (int order = 0; order < 20; ++order) {
            Map estimate;
            for (int line = 0; line < 1000; ++line) {
                Map numbers;
                for (int n = 0; n < 30; ++n) numbers["n" + std::to_string(n)] = Value{std::int64_t(order + line + n)};
                estimate["line" + std::to_string(line)] = Value{std::move(numbers)};
            }
            store.commit({{Write::set(ResourcePath::parse("serviceOrders/e" + std::to_string(order)),
                                      {{"dealershipId", "d1"}, {"status", "abierta"}, {"estimate", estimate}})},
                          {}});
        }
        counted = store.engine().tenantBytes(server::dealershipTenant("d1").key);
    }
    const std::uintmax_t grown = fileBytes(ordersFile) - before;
    std::printf("wal: 20 orders of 1,000 maps of 30 integers: %.1f MiB counted, the store grew %.1f MiB: %.2fx\n",
                counted / 1048576.0, grown / 1048576.0, double(grown) / double(counted));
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

// A maintenance plan of 1,000 vehicles changes: the time from its commit until the plan duty has
// written the last vehicle's new next service.
void planEdit(const std::filesystem::path& folder) {
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = folder / "plan";
    server::CloudServer cloud(config);
    server::installVelmorantBackend(cloud);
    cloud.start();
    constexpr int vehicles = 1000;
    const auto plan = ResourcePath::parse("dealerships/d1/maintenancePlans/p1");
    const auto intervals = [](std::int64_t km) {
        return Map{{"intervals", Array{Value(Map{{"km", km}, {"months", 6}})}}};
    };
    cloud.onIoThread([&] {
        cloud.documents().commitAsServer({{Write::set(ResourcePath::parse("dealerships/d1"), {{"name", "Bench"}}),
                                           Write::set(plan, intervals(5000))},
                                          {}});
        CommitRequest setup;
        for (int i = 0; i < vehicles; ++i) {
            setup.writes.push_back(Write::set(ResourcePath::parse("vehicles/v" + std::to_string(i)),
                                              {{"dealershipId", "d1"},
                                               {"maintenancePlanId", "p1"},
                                               {"currentKm", i},
                                               {"createdAt", Timestamp{1'700'000'000'000'000LL}}}));
            if (setup.writes.size() == maxWritesPerCommit) {
                cloud.documents().commitAsServer(setup);
                setup.writes.clear();
            }
        }
        if (!setup.writes.empty()) cloud.documents().commitAsServer(setup);
    });
    while (!cloud.dutiesIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The vehicles whose next service already follows the new intervals, counted on the I/O thread.
    const auto rewritten = [&] {
        return cloud.onIoThread([&] {
            Query query{ResourcePath::parseCollection("vehicles"),
                        {{FieldPath::parse("nextService.dueKm"), FilterOp::equal, Value{8000}}},
                        {},
                        std::nullopt};
            return int(cloud.documents().store().runQuery(query).size());
        });
    };
    cloud.onIoThread([&] {
        return cloud.documents().commitAsServer(
            {{Write::set(ResourcePath::parse("vehicles/other"), {{"plate", "X"}})}, {}});
    });
    // An unrelated read, served on the I/O thread between the duty's turns, timed meanwhile.
    std::atomic<bool> editing{true};
    std::vector<double> reads;
    std::thread reader([&] {
        while (editing) {
            const auto start = BenchClock::now();
            cloud.onIoThread([&] { return cloud.documents().store().get(ResourcePath::parse("vehicles/other")); });
            reads.push_back(millisecondsSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto editStart = BenchClock::now();
    cloud.onIoThread([&] { return cloud.documents().commitAsServer({{Write::set(plan, intervals(8000))}, {}}); });
    int updated = 0;
    while ((updated = rewritten()) < vehicles && millisecondsSince(editStart) < 60'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double ms = millisecondsSince(editStart);
    editing = false;
    reader.join();
    std::printf("plan edit: %d vehicles' next service rewritten %.0f ms after the plan's commit (%d written)\n",
                vehicles, ms, updated);
    std::printf("plan edit: an unrelated get meanwhile p50 %.2f ms, p99 %.2f ms (%zu gets)\n", percentile(reads, 0.5),
                percentile(reads, 0.99), reads.size());
    cloud.stop();
}

// The time from `commit` (of the new service order `id`) until the order's number is stored.
double millisecondsUntilNumbered(server::CloudServer& cloud, const std::string& id,
                                 const std::function<void()>& commit) {
    const auto start = BenchClock::now();
    commit();
    const auto path = ResourcePath::parse("serviceOrders/" + id);
    while (!cloud.onIoThread([&] {
        const auto stored = cloud.documents().store().get(path);
        return stored && stored->fields.contains("number");
    }))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return millisecondsSince(start);
}

// New orders of one dealership get their numbers while another dealership's duties fail: one
// entry set aside for good, one backing off. The time from each order's commit until its number
// is stored.
void numbersBesideFailingDuties(const std::filesystem::path& folder) {
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = folder / "failing";
    server::CloudServer cloud(config);
    server::installVelmorantBackend(cloud);
    cloud.onDocumentWrite(
        "benchFailing", "serviceOrders/{orderId}", {DutyEvent::create, DutyEvent::update},
        [](const DutyContext& context) -> CommitRequest {
            const std::string& dealership = context.after->fields.at("dealershipId").asString();
            if (dealership == "refused") fail(ErrorCode::invalidArgument, "refused for good");
            if (dealership == "flaky") throw std::runtime_error("always busy");
            return {};
        },
        std::vector<std::string>{"dealershipId"});
    cloud.start();
    const auto order = [](const std::string& id, const char* dealership) {
        return Write::set(ResourcePath::parse("serviceOrders/" + id),
                          {{"dealershipId", dealership}, {"status", "abierta"}});
    };
    cloud.onIoThread([&] {
        return cloud.documents().commitAsServer({{order("refused", "refused"), order("flaky", "flaky")}, {}});
    });
    while (cloud.onIoThread([&] {
        const auto waiting = cloud.documents().store().runQuery(Query{Duties::waitingCollection(), {}, {}, {}});
        const auto failed = cloud.documents().store().runQuery(Query{Duties::failedCollection(), {}, {}, {}});
        return waiting.empty() || failed.empty();
    }))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    constexpr int orders = 300;
    std::vector<double> samples;
    for (int i = 0; i < orders; ++i) {
        const std::string id = "o" + std::to_string(i);
        samples.push_back(millisecondsUntilNumbered(cloud, id, [&] {
            cloud.onIoThread([&] { return cloud.documents().commitAsServer({{order(id, "d2")}, {}}); });
        }));
    }
    std::printf("numbers beside failing duties: %d new orders numbered p50 %.2f ms, p99 %.2f ms (target p99 100 ms)\n",
                orders, percentile(samples, 0.5), percentile(samples, 0.99));
    cloud.stop();
}

// New orders of one dealership get their numbers while one account of another floods its
// conversation with messages from several threads, 20 to a commit, as fast as the service takes
// them (the account's pace raised out of the way): the duties of the flood pile up, and each new
// order's number still waits for at most a turn of theirs. The time from each order's commit
// until its number is stored.
void numbersBesideAFlood(const std::filesystem::path& folder) {
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = folder / "fairness";
    config.dutyWritesPerAccountPerSecond = 1'000'000'000;
    config.dutyWriteBurstPerAccount = 1'000'000'000;
    server::CloudServer cloud(config);
    server::installVelmorantBackend(cloud);
    cloud.start();
    const auto serverCommit = [&](std::vector<Write> writes, const std::string& writer) {
        cloud.onIoThread([&] { return cloud.documents().commitAsServer({std::move(writes), {}, {}, writer}); });
    };
    serverCommit(
        {Write::set(ResourcePath::parse("chats/c1"), {{"dealershipId", "d1"}, {"participantUids", Array{"flooder"}}})},
        {});

    constexpr int floodThreads = 3;
    constexpr int messagesPerCommit = 20;
    std::atomic<bool> flooding{true};
    std::atomic<long> sent{0};
    std::vector<std::thread> flooders;
    for (int t = 0; t < floodThreads; ++t) {
        flooders.emplace_back([&, t] {
            for (long n = 0; flooding;) {
                std::vector<Write> writes;
                for (int i = 0; i < messagesPerCommit; ++i, ++n) {
                    writes.push_back(Write::set(
                        ResourcePath::parse("chats/c1/messages/t" + std::to_string(t) + "m" + std::to_string(n)),
                        {{"senderUid", "flooder"},
                         {"type", "text"},
                         {"text", "hola"},
                         {"dealershipId", "d1"},
                         {"createdAt", benchTime(n)}}));
                }
                serverCommit(std::move(writes), "flooder");
                sent += messagesPerCommit;
            }
        });
    }
    // The flood has a backlog before the first order.
    const auto floodStart = BenchClock::now();
    while (sent < 20'000) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    constexpr int orders = 200;
    std::vector<double> samples;
    for (int i = 0; i < orders; ++i) {
        const std::string id = "o" + std::to_string(i);
        samples.push_back(millisecondsUntilNumbered(cloud, id, [&] {
            serverCommit({Write::set(ResourcePath::parse("serviceOrders/" + id),
                                     {{"dealershipId", "d2"}, {"status", "abierta"}})},
                         "advisor");
        }));
    }
    flooding = false;
    for (std::thread& flooder : flooders) flooder.join();
    const double floodSeconds = millisecondsSince(floodStart) / 1000.0;
    const std::size_t backlog = cloud.onIoThread([&] {
        return cloud.documents().store().runQuery(Query{Duties::pendingCollection(), {}, {}, {}}).size();
    });
    std::printf(
        "numbers beside a flood: %ld messages from one account (%.0f a second), %zu duty entries still pending; "
        "%d new orders of another dealership numbered p50 %.2f ms, p99 %.2f ms (target p99 500 ms)\n",
        sent.load(), sent / floodSeconds, backlog, orders, percentile(samples, 0.5), percentile(samples, 0.99));
    cloud.stop();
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

// One round of the live query bench: what every listener and the writer share.
struct LiveRound {
    LiveRound(int listeners, int messages)
        : listeners(listeners), messages(messages), sentAt(messages), received(messages) {}
    const int listeners;
    const int messages;
    std::vector<std::atomic<BenchClock::rep>> sentAt;  // since the clock's epoch
    std::vector<std::atomic<int>> received;
    std::atomic<int> ready{0};
    std::mutex mutex;
    std::vector<double> samples;  // under `mutex`
};

// Wakes the main thread's event loop, which waits for the listeners' progress.
void wakeMain() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// A live query on the room (newest 20 messages) whose snapshots count as samples of `round`: the
// time from the writer's call to the snapshot's arrival, taken on the listener's own thread.
void listenTo(LiveRound& round, BenchClient& client, QObject* context, const QString& room) {
    client.store->collection(room)
        .orderBy(QStringLiteral("n"), true)
        .limit(20)
        .onSnapshot(context, [&round, first = true](const cloud::QuerySnapshot& snapshot) mutable {
            const auto arrived = BenchClock::now();
            if (first && !snapshot.metadata.fromCache) {
                first = false;
                ++round.ready;
                wakeMain();
            }
            for (const auto& change : snapshot.changes) {
                if (change.type != cloud::DocumentChange::Type::added) continue;
                const int n = static_cast<int>(change.document.data.value(QStringLiteral("n")).toLongLong());
                if (n < 0 || n >= round.messages) continue;
                const auto index = static_cast<std::size_t>(n);
                const BenchClock::time_point sent{BenchClock::duration{round.sentAt[index].load()}};
                {
                    const std::lock_guard lock(round.mutex);
                    round.samples.push_back(std::chrono::duration<double, std::milli>(arrived - sent).count());
                }
                if (++round.received[index] == round.listeners) wakeMain();
            }
        });
}

// A thread with its own event loop holding some of the listening clients, as a separate program
// would. Its clients are made, used and destroyed on it.
class ClientThread {
public:
    ClientThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
    }
    ~ClientThread() {
        run([this] {
            clients_.clear();
            context_.reset();
            anchor_.moveToThread(QCoreApplication::instance()->thread());  // destroyed on the main thread
        });
        thread_.quit();
        thread_.wait();
    }
    ClientThread(const ClientThread&) = delete;
    ClientThread& operator=(const ClientThread&) = delete;

    // Runs `work` on the thread without waiting for it.
    void post(std::function<void()> work) {
        QMetaObject::invokeMethod(&anchor_, std::move(work), Qt::QueuedConnection);
    }
    // Runs `work` on the thread and waits for it.
    void run(std::function<void()> work) {
        QMetaObject::invokeMethod(&anchor_, std::move(work), Qt::BlockingQueuedConnection);
    }

    // On the thread: a new client listening to the room.
    void addListener(LiveRound& round, const QUrl& url, const QString& folder, const QString& email,
                     const QString& room) {
        if (!context_) context_ = std::make_unique<QObject>();
        clients_.push_back(std::make_unique<BenchClient>(url, folder, email));
        listenTo(round, *clients_.back(), context_.get(), room);
    }

private:
    QThread thread_;
    QObject anchor_;
    std::unique_ptr<QObject> context_;                   // on the thread
    std::vector<std::unique_ptr<BenchClient>> clients_;  // on the thread
};

double millisecondsBetween(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Client A sets one message document at a time; every listening client runs a live query on the
// room (newest 20 messages). A sample is the time from A's call to the snapshot that shows the
// message at one listener; the next message goes once every listener has it. The listeners share
// the main thread (with A), or are spread over client threads of their own. Inside the service, a
// probe times each message's commit until the last frame it caused was written.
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
    const auto clientFolderOf = [&](int n) { return clientFolder + QStringLiteral("/c%1").arg(n); };
    const auto emailOf = [](int n) { return QStringLiteral("bench%1@example.com").arg(n); };
    const int writerId = ++made;
    BenchClient writer(url, clientFolderOf(writerId), emailOf(writerId));

    struct Setup {
        int listeners;
        int threads;  // 0: the listeners share the main thread with the writer
        int messages;
    };
    for (const auto& setup : {Setup{1, 0, 300}, Setup{200, 0, 40}, Setup{200, 4, 200}}) {
        const QString room = QStringLiteral("rooms/r%1t%2/messages").arg(setup.listeners).arg(setup.threads);
        LiveRound round(setup.listeners, setup.messages);
        std::vector<std::unique_ptr<BenchClient>> mainListeners;
        QObject mainContext;
        std::vector<std::unique_ptr<ClientThread>> threads;
        for (int t = 0; t < setup.threads; ++t) threads.push_back(std::make_unique<ClientThread>());
        if (setup.threads == 0) {
            for (int i = 0; i < setup.listeners; ++i) {
                const int id = ++made;
                mainListeners.push_back(std::make_unique<BenchClient>(url, clientFolderOf(id), emailOf(id)));
                listenTo(round, *mainListeners.back(), &mainContext, room);
            }
        }
        for (int t = 0; t < setup.threads; ++t) {
            std::vector<int> ids;  // the listeners are dealt to the threads in turn
            for (int i = t; i < setup.listeners; i += setup.threads) ids.push_back(made + 1 + i);
            auto& thread = *threads[static_cast<std::size_t>(t)];
            thread.post([&, ids, &thread = thread] {
                for (const int id : ids) thread.addListener(round, url, clientFolderOf(id), emailOf(id), room);
            });
        }
        if (setup.threads > 0) made += setup.listeners;
        if (!runUntil([&] { return round.ready.load() == setup.listeners; }, 120'000)) {
            std::fprintf(stderr, "the listeners never got their first snapshot\n");
            std::exit(1);
        }

        std::mutex timingsMutex;
        std::vector<server::FanOutTiming> timings;
        service.onIoThread([&] {
            service.documents().setFanOutProbe([&](const server::FanOutTiming& timing) {
                const std::lock_guard lock(timingsMutex);
                timings.push_back(timing);
            });
        });
        const auto start = BenchClock::now();
        for (int n = 0; n < setup.messages; ++n) {
            const auto index = static_cast<std::size_t>(n);
            round.sentAt[index] = BenchClock::now().time_since_epoch().count();
            runToEnd(writer.store->collection(room)
                         .doc(QStringLiteral("m%1").arg(n))
                         .set({{QStringLiteral("n"), qint64{n}}}),
                     "commit");
            if (!runUntil([&] { return round.received[index].load() >= setup.listeners; }, 30'000)) {
                std::fprintf(stderr, "message %d never reached every listener\n", n);
                std::exit(1);
            }
        }
        const double elapsed = millisecondsSince(start);
        service.onIoThread([&] { service.documents().setFanOutProbe({}); });

        const std::lock_guard samplesLock(round.mutex);
        const std::string where = setup.threads == 0 ? std::string("on the writer's thread")
                                                     : "over " + std::to_string(setup.threads) + " client threads";
        std::printf(
            "live query latency, commit at client A to snapshot at client B over loopback, %d listening "
            "client(s) %s: %zu samples, p50 %.2f ms, p99 %.2f ms (%d messages in %.0f ms)\n",
            setup.listeners, where.c_str(), round.samples.size(), percentile(round.samples, 0.5),
            percentile(round.samples, 0.99), setup.messages, elapsed);

        const std::lock_guard timingsLock(timingsMutex);
        std::vector<double> fromStart, fromDurable, queuing;
        std::size_t fewest = SIZE_MAX, most = 0;
        for (const auto& timing : timings) {
            if (timing.frames == 0) continue;
            fromStart.push_back(millisecondsBetween(timing.commitStarted, timing.lastFrameWritten));
            fromDurable.push_back(millisecondsBetween(timing.commitDurable, timing.lastFrameWritten));
            queuing.push_back(millisecondsBetween(timing.commitDurable, timing.framesQueued));
            fewest = std::min(fewest, timing.frames);
            most = std::max(most, timing.frames);
        }
        if (fromStart.empty()) {
            std::fprintf(stderr, "the service timed no fan-out\n");
            std::exit(1);
        }
        std::printf(
            "  service's own time, commit to the last of its frames written (%zu commits, %zu-%zu frames each): "
            "p50 %.2f ms, p99 %.2f ms; from the commit durable: p50 %.2f ms, p99 %.2f ms, of which queuing "
            "the frames p50 %.2f ms, p99 %.2f ms\n",
            fromStart.size(), fewest, most, percentile(fromStart, 0.5), percentile(fromStart, 0.99),
            percentile(fromDurable, 0.5), percentile(fromDurable, 0.99), percentile(queuing, 0.5),
            percentile(queuing, 0.99));
        std::fflush(stdout);
        threads.clear();  // each destroys its clients on its own thread
    }
    service.stop();
}

// One listen socket acting for a signed-in user, counting the snapshots it gets.
struct ListenSocket {
    QWebSocket socket;
    int snapshots = 0;
    int errors = 0;

    ListenSocket(const QUrl& service, const QString& token) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QStringLiteral("snapshot"))) ++snapshots;
            if (message.contains(QStringLiteral("targetError"))) ++errors;
        });
        QUrl url = service;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/v1/store:listen"));
        socket.open(url);
        if (!runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10'000)) {
            std::fprintf(stderr, "the listen socket did not open\n");
            std::exit(1);
        }
        send({{QStringLiteral("auth"), token}});
    }
    void send(const QJsonObject& message) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // A live query of one dealership's service orders.
    void listenToOrdersOf(int targetId, const QString& dealershipId) {
        const QJsonObject pinned{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "dealershipId"}}},
                                                             {"op", "EQUAL"},
                                                             {"value", QJsonObject{{"stringValue", dealershipId}}}}}};
        const QJsonObject query{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "serviceOrders"}}}}, {"where", pinned}}}};
        send({{QStringLiteral("addTarget"), QJsonObject{{"targetId", targetId}, {"query", query}}}});
    }
};

// Sends a target and waits for its answer: true for a snapshot, false for a refusal.
bool addTargetAndWait(ListenSocket& socket, const QJsonObject& target) {
    const int answered = socket.snapshots + socket.errors;
    const int refused = socket.errors;
    socket.send({{QStringLiteral("addTarget"), target}});
    if (!runUntil([&] { return socket.snapshots + socket.errors > answered; }, 30'000)) {
        std::fprintf(stderr, "a target got no answer\n");
        std::exit(1);
    }
    return socket.errors == refused;
}

// Staff of a dealership query and write its service orders, as decided by their member document.
void allowStaffOrders(server::CloudServer& service) {
    service.accessRules().add({"serviceOrders/{orderId}",
                               {},
                               [](const store::QueryRequest& r) { return server::isStaffScopedQuery(r); },
                               [](const store::WriteRequest& r) {
                                   const auto& fields = r.after ? r.after->fields : store::Map{};
                                   const auto dealership = fields.find("dealershipId");
                                   return dealership != fields.end() &&
                                          dealership->second.kind() == Value::Kind::string &&
                                          server::isActiveStaff(r.reader, r.auth, dealership->second.asString());
                               }});
}

// The writer sets `commits` new orders of dealership d0 one at a time: each call to its answer, in ms.
std::vector<double> timeOrderCommits(BenchClient& writer, int& written, int commits) {
    std::vector<double> samples;
    for (int i = 0; i < commits; ++i) {
        const auto start = BenchClock::now();
        runToEnd(writer.store->doc(QStringLiteral("serviceOrders/o%1").arg(++written))
                     .set({{QStringLiteral("dealershipId"), QStringLiteral("d0")},
                           {QStringLiteral("number"), qint64{written}}}),
                 "commit");
        samples.push_back(millisecondsSince(start));
    }
    return samples;
}

// Commit latency at a writing client while other dealerships' staff listen: with one query target,
// then with 2,000 (20 sockets of 100 targets, each pinned to another dealership's service orders).
// A commit that concerns none of them should cost the same either way.
void commitLatencyBesideListeners(const std::filesystem::path& folder) {
    server::ServerConfig config;
    config.dataFolder = folder / "listeners";
    config.passwordCost = server::PasswordCost::minimal();
    config.limits.attemptsPerAddress = 100'000;
    server::CloudServer service(config);
    allowStaffOrders(service);
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));
    const QString clientFolder = QString::fromStdString((folder / "listener-clients").string());
    BenchClient writer(url, clientFolder + QStringLiteral("/writer"), QStringLiteral("writer@example.com"));
    BenchClient staff(url, clientFolder + QStringLiteral("/staff"), QStringLiteral("staff@example.com"));
    constexpr int sockets = 20, targetsPerSocket = 100;
    const std::string writerUid = writer.auth->currentUser()->uid.toStdString();
    const std::string staffUid = staff.auth->currentUser()->uid.toStdString();
    service.onIoThread([&] {
        CommitRequest members;
        members.writes.push_back(Write::set(ResourcePath::parse("dealerships/d0/members/" + writerUid),
                                            {{"role", "asesor"}, {"active", true}}));
        for (int d = 1; d <= sockets * targetsPerSocket; ++d) {
            members.writes.push_back(
                Write::set(ResourcePath::parse("dealerships/d" + std::to_string(d) + "/members/" + staffUid),
                           {{"role", "mecanico"}, {"active", true}}));
            if (members.writes.size() == maxWritesPerCommit) {
                service.documents().commitAsServer(members);
                members.writes.clear();
            }
        }
        if (!members.writes.empty()) service.documents().commitAsServer(members);
    });
    QString token;
    runToEnd(
        [](cloud::AuthClient& auth, QString& token) -> QCoro::Task<> {
            token = (co_await auth.getIdTokenResult()).token;
        }(*staff.auth, token),
        "token");

    int written = 0;
    const auto measure = [&](int commits) { return timeOrderCommits(writer, written, commits); };
    std::vector<std::unique_ptr<ListenSocket>> listening;
    // Until every target has its first snapshot; false when one was refused or time ran out.
    const auto listenUntil = [&](int targets) {
        int snapshots = 0, errors = 0;
        const auto count = [&] {
            snapshots = errors = 0;
            for (const auto& socket : listening) {
                snapshots += socket->snapshots;
                errors += socket->errors;
            }
            return errors > 0 || snapshots >= targets;
        };
        return runUntil(count, 120'000) && errors == 0;
    };

    listening.push_back(std::make_unique<ListenSocket>(url, token));
    listening.back()->listenToOrdersOf(1, QStringLiteral("d1"));
    if (!listenUntil(1)) {
        std::fprintf(stderr, "the query target never got its first snapshot\n");
        std::exit(1);
    }
    measure(50);  // warm-up
    const auto one = measure(500);

    for (int s = 1; s < sockets; ++s) listening.push_back(std::make_unique<ListenSocket>(url, token));
    for (int s = 0; s < sockets; ++s) {
        for (int t = s == 0 ? 1 : 0; t < targetsPerSocket; ++t) {
            listening[static_cast<std::size_t>(s)]->listenToOrdersOf(
                t + 1, QStringLiteral("d%1").arg(s * targetsPerSocket + t + 1));
        }
    }
    if (!listenUntil(sockets * targetsPerSocket)) {
        std::fprintf(stderr, "the query targets never got their first snapshot\n");
        std::exit(1);
    }
    measure(50);
    const auto many = measure(500);
    // The first socket alone again: what the store's growth alone changed.
    listening.resize(1);
    for (int t = 2; t <= targetsPerSocket; ++t) listening[0]->send({{QStringLiteral("removeTarget"), t}});
    measure(50);
    const auto oneAgain = measure(500);
    std::printf(
        "commit latency beside unrelated listeners (writer's set to its answer, 500 commits each): 1 query "
        "target p50 %.2f ms, p99 %.2f ms; %d query targets on %d sockets p50 %.2f ms, p99 %.2f ms; 1 query "
        "target again p50 %.2f ms, p99 %.2f ms\n",
        percentile(one, 0.5), percentile(one, 0.99), sockets * targetsPerSocket, sockets, percentile(many, 0.5),
        percentile(many, 0.99), percentile(oneAgain, 0.5), percentile(oneAgain, 0.99));
    listening.clear();
    service.stop();
}

// Commit latency at one dealership's staff while an account of another dealership tries to hold
// thousands of distinct query shapes on serviceOrders (a filter on another field in each): past
// the bound on shapes per account and collection they are refused, and the commit should cost
// about what it costs beside an idle service.
void commitLatencyBesideManyShapes(const std::filesystem::path& folder) {
    server::ServerConfig config;
    config.dataFolder = folder / "shapes";
    config.passwordCost = server::PasswordCost::minimal();
    config.limits.attemptsPerAddress = 100'000;
    config.onMissingIndex = [](const std::string&) {};  // the hostile shapes have no declared index
    server::CloudServer service(config);
    allowStaffOrders(service);
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));
    const QString clientFolder = QString::fromStdString((folder / "shapes-clients").string());
    BenchClient writer(url, clientFolder + QStringLiteral("/writer"), QStringLiteral("writer@example.com"));
    BenchClient hostile(url, clientFolder + QStringLiteral("/hostile"), QStringLiteral("hostile@example.com"));
    service.onIoThread([&] {
        CommitRequest members;
        members.writes.push_back(
            Write::set(ResourcePath::parse("dealerships/d0/members/" + writer.auth->currentUser()->uid.toStdString()),
                       {{"role", "asesor"}, {"active", true}}));
        members.writes.push_back(
            Write::set(ResourcePath::parse("dealerships/d1/members/" + hostile.auth->currentUser()->uid.toStdString()),
                       {{"role", "admin"}, {"active", true}}));
        service.documents().commitAsServer(members);
    });
    QString token;
    runToEnd(
        [](cloud::AuthClient& auth, QString& token) -> QCoro::Task<> {
            token = (co_await auth.getIdTokenResult()).token;
        }(*hostile.auth, token),
        "token");

    int written = 0;
    const auto measure = [&](int commits) { return timeOrderCommits(writer, written, commits); };
    measure(50);  // warm-up
    const auto idle = measure(500);

    constexpr int sockets = 16, targetsPerSocket = 250;
    std::vector<std::unique_ptr<ListenSocket>> listening;
    for (int s = 0; s < sockets; ++s) listening.push_back(std::make_unique<ListenSocket>(url, token));
    const QJsonObject ownDealership{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "dealershipId"}}},
                                                                {"op", "EQUAL"},
                                                                {"value", QJsonObject{{"stringValue", "d1"}}}}}};
    int held = 0, refused = 0;
    for (int t = 0; t < sockets * targetsPerSocket; ++t) {
        const QJsonObject shaped{
            {"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", QStringLiteral("f%1").arg(t)}}},
                                        {"op", "EQUAL"},
                                        {"value", QJsonObject{{"stringValue", "x"}}}}}};
        const QJsonObject both{
            {"compositeFilter", QJsonObject{{"op", "AND"}, {"filters", QJsonArray{ownDealership, shaped}}}}};
        const QJsonObject query{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "serviceOrders"}}}}, {"where", both}}}};
        const bool taken =
            addTargetAndWait(*listening[std::size_t(t % sockets)], {{"targetId", t + 1}, {"query", query}});
        (taken ? held : refused) += 1;
    }
    measure(50);
    const auto beside = measure(500);
    std::printf(
        "commit latency beside one account's many query shapes (another dealership's order set to its answer, "
        "500 commits each): idle p50 %.2f ms, p99 %.2f ms; beside %d distinct shapes tried (%d held, %d refused) "
        "p50 %.2f ms, p99 %.2f ms; p50 ratio %.2f (goal: at most 1.5)\n",
        percentile(idle, 0.5), percentile(idle, 0.99), sockets * targetsPerSocket, held, refused,
        percentile(beside, 0.5), percentile(beside, 0.99), percentile(beside, 0.5) / percentile(idle, 0.5));
    std::fflush(stdout);
    listening.clear();
    service.stop();
}

}  // namespace

// The resident memory of a process, in MiB.
double residentMiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts the service program (velmorant-cloud) on a free loopback port with a data folder of its
// own; gives the address it serves. Exits the bench when it does not start.
QUrl startProgram(QProcess& program, const std::filesystem::path& data, QStringList arguments = {}) {
    program.start(QStringLiteral(VELMORANT_CLOUD_PROGRAM),
                  QStringList{"--data", QString::fromStdString(data.string()), "--listen", "127.0.0.1:0"} + arguments);
    QUrl url;
    runUntil(
        [&] {
            if (program.state() == QProcess::NotRunning) return true;
            while (!url.isValid() && program.canReadLine()) {
                const auto match = QRegularExpression(QStringLiteral(R"(listening on (http://127\.0\.0\.1:\d+))"))
                                       .match(QString::fromUtf8(program.readLine()));
                if (match.hasMatch()) url = QUrl(match.captured(1));
            }
            return url.isValid();
        },
        30'000);
    if (!url.isValid()) {
        std::fprintf(stderr, "velmorant-cloud did not start\n");
        std::exit(1);
    }
    return url;
}

QString idTokenOf(BenchClient& client) {
    QString token;
    runToEnd(
        [](cloud::AuthClient& auth, QString& token) -> QCoro::Task<> {
            token = (co_await auth.getIdTokenResult()).token;
        }(*client.auth, token),
        "token");
    return token;
}

void stopProgram(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(10'000)) program.kill();
}

// Listen sockets filled to their bounds by one ordinary account of the service program
// (velmorant-cloud, run as its own process beside this one): 64 sockets (as many as one address may
// open), each adding targets of about 4 KiB of query text (an owner's vehicles, pinned to a long
// plate of its own) until the service refuses them. The address's share is raised to the whole
// service's room, so the sockets fill what many addresses could. The figure is the service
// process's resident memory before and after.
void listenMemoryAtTheBound(const std::filesystem::path& folder) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The account's share is raised with the address's, so one account fills the service's room.
    const QUrl url = startProgram(program, folder / "listen-memory",
                                  {"--listen-address-mib", "64", "--listen-account-kib", "65536"});
    const qint64 pid = program.processId();
    BenchClient owner(url, QString::fromStdString((folder / "listen-memory-client").string()),
                      QStringLiteral("owner@example.com"));
    const QString token = idTokenOf(owner);
    const QString uid = owner.auth->currentUser()->uid;

    constexpr int sockets = 63;  // the 64th connection of the address is the client's own
    std::vector<std::unique_ptr<ListenSocket>> listening;
    for (int i = 0; i < sockets; ++i) listening.push_back(std::make_unique<ListenSocket>(url, token));
    runUntil([&] { return false; }, 500);
    const double before = residentMiB(pid);
    const auto pinned = [](const char* field, const QString& value) {
        return QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", field}}},
                                                       {"op", "EQUAL"},
                                                       {"value", QJsonObject{{"stringValue", value}}}}}};
    };
    int added = 0;
    double peak = before;
    for (int i = 0; i < sockets; ++i) {
        ListenSocket& socket = *listening[std::size_t(i)];
        for (int target = 1; socket.errors == 0 && target <= 1000; ++target) {
            const QString plate = QStringLiteral("%1-%2-").arg(i).arg(target) + QString(4000, QLatin1Char('P'));
            const QJsonObject both{
                {"compositeFilter",
                 QJsonObject{{"op", "AND"}, {"filters", QJsonArray{pinned("ownerUid", uid), pinned("plate", plate)}}}}};
            const QJsonObject query{
                {"parent", ""},
                {"structuredQuery",
                 QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "vehicles"}}}}, {"where", both}}}};
            socket.send({{QStringLiteral("addTarget"), QJsonObject{{"targetId", target}, {"query", query}}}});
            if (!runUntil([&] { return socket.snapshots + socket.errors >= target; }, 10'000)) {
                std::fprintf(stderr, "a target got no answer\n");
                std::exit(1);
            }
            added += socket.errors == 0 ? 1 : 0;
        }
        peak = std::max(peak, residentMiB(pid));
    }
    runUntil([&] { return false; }, 500);
    const double after = residentMiB(pid);
    std::printf(
        "listen memory: %d sockets of one account, %d targets of about 4 KiB held (each socket refused at its "
        "bound); service resident %.0f MiB before, %.0f MiB after, %.0f MiB at most (goal: under 300 MiB)\n",
        sockets, added, before, after, std::max(peak, after));
    std::fflush(stdout);
    listening.clear();
    stopProgram(program);
}

// One account's queries naming long field paths, each new (each its own query shape): 300 whose
// paths take about 900 KB (refused) and 300 at the bound (1,500 bytes; answered, each a shape no
// index serves). The figures are the service process's resident memory and the bytes it logged.
void longPathQueries(const std::filesystem::path& folder) {
    QProcess program;  // standard error read here: the log is measured
    const QUrl url = startProgram(program, folder / "paths");
    const qint64 pid = program.processId();
    qint64 logBytes = 0;
    qsizetype longestLine = 0;
    QByteArray partial;
    const auto readLog = [&] {
        partial += program.readAllStandardError();
        logBytes += partial.size();
        qsizetype end = 0;
        while ((end = partial.indexOf('\n')) >= 0) {
            longestLine = std::max(longestLine, end);
            partial.remove(0, end + 1);
        }
        logBytes -= partial.size();
    };
    BenchClient owner(url, QString::fromStdString((folder / "paths-client").string()),
                      QStringLiteral("owner@example.com"));
    const QString token = idTokenOf(owner);
    const QString uid = owner.auth->currentUser()->uid;
    QNetworkAccessManager network;
    const auto query = [&](const QString& path) {
        const auto pinned = [](const QString& field, const QString& value) {
            return QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", field}}},
                                                           {"op", "EQUAL"},
                                                           {"value", QJsonObject{{"stringValue", value}}}}}};
        };
        const QJsonObject both{
            {"compositeFilter",
             QJsonObject{{"op", "AND"}, {"filters", QJsonArray{pinned("ownerUid", uid), pinned(path, "x")}}}}};
        const QJsonObject body{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "vehicles"}}}}, {"where", both}}}};
        QNetworkRequest request(QUrl(url.toString() + "/v1/store:runQuery"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        runUntil([&] { return reply->isFinished(); }, 30'000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        readLog();
        return status;
    };
    query("plate");  // the first query's own costs (connection, statements) before the figure
    runUntil([&] { return false; }, 500);
    readLog();
    const double before = residentMiB(pid);
    const qint64 logBefore = logBytes;
    int refused = 0;
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        const QString huge = QStringLiteral("p%1").arg(i) + QString(900'000, QLatin1Char('x'));
        refused += query(huge) == 400 ? 1 : 0;
    }
    for (int i = 0; i < 300; ++i) {
        const QString atTheBound =
            QStringLiteral("q%1").arg(i, 4, 10, QLatin1Char('0')) + QString(1495, QLatin1Char('y'));
        answered += query(atTheBound) == 200 ? 1 : 0;
    }
    runUntil([&] { return false; }, 500);
    readLog();
    const double after = residentMiB(pid);
    std::printf(
        "long paths: 300 queries with a new 900 KB path (%d refused) and 300 with a new 1,500-byte path (%d "
        "answered, each a shape without an index); service resident %.1f MiB before, %.1f MiB after (+%.1f; goal: "
        "within 8 MiB); log +%lld bytes (goal: within 1 MiB), longest line %lld bytes\n",
        refused, answered, before, after, after - before, static_cast<long long>(logBytes - logBefore),
        static_cast<long long>(longestLine));
    std::fflush(stdout);
    stopProgram(program);
}

// Upload bodies that never come: 250 connections with no account (50 from each of five loopback
// addresses, within the connections one address may open), each declaring 10 MiB less 1 KiB and
// sending it slowly (1 KiB a connection every 200 ms for ten seconds). The figure is the service
// process's resident memory before, at its highest and after (goal: within 32 MiB of before).
void stalledUploads(const std::filesystem::path& folder) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QUrl url = startProgram(program, folder / "stalled");
    const qint64 pid = program.processId();
    runUntil([&] { return false; }, 500);
    const double before = residentMiB(pid);
    constexpr int addresses = 5;
    constexpr int perAddress = 50;
    const QByteArray head =
        "POST /v0/b/default/o?name=bench%2Fa.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: image/jpeg\r\nContent-Length: " +
        QByteArray::number((10 << 20) - 1024) + "\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int a = 0; a < addresses; ++a) {
        for (int i = 0; i < perAddress; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(a + 1)));
            socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(url.port()));
            socket->write(head);
            sockets.push_back(std::move(socket));
        }
    }
    double peak = before;
    const QByteArray piece(1024, 'x');
    for (int round = 0; round < 50; ++round) {
        for (auto& socket : sockets)
            if (socket->state() == QAbstractSocket::ConnectedState) socket->write(piece);
        runUntil([&] { return false; }, 200);
        peak = std::max(peak, residentMiB(pid));
    }
    const auto open = std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    });
    const auto answered = std::count_if(sockets.begin(), sockets.end(),
                                        [](const auto& socket) { return socket->peek(12).startsWith("HTTP/1.1 401"); });
    sockets.clear();
    runUntil([&] { return false; }, 1000);
    const double after = residentMiB(pid);
    std::printf(
        "stalled uploads: %d connections without an account, each declaring 10 MiB - 1 KiB and sending 1 KiB a "
        "200 ms; %ld answered 401 on their head, %ld still open after 10 s; service resident %.0f MiB before, "
        "%.0f MiB at most, %.0f MiB after (goal: within 32 MiB of before)\n",
        addresses * perAddress, static_cast<long>(answered), static_cast<long>(open), before, peak, after);
    std::fflush(stdout);
    stopProgram(program);
}

// One ordinary account's 4 service orders of about 1 MB each (written beforehand through an
// in-process service on the same data folder), listened to by 512 query targets on 8 sockets
// that differ only in their limit, against the service program run as its own process: once with
// the default bounds, once with the result bounds raised out of the way, so the documents are
// held once only because results share them. The figure is the service's resident memory.
void listenResultsMemory(const std::filesystem::path& folder) {
    const std::filesystem::path data = folder / "listen-results";
    QString token, uid;
    {
        server::ServerConfig config;
        config.dataFolder = data;
        config.passwordCost = server::PasswordCost::minimal();
        server::CloudServer service(config);
        service.start();
        BenchClient owner(QUrl(QString::fromStdString(service.baseUrl())),
                          QString::fromStdString((folder / "listen-results-client").string()),
                          QStringLiteral("owner@example.com"));
        runToEnd(
            [](cloud::AuthClient& auth, QString& token) -> QCoro::Task<> {
                token = (co_await auth.getIdTokenResult()).token;
            }(*owner.auth, token),
            "token");
        uid = owner.auth->currentUser()->uid;
        service.onIoThread([&] {
            CommitRequest orders;
            for (int i = 1; i <= 4; ++i)
                orders.writes.push_back(Write::set(ResourcePath::parse("serviceOrders/big" + std::to_string(i)),
                                                   {{"dealershipId", "d1"},
                                                    {"ownerUid", uid.toStdString()},
                                                    {"status", "abierta"},
                                                    {"complaint", std::string(1'000'000, char('a' + i))}}));
            service.documents().commitAsServer(orders);
        });
        service.stop();
    }
    const QJsonObject owned{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "ownerUid"}}},
                                                        {"op", "EQUAL"},
                                                        {"value", QJsonObject{{"stringValue", uid}}}}}};
    struct Round {
        const char* name;
        QStringList bounds;
    };
    for (const auto& round :
         {Round{"default bounds", {}}, Round{"result bounds raised",
                                             {"--results-socket-mib", "65536", "--results-account-mib", "65536",
                                              "--results-address-mib", "65536"}}}) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QUrl url = startProgram(program, data, round.bounds);
        const qint64 pid = program.processId();
        constexpr int sockets = 8, targetsPerSocket = 64;
        std::vector<std::unique_ptr<ListenSocket>> listening;
        for (int i = 0; i < sockets; ++i) listening.push_back(std::make_unique<ListenSocket>(url, token));
        runUntil([&] { return false; }, 500);
        const double before = residentMiB(pid);
        double peak = before;
        int held = 0, refused = 0;
        for (int t = 0; t < sockets * targetsPerSocket; ++t) {
            const QJsonObject query{
                {"parent", ""},
                {"structuredQuery", QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "serviceOrders"}}}},
                                                {"where", owned},
                                                {"limit", 4 + t}}}};
            const bool taken =
                addTargetAndWait(*listening[std::size_t(t % sockets)], {{"targetId", t + 1}, {"query", query}});
            (taken ? held : refused) += 1;
            if (t % 32 == 31) peak = std::max(peak, residentMiB(pid));
        }
        runUntil([&] { return false; }, 500);
        const double after = residentMiB(pid);
        std::printf(
            "listen results memory (%s): 4 orders of about 1 MB, %d targets differing only in limit from one "
            "account, %d held, %d refused; service resident %.0f MiB before, %.0f MiB after, %.0f MiB at most "
            "(goal: under 300 MiB)\n",
            round.name, sockets * targetsPerSocket, held, refused, before, after, std::max(peak, after));
        std::fflush(stdout);
        listening.clear();
        stopProgram(program);
    }
}

namespace {

// A busy front desk's day, written as the app writes it (the fields of its orders, items,
// payments, status changes and chat messages; each write's document as the store holds it after
// the write), counted as the write pace counts: documents written, and their whole stored size
// after each write. 40 orders (a busy service department's day); each opened, its mechanic
// assigned, 6 line items (each saved with the order's new estimate), a diagnosis, 8 photos on
// arrival and 8 on delivery (each added to the order), 5 status changes and the customer's answer
// to the quote, 2 payments and 6 chat messages.
void frontDeskDay(const std::filesystem::path& folder) {
    DocumentStore store(std::make_unique<SqliteEngine>((folder / "front-desk.db").string()));
    std::int64_t writes = 0, bytes = 0;
    const WriteCheck count = [&](const ResourcePath&, const std::optional<Document>&,
                                 const std::optional<Document>& after, DocumentReader&) {
        ++writes;
        if (after) bytes += static_cast<std::int64_t>(documentSize(after->path, after->fields));
        return true;
    };
    const auto put = [&](const std::string& path, const Map& fields) {
        store.commit({{Write::set(ResourcePath::parse(path), fields)}, {}}, count);
    };
    const std::string advisor = "Xq7PzL2mVb9TnR4sKw1Y";  // ids as the service makes them: 20 characters
    std::int64_t at = 0;
    const auto history = [&](const char* status) {
        return Value(Map{{"status", status}, {"at", benchTime(++at)}, {"byUid", advisor}});
    };
    const auto photo = [](int order, int n) {
        return Value("https://cloud.taller.example/v0/b/default/o/dealerships%2Fd1%2Forders%2Fo" +
                     std::to_string(order) + "%2F" + std::to_string(n) +
                     ".jpg?alt=media&token=7c1e4a52-2f0b-4d9e-9a63-0b5d3c8e1f27");
    };
    for (int o = 0; o < 40; ++o) {
        const std::string path = "serviceOrders/o" + std::to_string(o) + "Ab3dEf5gHi7jKl9m";
        Map order{{"dealershipId", "d1KsT3uVw5xYz7AbCdEf"},
                  {"vehicleId", "v1KsT3uVw5xYz7AbCdEf"},
                  {"ownerUid", "u1KsT3uVw5xYz7AbCdEf"},
                  {"ownerName", "María Fernanda Gutiérrez López"},
                  {"vehicleLabel", "Toyota Corolla 2019 ABC-1234"},
                  {"status", "abierta"},
                  {"advisorUid", advisor},
                  {"mechanicUid", nullptr},
                  {"kmIn", std::int64_t{84'512}},
                  {"kmOut", nullptr},
                  {"complaint", std::string(160, 'c')},
                  {"diagnosis", nullptr},
                  {"estimate", Map{{"subtotal", 0}, {"tax", 0}, {"total", 0}, {"currency", "MXN"}}},
                  {"approval", Map{{"status", "pending"}, {"at", nullptr}, {"byUid", nullptr}}},
                  {"photosBefore", Array{}},
                  {"photosAfter", Array{}},
                  {"statusHistory", Array{history("abierta")}},
                  {"promisedAt", benchTime(86'400)},
                  {"createdBy", advisor},
                  {"createdAt", benchTime(++at)},
                  {"updatedAt", benchTime(at)}};
        put(path, order);
        order["mechanicUid"] = "m1KsT3uVw5xYz7AbCdEf";
        put(path, order);
        double subtotal = 0;
        for (int i = 0; i < 6; ++i) {
            put(path + "/items/i" + std::to_string(i) + "KsT3uVw5xYz7AbC", {{"description", std::string(40, 'd')},
                                                                            {"quantity", 2},
                                                                            {"unitPrice", 450.5},
                                                                            {"kind", "part"},
                                                                            {"total", 901.0},
                                                                            {"approved", nullptr},
                                                                            {"createdAt", benchTime(++at)},
                                                                            {"updatedAt", benchTime(at)}});
            subtotal += 901.0;
            order["estimate"] = Map{{"subtotal", subtotal}, {"tax", 0}, {"total", subtotal}, {"currency", "MXN"}};
            put(path, order);
        }
        order["diagnosis"] = std::string(300, 'g');
        put(path, order);
        for (const char* photos : {"photosBefore", "photosAfter"}) {
            for (int n = 0; n < 8; ++n) {
                Array list = order[photos].asArray();
                list.push_back(photo(o, n + (photos[6] == 'B' ? 0 : 8)));
                order[photos] = std::move(list);
                put(path, order);
            }
        }
        for (const char* status : {"diagnostico", "cotizada", "en_proceso", "lista", "entregada", "aprobada"}) {
            Array list = order["statusHistory"].asArray();
            list.push_back(history(status));
            order["statusHistory"] = std::move(list);
            order["status"] = status;
            put(path, order);
        }
        for (int p = 0; p < 2; ++p) {
            put(path + "/payments/p" + std::to_string(p) + "KsT3uVw5xYz7AbC", {{"amount", subtotal / 2},
                                                                               {"currency", "MXN"},
                                                                               {"method", "card"},
                                                                               {"receivedBy", advisor},
                                                                               {"note", std::string(40, 'n')},
                                                                               {"createdAt", benchTime(++at)}});
        }
        for (int m = 0; m < 6; ++m) {
            put("chats/c" + std::to_string(o) + "KsT3uVw5xYz7AbCd/messages/m" + std::to_string(m) + "sT3uVw5xYz7AbC",
                {{"senderUid", advisor},
                 {"type", "text"},
                 {"text", std::string(120, 't')},
                 {"dealershipId", "d1KsT3uVw5xYz7AbCdEf"},
                 {"createdAt", benchTime(++at)}});
        }
    }
    server::ServerConfig defaults;
    std::printf("front desk day: 40 orders, %lld writes, %.2f MiB written (bursts: %lld writes, %.0f MiB)\n",
                static_cast<long long>(writes), bytes / 1048576.0,
                static_cast<long long>(defaults.writeBurstPerAccount),
                defaults.writtenBytesBurstPerAccount / 1048576.0);
}

// Free bytes of the disk that holds `folder`.
std::int64_t freeBytesOf(const std::filesystem::path& folder) {
    return static_cast<std::int64_t>(std::filesystem::space(folder).available);
}

// The disk floor set 300 MiB below the free space (the machine's disk is shared: the data folder's
// growth is printed, not the free space's fall); one free account (staff of its own new
// dealership) sends orders of 900 KB as fast as it can (four commits in flight, each sent again as
// soon as it is answered, whatever the answer) for 30 s. Meanwhile, at 10, 20 and 30 s, another
// dealership's advisor opens an order and a customer renames themself through the app's client:
// each must land (the client's queue waits out a refusal for now).
void diskFloorUnderAFlood(const std::filesystem::path& folder) {
    server::ServerConfig config;
    config.dataFolder = folder / "floor";
    std::filesystem::create_directories(config.dataFolder);
    config.passwordCost = server::PasswordCost::minimal();
    config.limits.attemptsPerAddress = 100'000;
    const std::int64_t freeAtStart = freeBytesOf(config.dataFolder);
    config.minFreeDiskBytes = freeAtStart - (std::int64_t(300) << 20);
    server::CloudServer service(config);
    allowStaffOrders(service);
    const auto own = [](const auto& r) { return r.auth && r.auth->uid == r.parameters.at("uid"); };
    service.accessRules().add({"users/{uid}", own, {}, own});
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));
    const QString clientFolder = QString::fromStdString((folder / "floor-clients").string());
    BenchClient flooder(url, clientFolder + QStringLiteral("/flooder"), QStringLiteral("flooder@example.com"));
    BenchClient advisor(url, clientFolder + QStringLiteral("/advisor"), QStringLiteral("advisor@example.com"));
    BenchClient customer(url, clientFolder + QStringLiteral("/customer"), QStringLiteral("customer@example.com"));
    const auto uidOf = [](BenchClient& client) { return client.auth->currentUser()->uid.toStdString(); };
    service.onIoThread([&] {
        CommitRequest members;
        members.writes.push_back(Write::set(ResourcePath::parse("dealerships/flood/members/" + uidOf(flooder)),
                                            {{"role", "admin"}, {"active", true}}));
        members.writes.push_back(Write::set(ResourcePath::parse("dealerships/d2/members/" + uidOf(advisor)),
                                            {{"role", "asesor"}, {"active", true}}));
        service.documents().commitAsServer(members);
    });

    const QByteArray bearer = "Bearer " + idTokenOf(flooder).toUtf8();
    const auto folderAtStart = static_cast<std::int64_t>(folderBytes(config.dataFolder));
    QNetworkAccessManager network;
    int sent = 0, stored = 0, paced = 0, floor = 0, other = 0, inFlight = 0;
    bool flooding = true;
    std::function<void()> sendOne = [&] {
        const std::string body =
            commitRequestToJson({{Write::set(ResourcePath::parse("serviceOrders/f" + std::to_string(++sent)),
                                             {{"dealershipId", "flood"}, {"notes", std::string(900'000, 'x')}})},
                                 {}})
                .dump();
        QNetworkRequest request(QUrl(url.toString() + QStringLiteral("/v1/store:commit")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", bearer);
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body));
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            --inFlight;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray answer = reply->readAll();
            reply->deleteLater();
            if (status == 200)
                ++stored;
            else if (answer.contains("WRITE_PACE"))
                ++paced;
            else if (answer.contains("DISK_FLOOR"))
                ++floor;
            else
                ++other;
            if (flooding) sendOne();
        });
    };
    const auto start = BenchClock::now();
    for (int i = 0; i < 4; ++i) sendOne();
    std::vector<double> orderMs, renameMs;
    for (int round = 1; round <= 3; ++round) {
        runUntil([&] { return millisecondsSince(start) >= round * 10'000.0; }, 11'000);
        auto timed = [&](QCoro::Task<> write, std::vector<double>& samples, const char* what) {
            const auto began = BenchClock::now();
            runToEnd(std::move(write), what);
            samples.push_back(millisecondsSince(began));
        };
        timed(advisor.store->doc(QStringLiteral("serviceOrders/d2-%1").arg(round))
                  .set({{QStringLiteral("dealershipId"), QStringLiteral("d2")},
                        {QStringLiteral("complaint"), QStringLiteral("Ruido al frenar")}}),
              orderMs, "another dealership's order");
        timed(customer.store->doc(QStringLiteral("users/%1").arg(QString::fromStdString(uidOf(customer))))
                  .set({{QStringLiteral("displayName"), QStringLiteral("Ana %1").arg(round)}}, true),
              renameMs, "a customer's rename");
    }
    flooding = false;
    runUntil([&] { return inFlight == 0; }, 30'000);
    const double seconds = millisecondsSince(start) / 1000.0;
    std::printf(
        "disk floor under a flood: %.0f s, %d commits of 900 KB sent by one account: %d stored (%.1f MiB), "
        "%d refused for its pace, %d at the floor, %d otherwise; the data folder grew %.1f MiB (the floor is "
        "300 MiB away); "
        "another dealership's order %.0f/%.0f/%.0f ms, a customer's rename %.0f/%.0f/%.0f ms (all stored)\n",
        seconds, sent, stored, stored * 900'000 / 1048576.0, paced, floor, other,
        (static_cast<std::int64_t>(folderBytes(config.dataFolder)) - folderAtStart) / 1048576.0, orderMs[0], orderMs[1],
        orderMs[2], renameMs[0], renameMs[1], renameMs[2]);
    std::fflush(stdout);
    service.stop();
}

}  // namespace
// One HTTP/1.1 exchange over a fresh blocking connection from 127.0.0.1 (usable on any thread):
// the answer's status, 0 when none came; `body` gets what followed the head.
int exchange(quint16 port, const QByteArray& request, QByteArray* body = nullptr) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10'000)) return 0;
    socket.write(request);
    QByteArray answer;
    while (socket.waitForReadyRead(10'000)) answer += socket.readAll();
    answer += socket.readAll();
    if (body) *body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

QByteArray jsonPost(const QByteArray& path, const QByteArray& body, const QByteArray& token = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n" +
           (token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n") +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Four addresses each opening 64 connections (all one address may open) that send a head declaring
// a 1 MiB body and nothing more, reopened whenever the service drops them, for 30 s; meanwhile an
// account on another address commits one small document at a time and signs in once a second. The
// figures are how many of its commits and sign-ins succeeded. Default bounds.
void headOnlyConnections(const std::filesystem::path& folder) {
    server::ServerConfig config;
    config.dataFolder = folder / "heads";
    config.passwordCost = server::PasswordCost::minimal();
    server::CloudServer service(config);
    const auto anyone = [](const auto&) { return true; };
    service.accessRules().add({"bench/{id}", anyone, anyone, anyone});
    service.start();
    const quint16 port = service.port();
    const QByteArray credentials = R"({"email":"desk@example.com","password":"secret1"})";
    QByteArray answer;
    exchange(port, jsonPost("/v1/accounts:signUp", credentials), &answer);
    const QByteArray token = QJsonDocument::fromJson(answer).object().value("idToken").toString().toUtf8();

    const QByteArray head =
        "POST /v1/store:commit HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 1048576\r\n\r\n";
    constexpr int addresses = 4, perAddress = 64, seconds = 30;
    std::vector<std::unique_ptr<QTcpSocket>> heads(addresses * perAddress);
    long opened = 0;
    const auto reopen = [&] {
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (heads[i] && heads[i]->state() != QAbstractSocket::UnconnectedState) continue;
            heads[i] = std::make_unique<QTcpSocket>();
            heads[i]->bind(QHostAddress(QStringLiteral("127.0.2.%1").arg(int(i) / perAddress + 1)));
            heads[i]->connectToHost(QHostAddress::LocalHost, port);
            heads[i]->write(head);
            ++opened;
        }
    };
    reopen();
    runUntil([] { return false; }, 1000);

    std::atomic<bool> done{false};
    long commits = 0, committed = 0, signIns = 0, signedIn = 0, busy = 0;
    std::thread desk([&] {
        const auto start = BenchClock::now();
        for (int i = 0; millisecondsSince(start) < seconds * 1000.0; ++i) {
            const QByteArray write = R"({"writes":[{"update":{"name":"bench/desk","fields":{"n":{"integerValue":")" +
                                     QByteArray::number(i) + R"("}}}}]})";
            const int status = exchange(port, jsonPost("/v1/store:commit", write, token));
            ++commits;
            committed += status == 200;
            busy += status == 503;
            // A sign-in a second: the attempt limit per address allows 60 in its window.
            if (millisecondsSince(start) >= signIns * 1000.0) {
                const int signIn = exchange(port, jsonPost("/v1/accounts:signInWithPassword", credentials));
                ++signIns;
                signedIn += signIn == 200;
                busy += signIn == 503;
            }
        }
        done = true;
    });
    runUntil(
        [&] {
            reopen();
            return done.load();
        },
        (seconds + 30) * 1000, 100);
    desk.join();
    const long open = std::count_if(heads.begin(), heads.end(), [](const auto& socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    });
    std::printf(
        "head-only connections: %d addresses x %d connections declaring 1 MiB and sending no body, reopened when "
        "dropped (%ld opened, %ld open at the end), %d s; another address: %ld of %ld commits and %ld of %ld "
        "sign-ins succeeded, %ld answered 503 (goal: all succeed)\n",
        addresses, perAddress, opened, open, seconds, committed, commits, signedIn, signIns, busy);
    std::fflush(stdout);
    heads.clear();
    service.stop();
}

// Ten ordinary accounts, each the owner of 144 service orders of about 0.86 MiB in a dealership of
// its own (written beforehand through an in-process service on the same data folder), on five
// loopback addresses, two to an address; each adds one query target per order (its orders with that
// order's number) on one listen
// socket until the service refuses them. Then an eleventh account, the owner of a few small orders
// of another dealership, listens to its orders from a sixth address. Against the service program
// run as its own process with default bounds: targets held and refused (and how many of those
// were refused service-wide), whether the eleventh got its snapshot, the service's resident memory.
void tenAccountsListening(const std::filesystem::path& folder) {
    const std::filesystem::path data = folder / "ten-accounts";
    constexpr int accounts = 10, orders = 144;
    // The eleventh account's orders: what a busy dealership's staff shell holds (staff_shell_bench).
    constexpr int shellOrders = 100, shellOrderBytes = 5'500;
    std::vector<QString> tokens, uids;
    {
        server::ServerConfig config;
        config.dataFolder = data;
        config.passwordCost = server::PasswordCost::minimal();
        server::CloudServer service(config);
        service.start();
        const QUrl url(QString::fromStdString(service.baseUrl()));
        for (int i = 0; i <= accounts; ++i) {
            BenchClient owner(url,
                              QString::fromStdString((folder / ("ten-accounts-client" + std::to_string(i))).string()),
                              QStringLiteral("owner%1@example.com").arg(i));
            tokens.push_back(idTokenOf(owner));
            uids.push_back(owner.auth->currentUser()->uid);
        }
        service.onIoThread([&] {
            for (int i = 0; i <= accounts; ++i) {
                const bool other = i == accounts;
                const int count = other ? shellOrders : orders;
                for (int first = 0; first < count; first += 8) {
                    CommitRequest commit;
                    for (int k = first; k < std::min(first + 8, count); ++k)
                        commit.writes.push_back(Write::set(
                            ResourcePath::parse("serviceOrders/a" + std::to_string(i) + "-" + std::to_string(k)),
                            {{"dealershipId", "d" + std::to_string(i)},
                             {"ownerUid", uids[std::size_t(i)].toStdString()},
                             {"status", "abierta"},
                             {"n", std::int64_t(k)},
                             {"complaint", std::string(other ? shellOrderBytes : 880'000, char('a' + k % 26))}}));
                    service.documents().commitAsServer(commit);
                }
            }
        });
        service.stop();
    }
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QUrl url = startProgram(program, data);
    const auto port = static_cast<quint16>(url.port());
    const qint64 pid = program.processId();
    runUntil([] { return false; }, 500);
    const double before = residentMiB(pid);
    double peak = before;
    std::vector<std::unique_ptr<testing::RawListenSocket>> sockets;
    int held = 0, refused = 0, serviceWide = 0;
    QString firstRefusal;
    const auto signIn = [&](int i, const QString& address) {
        sockets.push_back(std::make_unique<testing::RawListenSocket>(port, address));
        sockets.back()->send(QJsonObject{{"auth", tokens[std::size_t(i)]}});
        sockets.back()->next("auth");
        return sockets.back().get();
    };
    // The answer to a target: true for its snapshot, false for a refusal (counted).
    const auto answer = [&](testing::RawListenSocket& socket) {
        for (;;) {
            const QJsonObject message = socket.next();
            if (message.isEmpty()) {
                std::fprintf(stderr, "a target got no answer\n");
                std::exit(1);
            }
            if (message.contains("snapshot")) return true;
            if (!message.contains("targetError")) continue;
            const QString reason =
                message.value("targetError").toObject().value("error").toObject().value("message").toString();
            if (firstRefusal.isEmpty()) firstRefusal = reason;
            serviceWide += reason.startsWith("The service holds") ? 1 : 0;
            return false;
        }
    };
    const auto equal = [](const char* field, const QJsonObject& value) {
        return QJsonObject{
            {"fieldFilter",
             QJsonObject{{"field", QJsonObject{{"fieldPath", field}}}, {"op", "EQUAL"}, {"value", value}}}};
    };
    // An account's orders, or (with `n`) one of them only.
    const auto ordersOf = [&](int i, std::optional<int> n) {
        QJsonObject where = equal("ownerUid", QJsonObject{{"stringValue", uids[std::size_t(i)]}});
        if (n) {
            const QJsonObject number = equal("n", QJsonObject{{"integerValue", QString::number(*n)}});
            where =
                QJsonObject{{"compositeFilter", QJsonObject{{"op", "AND"}, {"filters", QJsonArray{where, number}}}}};
        }
        return QJsonObject{
            {"parent", ""},
            {"structuredQuery",
             QJsonObject{{"from", QJsonArray{QJsonObject{{"collectionId", "serviceOrders"}}}}, {"where", where}}}};
    };
    // Each target one order of its own, so no two targets share a document.
    for (int i = 0; i < accounts; ++i) {
        testing::RawListenSocket* socket = signIn(i, QStringLiteral("127.0.3.%1").arg(i % 5 + 1));
        for (int k = 0; k < orders; ++k) {
            socket->send(QJsonObject{{"addTarget", QJsonObject{{"targetId", k + 1}, {"query", ordersOf(i, k)}}}});
            (answer(*socket) ? held : refused) += 1;
        }
        peak = std::max(peak, residentMiB(pid));
    }
    testing::RawListenSocket* other = signIn(accounts, QStringLiteral("127.0.3.6"));
    other->send(QJsonObject{{"addTarget", QJsonObject{{"targetId", 1}, {"query", ordersOf(accounts, std::nullopt)}}}});
    const bool otherListens = answer(*other);
    runUntil([] { return false; }, 500);
    const double after = residentMiB(pid);
    std::printf(
        "ten accounts listening: %d accounts on 5 addresses, each adding a query target for each of its %d orders of "
        "about "
        "0.86 MiB: %d held, %d refused (%d service-wide; first refusal: \"%s\"); another dealership's account "
        "%s its %d orders in one target (%.2f MiB, what a staff shell holds); service resident %.0f MiB before, "
        "%.0f MiB after, %.0f MiB at most (goal: under 700 MiB, no service-wide refusal)\n",
        accounts, orders, held, refused, serviceWide, qPrintable(firstRefusal),
        otherListens ? "listens to" : "was refused", shellOrders, shellOrders * shellOrderBytes / 1048576.0, before,
        after, std::max(peak, after));
    std::fflush(stdout);
    sockets.clear();
    stopProgram(program);
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path folder =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmorant-cloud-bench";
    // A second argument runs one part only: board, commits, disk, cold, plan, failing, fairness, live, listeners,
    // shapes, memory, paths, stalled, results, frontdesk, floor, heads, accounts or wal.
    const std::string only = argc > 2 ? argv[2] : "";
    const auto runs = [&](const char* part) { return only.empty() || only == part; };
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (runs("board")) listQueries(folder);
    if (runs("commits")) commitsPerSecond(folder);
    if (runs("disk")) diskPerByteStored(folder);
    if (runs("cold")) coldStart(folder);
    if (runs("plan")) planEdit(folder);
    if (runs("failing")) numbersBesideFailingDuties(folder);
    if (runs("fairness")) numbersBesideAFlood(folder);
    if (runs("live")) liveQueryLatency(folder);
    if (runs("listeners")) commitLatencyBesideListeners(folder);
    if (runs("shapes")) commitLatencyBesideManyShapes(folder);
    if (runs("memory")) listenMemoryAtTheBound(folder);
    if (runs("paths")) longPathQueries(folder);
    if (runs("stalled")) stalledUploads(folder);
    if (runs("results")) listenResultsMemory(folder);
    if (runs("frontdesk")) frontDeskDay(folder);
    if (runs("floor")) diskFloorUnderAFlood(folder);
    if (runs("heads")) headOnlyConnections(folder);
    if (runs("accounts")) tenAccountsListening(folder);
    if (runs("wal")) logUnderRewrites(folder);
    std::filesystem::remove_all(folder);
    return 0;
}
