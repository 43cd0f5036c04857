// Prints how fast the staff support inbox's fault query answers among 100,000 fault reports of 100
// dealerships, 5% of them still open, through the index the support backend declares: p50 and p99
// of 300 runs (or as many as asked), each for the next dealership in turn.
// Usage: support_inbox_bench [folder [runs]]
#include "bench_stats.h"
#include "backend/support_backend.h"

#include "velmorant/store/document_store.h"
#include "velmorant/store/sqlite_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace velmorant::store;

using namespace velmorant::bench;

namespace {}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmorant-support-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // atoi gives 0 for text that is not a number, and max then raises that to one run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    {
        // The store lives in this inner block, so it is destroyed before its folder is removed at
        // the end.
        DocumentStore store(std::make_unique<SqliteEngine>((folder / "store.db").string()));
        // Only the support backend's indexes for faultReports are handed to the engine, so the
        // query runs with the index set that backend declares.
        std::vector<IndexDefinition> faults;
        for (const IndexDefinition& index : velmorant::server::supportIndexes())
            if (index.collectionId == "faultReports") faults.push_back(index);
        store.engine().useIndexes(faults);
        // Prints a line each time a query is answered without a composite index, so a timing that
        // did not use the declared index can be spotted.
        store.engine().reportMissingIndexes([](const Query&, const IndexDefinition&) {
            std::printf("warning: the query ran without a composite index\n");
        });

        constexpr long count = 100'000;
        constexpr int dealerships = 100;
        // A fixed seed keeps the reports, and so the counts, identical between runs.
        std::mt19937 random(11);
        auto start = BenchClock::now();
        long open = 0;
        for (long batch = 0; batch < count / 500; ++batch) {
            CommitRequest request;
            for (long i = 0; i < 500; ++i) {
                const long n = batch * 500 + i;
                // Rolls 0–2 give "nuevo" (3%) and 3–4 give "en_revision" (2%), the open statuses.
                // Rolls 5–89 give "resuelto" and 90–99 give "descartado".
                const unsigned roll = random() % 100;
                const char* status = roll < 3    ? "nuevo"
                                     : roll < 5  ? "en_revision"
                                     : roll < 90 ? "resuelto"
                                                 : "descartado";
                open += roll < 5;
                // About 1000 reports go to each of the 100 dealerships, about 50 of them open.
                const std::string dealership = "d" + std::to_string(random() % dealerships);
                // Reports are one minute apart. The seconds are converted to microseconds.
                const Timestamp created{(1'700'000'000LL + n * 60) * 1'000'000LL};
                request.writes.push_back(Write::set(
                    ResourcePath::parse("faultReports/f" + std::to_string(n)),
                    {{"dealershipId", dealership},
                     {"vehicleId", "v" + std::to_string(random() % 20'000)},
                     {"ownerUid", "u" + std::to_string(random() % 15'000)},
                     {"ownerName", "Ana Ruiz"},
                     {"vehicleLabel", "Nissan Versa ABC123"},
                     {"description", "Ruido al frenar en bajada, sobre todo en frío"},
                     {"severity", "medium"},
                     {"status", status},
                     {"photos",
                      Array{"https://cloud.example/v0/b/default/o/dealerships%2F" + dealership + "%2Ffaults%2Fa.jpg"}},
                     {"resolution", Value()},
                     {"createdAt", created},
                     {"updatedAt", created}}));
            }
            store.commit(request);
        }
        std::printf("load: %ld fault reports (%ld open) of %d dealerships in %.0f ms\n", count, open, dealerships,
                    millisecondsSince(start));

        std::vector<double> samples;
        std::size_t shown = 0;
        // run % 100 cycles through the dealerships, so 300 runs query each one three times.
        for (int run = 0; run < runs; ++run) {
            const Query inbox{
                ResourcePath::parse("faultReports"),
                {{FieldPath::parse("dealershipId"), FilterOp::equal, "d" + std::to_string(run % dealerships)},
                 {FieldPath::parse("status"), FilterOp::in, Array{"nuevo", "en_revision"}}},
                {{FieldPath::parse("createdAt"), Direction::descending}},
                100};
            // The clock restarts after the query is built, so only runQuery is timed.
            start = BenchClock::now();
            shown += store.runQuery(inbox).size();
            samples.push_back(millisecondsSince(start));
        }
        // The mean number of reports a run returned comes from the sum in `shown`. The percentiles
        // come from the single-run samples.
        std::printf(
            "inbox fault query (== + in + order-by + limit 100): %.1f reports a dealership, p50 %.3f ms, p99 %.3f ms "
            "(goal: p99 at most 2 ms)\n",
            static_cast<double>(shown) / runs, percentile(samples, 0.5), percentile(samples, 0.99));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
