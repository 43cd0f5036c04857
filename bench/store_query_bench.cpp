// Prints how long the store takes to load 100,000 documents and to answer the queries the app
// runs against collections of that size. Usage: store_query_bench [folder]
#include "velmorant/store/document_store.h"
#include "velmorant/store/sqlite_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace velmorant::store;

namespace {

// Runs `work` the given number of times back to back and returns the mean time of one run in
// milliseconds. It uses the steady clock, so changes to the wall clock cannot skew the result. For
// example, 20 repeats taking 50 ms in all give 2.5.
double millisecondsOf(const std::function<void()>& work, int repeats = 1) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// Shorthand for the field paths that the query filters and orderings below are built from.
FieldPath field(const char* path) { return FieldPath::parse(path); }

// Appends the decimal number to the prefix, so named("u", 7) gives "u7", the user whose alerts and
// inbox are queried below.
std::string named(const char* prefix, long number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "velmorant-store-bench";
    // The folder is emptied and made again, so every run starts from a store with no documents.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    DocumentStore store(std::make_unique<SqliteEngine>((folder / "store.db").string()));

    constexpr int count = 100000;
    // A fixed seed makes every run write the same documents, so result counts and times stay
    // comparable between runs.
    std::mt19937 random(1);
    // The load is timed as a single run. It makes 625 commits (100,000 / 160), and each holds 160
    // notifications, 160 appointments and 160 chats.
    const double load = millisecondsOf([&] {
        for (int batch = 0; batch < count / 160; ++batch) {
            CommitRequest request;
            for (int i = 0; i < 160; ++i) {
                // n runs from 0 to 99,999. The 160L keeps the product in long arithmetic.
                const long n = batch * 160L + i;
                // Timestamps are in microseconds, so each notification and chat is one second
                // (1,000,000) newer than the one before.
                const Timestamp created{1'700'000'000'000'000LL + n * 1'000'000LL};
                const Timestamp slot{1'700'000'000'000'000LL + n * 900'000'000LL};  // one every 15 minutes
                // With 1000 recipients and read true for about one in four, user u7 gets about 100
                // notifications, of which about 75 are unread.
                request.writes.push_back(Write::set(ResourcePath::parse(named("notifications/n", n)),
                                                    {{"recipientUid", named("u", random() % 1000)},
                                                     {"read", random() % 4 == 0},
                                                     {"createdAt", created},
                                                     {"title", named("Aviso ", n)},
                                                     {"data", Map{{"route", "/owner"}}}}));
                // About 1 in 50 appointments is "solicitada", so the pending query selects roughly
                // 2000 of the 100,000.
                request.writes.push_back(Write::set(ResourcePath::parse(named("appointments/a", n)),
                                                    {{"dealershipId", "d1"},
                                                     {"status", random() % 50 == 0 ? "solicitada" : "confirmada"},
                                                     {"confirmedStart", slot},
                                                     {"requestedStart", slot}}));
                // One of 1000 users and one of 50 staff members take part in each chat. About 100
                // chats list u7, and about 1000 belong to d3.
                request.writes.push_back(
                    Write::set(ResourcePath::parse(named("chats/c", n)),
                               {{"participantUids", Array{named("u", random() % 1000), named("s", random() % 50)}},
                                {"dealershipId", named("d", random() % 100)},
                                {"updatedAt", created},
                                {"unreadCount", Map{{"u1", 1}}}}));
            }
            store.commit(request);
        }
    });
    std::printf("load: %d notifications, appointments and chats each in %.0f ms\n", count, load);

    // The createdAt bound is 50,000 seconds past the first notification, so only notifications
    // with n above 50,000 pass. That is about half of u7's unread ones, and at most 20 come back.
    const Query alerts{ResourcePath::parse("notifications"),
                       {{field("recipientUid"), FilterOp::equal, "u7"},
                        {field("read"), FilterOp::equal, false},
                        {field("createdAt"), FilterOp::greaterThan, Timestamp{1'700'000'050'000'000LL}}},
                       {{field("createdAt"), Direction::descending}},
                       20};
    const Query inbox{ResourcePath::parse("chats"),
                      {{field("participantUids"), FilterOp::arrayContains, "u7"}},
                      {{field("updatedAt"), Direction::descending}},
                      50};
    const Query newest{ResourcePath::parse("notifications"), {}, {{field("createdAt"), Direction::descending}}, 100};
    // No ordering and no limit, so every matching chat, about 1000, is returned.
    const Query dealership{ResourcePath::parse("chats"), {{field("dealershipId"), FilterOp::equal, "d3"}}, {}, {}};
    // Every notification's data.route is "/owner", so this filter matches nothing while still
    // having to look at the nested field.
    const Query nested{
        ResourcePath::parse("notifications"), {{field("data.route"), FilterOp::equal, "/staff"}}, {}, 10};
    // One dealership holds every appointment: its id selects everything, the status or the day little.
    const Query pending{
        ResourcePath::parse("appointments"),
        {{field("dealershipId"), FilterOp::equal, "d1"}, {field("status"), FilterOp::equal, "solicitada"}},
        {{field("requestedStart"), Direction::ascending}},
        50};
    // The window starts 50,000 s after the first slot, and slots are 900 s apart, so slots n = 56
    // to 151 fall inside its 86,400 s: 96 appointments.
    const Query day{
        ResourcePath::parse("appointments"),
        {{field("dealershipId"), FilterOp::equal, "d1"},
         {field("confirmedStart"), FilterOp::greaterThanOrEqual, Timestamp{1'700'050'000'000'000LL}},
         {field("confirmedStart"), FilterOp::lessThan, Timestamp{1'700'050'000'000'000LL + 86'400'000'000LL}}},
        {{field("confirmedStart"), Direction::ascending}},
        {}};
    for (const auto& [name, query] :
         {std::pair{"pending requests of the one dealership", pending},
          std::pair{"one day of the one dealership's agenda", day},
          std::pair{"unread alerts of one user, newest 20", alerts}, std::pair{"inbox of one user, newest 50", inbox},
          std::pair{"newest 100 of 100,000", newest}, std::pair{"every chat of one dealership", dealership},
          std::pair{"nested field with no match", nested}}) {
        std::size_t results = 0;
        // Each query is timed as the mean of 20 runs. `results` keeps the count from the last run.
        const double ms = millisecondsOf([&] { results = store.runQuery(query).size(); }, 20);
        std::printf("%-40s %4zu documents in %7.2f ms\n", name, results, ms);
    }

    // Vehicles: one dealership's register (newest 200 by last write) and one owner's vehicles, over
    // 100,000 vehicles of 20 dealerships and 20,000 owners.
    for (int batch = 0; batch < count / 500; ++batch) {
        // The same generator continues, so the vehicle data is also the same on every run.
        CommitRequest request;
        for (int i = 0; i < 500; ++i) {
            const long n = batch * 500L + i;
            // n % 20 gives each of the 20 dealerships exactly 5000 vehicles. The 20,000 owners get
            // about 5 vehicles each. updatedAt falls within the first 100,000 s, in millisecond
            // steps.
            request.writes.push_back(Write::set(
                ResourcePath::parse(named("vehicles/v", n)),
                {{"dealershipId", named("d", n % 20)},
                 {"ownerUid", named("o", random() % 20000)},
                 {"plate", named("P", n)},
                 {"updatedAt",
                  Timestamp{1'700'000'000'000'000LL + static_cast<std::int64_t>(random() % 100'000'000) * 1000}}}));
        }
        store.commit(request);
    }
    // d3 holds 5000 vehicles, of which the newest 200 by updatedAt are asked for.
    const Query register_{ResourcePath::parse("vehicles"),
                          {{field("dealershipId"), FilterOp::equal, "d3"}},
                          {{field("updatedAt"), Direction::descending}},
                          200};
    // No limit, so all of o7's vehicles, about 5, come back.
    const Query owner{ResourcePath::parse("vehicles"),
                      {{field("ownerUid"), FilterOp::equal, "o7"}},
                      {{field("updatedAt"), Direction::descending}},
                      {}};
    for (const auto& [name, query] :
         {std::pair{"vehicle register of one dealership", register_}, std::pair{"vehicles of one owner", owner}}) {
        std::vector<double> samples;
        std::size_t results = 0;
        // Each of the 30 runs is kept as its own sample, not averaged, so percentiles can be read
        // from the sorted list.
        for (int i = 0; i < 30; ++i) samples.push_back(millisecondsOf([&] { results = store.runQuery(query).size(); }));
        std::sort(samples.begin(), samples.end());
        // With 30 samples, the p50 is the element at index 15 and the p99 is the one at index 29
        // (30 * 99 / 100), which is the slowest run.
        std::printf("%-40s %4zu documents, p50 %7.2f ms, p99 %7.2f ms\n", name, results, samples[samples.size() / 2],
                    samples[samples.size() * 99 / 100]);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
