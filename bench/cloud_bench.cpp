// Prints the service's headline figures: a board query (== + in + order-by + limit 100) over
// 100,000 documents, commits per second, and the cold start of the embedded server.
// Usage: cloud_bench [folder]
#include "cloud_server.h"
#include "util/log.h"

#include "velmorant/store/document_store.h"
#include "velmorant/store/sqlite_engine.h"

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

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmorant-cloud-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    boardQuery(folder);
    commitsPerSecond(folder);
    coldStart(folder);
    std::printf("live query latency (commit at client A to snapshot at client B, 1 and 200 listeners): TODO, "
                "needs the listen socket of the live query layer, which is not on main yet\n");
    std::filesystem::remove_all(folder);
    return 0;
}
