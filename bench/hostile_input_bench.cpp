// I/O-thread time of hostile 1 MiB bodies: each is handed to the service's own route handlers
// and listen socket as the HTTP layer would, and timed until it is answered (refused). Bodies that
// parse are printed beside a plain parse of the same bytes.

#include "backend/user_rules.h"
#include "cloud_server.h"
#include "auth/auth_routes.h"
#include "auth/auth_service.h"
#include "auth/user_records.h"
#include "documents/listen_session.h"
#include "documents/store_routes.h"
#include "documents/store_service.h"
#include "util/sqlite.h"

#include <velmorant/store/sqlite_engine.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace velmorant;
using Clock = std::chrono::steady_clock;

namespace {

// 1 << 20 = 1,048,576 bytes.
constexpr std::size_t kBodyBytes = 1 << 20;
constexpr int kRuns = 15;

// The median of `kRuns` runs, in milliseconds.
double medianMs(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string deeplyNested(const std::string& prefix) {
    // Half the space left after the prefix and 8 bytes of slack. For the prefix {"a": (5 bytes),
    // this gives (1,048,576 − 13) / 2 = 524,281 brackets each way, and the body is 1,048,568
    // bytes.
    const std::size_t depth = (kBodyBytes - prefix.size() - 8) / 2;
    // The closing "}" assumes the prefix opens exactly one object.
    return prefix + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// A flat object of 40,000 members, padded to 1 MiB.
std::string manyKeys() {
    constexpr int keys = 40000;
    // 1,048,576 / 40,000 = 26 by integer division, so each key gets 14 'x'. For i = 12345, the
    // member is "k12345" followed by 14 'x', then a colon and the value 5.
    const std::size_t pad = kBodyBytes / keys - 12;
    std::string text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i) text += ',';
        // The index makes every key distinct, and the values are single digits from i % 10.
        text += "\"k" + std::to_string(i) + std::string(pad, 'x') + "\":" + std::to_string(i % 10);
    }
    return text + "}";
}

// A query of 30,000 order-bys, padded to 1 MiB.
std::string manyOrderBys(const std::string& prefix, const std::string& suffix) {
    constexpr int orders = 30000;
    std::string list;
    for (int i = 0; i < orders; ++i)
        list += std::string(i ? "," : "") + R"({"field":{"fieldPath":"f)" + std::to_string(i) + "\"}}";
    // An empty parent and the collection "open". The prefix and suffix let the same query be
    // wrapped, for example as a listen target.
    std::string text = prefix + R"({"parent":"","structuredQuery":{"from":[{"collectionId":"open"}],"orderBy":[)" +
                       list + "]}}" + suffix;
    return text;
}

// Drops everything the listen session sends, as well as its close, so the session runs with no
// socket.
class NullChannel final : public server::WebSocketChannel {
public:
    void send(std::string, std::shared_ptr<void>) override {}
    void close(int, std::string) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "velmorant-hostile-bench";
    // Cleared first, so every run starts from empty databases.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    server::SqliteDatabase db((folder / "auth.sqlite3").string());
    server::SqliteUserRecords users(db);
    server::AuthLimits unlimited;  // every run reaches the body
    // 2^30 attempts per address is high enough that no run is limited before its body is read.
    unlimited.attemptsPerAddress = 1u << 30;
    server::AuthService auth(db, server::IdTokens(server::SigningKey::generate(), "bench"), users,
                             server::MailOutbox(folder / "outbox"), unlimited,
                             [] { return std::int64_t(1'800'000'000); });
    store::AccessRules rules;
    rules.add(server::userRules());
    server::StoreService documents(std::make_unique<store::SqliteEngine>((folder / "store.sqlite3").string()),
                                   std::move(rules));
    server::PasswordHasher hasher(server::PasswordCost::minimal());
    // Keyed as "METHOD path", which is how the route lambda looks handlers up.
    std::map<std::string, server::RouteHandler> routes;
    // Both executors run their work on the calling thread, so all handling happens inside the
    // timed call.
    server::Executors inline_{[](std::function<void()> work) { work(); }, [](std::function<void()> work) { work(); }};
    server::addAuthRoutes(routes, auth, hasher, inline_, 64);
    server::addStoreRoutes(routes, documents, auth);

    // The request as the HTTP layer hands it over (made once: its bytes were read off the socket).
    const auto route = [&](const std::string& path, const std::string& body) {
        // Built once, outside the timing. Each run then reuses the same request through the
        // captured pointer.
        auto request = std::make_shared<server::HttpRequest>();
        request->method = "POST";
        request->path = path;
        request->contentType = "application/json";
        request->body = body;
        request->remoteAddress = "127.0.0.1";
        request->addressGroup = "127.0.0.1";
        return [&, request] {
            int status = 0;
            // routes.at throws on an unknown path. The answer is expected synchronously, which
            // holds because the executors run inline.
            routes.at("POST " + request->path)(*request,
                                               [&](server::HttpResponse response) { status = response.status; });
            // Every body must be refused with 400. Any other status, or no answer (status 0), ends
            // the bench.
            if (status != 400)
                std::fprintf(stderr, "unexpected answer %d on %s\n", status, request->path.c_str()), std::exit(1);
        };
    };
    // The listen limits come from a default ServerConfig.
    auto budget = std::make_shared<server::ListenBudget>(server::listenLimitsOf(server::ServerConfig{}));
    auto session = std::make_shared<server::ListenSession>(documents, auth, budget, "127.0.0.1");
    auto channel = std::make_shared<NullChannel>();
    // The session is opened on the null channel before any message is handed to it.
    session->onOpen(channel);
    const auto message = [&](const std::string& text) {
        // The text is copied once, so the timed run only passes the held string along.
        auto held = std::make_shared<std::string>(text);
        return [&, held] { session->onMessage(*held); };
    };
    // The baseline that the refused bodies are compared with. It times only nlohmann parsing of
    // the same held bytes.
    const auto plainParse = [](const std::string& text) {
        auto held = std::make_shared<std::string>(text);
        return [held] {
            if (nlohmann::json::parse(*held).is_discarded()) std::exit(1);
        };
    };

    std::printf("I/O-thread time per 1 MiB body, median of %d (ms)\n", kRuns);
    std::printf("nested past 64 levels (refused by the pre-scan; goal <= 5 ms):\n");
    // One deep body is shared by all three routes.
    const std::string deepBody = deeplyNested(R"({"a":)");
    for (const char* path : {"/v1/accounts:signUp", "/v1/store:runQuery", "/v1/store:commit"})
        std::printf("  %-32s %8.2f\n", path, medianMs(route(path, deepBody)));
    // The 8-byte prefix {"sync": gives (1,048,576 − 16) / 2 = 524,280 brackets each way.
    std::printf("  %-32s %8.2f\n", "listen message", medianMs(message(deeplyNested(R"({"sync":)"))));

    std::printf("parsed, then refused (goal <= 2x the plain parse beside it):\n");
    const std::string keys = manyKeys();
    // Timed once and printed beside all three key-heavy rows.
    const double keysParse = medianMs(plainParse(keys));
    for (const char* path : {"/v1/accounts:signUp", "/v1/store:commit"})
        std::printf("  40,000 keys   %-20s %8.2f   plain parse %8.2f\n", path, medianMs(route(path, keys)), keysParse);
    std::printf("  40,000 keys   %-20s %8.2f   plain parse %8.2f\n", "listen message", medianMs(message(keys)),
                keysParse);
    const std::string query = manyOrderBys("", "");
    std::printf("  30,000 orders %-20s %8.2f   plain parse %8.2f\n", "/v1/store:runQuery",
                medianMs(route("/v1/store:runQuery", query)), medianMs(plainParse(query)));
    // Wraps the query as an addTarget message with target 1. The suffix closes both objects that
    // the prefix opens.
    const std::string target = manyOrderBys(R"({"addTarget":{"targetId":1,"query":)", "}}");
    std::printf("  30,000 orders %-20s %8.2f   plain parse %8.2f\n", "listen addTarget", medianMs(message(target)),
                medianMs(plainParse(target)));
    // Closes the listen session before its folder is removed.
    session->onClose();
    std::filesystem::remove_all(folder);
    return 0;
}
