#pragma once
// The whole service: authentication, server functions and (with the store) the document store,
// served over HTTP on one I/O thread, with a small pool for password hashing.
// Plain C++; `velmorant-cloud` and the app's embedded default both run it.

#include "auth/auth_service.h"
#include "auth/password_hasher.h"
#include "documents/listen_budget.h"
#include "functions/function_registry.h"
#include "http/in_flight_budget.h"
#include "http/websocket_route.h"
#include "storage/storage_rules.h"

#include <velmorant/records/upload.h>
#include <velmorant/store/access_rules.h>
#include <velmorant/store/tenant.h>
#include "velmorant/store/document_store.h"
#include "velmorant/store/index_definition.h"
#include "velmorant/store/scheduled_jobs.h"
#include "velmorant/store/duties.h"

#include <filesystem>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace velmorant::server {

class StoreService;
struct ListenerLimits;

struct ServerConfig {
    std::filesystem::path dataFolder;  // made when missing
    std::string listenHost = "127.0.0.1";
    unsigned short port = 0;               // 0: any free port
    std::filesystem::path tlsCertificate;  // PEM; both or neither. Required off loopback.
    std::filesystem::path tlsKey;
    std::string projectId = "velmorant";
    std::size_t maxBodyBytes = 1 << 20;              // a request body other than an upload's; 413 beyond
    std::size_t maxWebSocketMessageBytes = 1 << 20;  // one socket message; the socket closes (1009) beyond
    PasswordCost passwordCost = PasswordCost::interactive();
    unsigned hashThreads = 2;
    AuthLimits limits;
    std::function<std::int64_t()> clock;                    // seconds since the epoch; none: the system clock
    std::size_t maxUploadBytes = records::kMaxUploadBytes;  // file uploads
    // Told (on the I/O thread, once per shape) of a query no declared composite index serves, with
    // the definition to declare; the query is still answered. None: a line in the log. The tests'
    // service turns it into a test failure.
    std::function<void(const std::string& message)> onMissingIndex;
    // Resource bounds (tests and benchmarks that open many loopback clients raise them).
    std::size_t maxConnectionsPerAddress = 64;       // open connections from one address; 503 beyond
    std::size_t maxConnections = 4096;               // open connections in all; 503 beyond
    std::size_t maxWebSocketQueuedBytes = 16 << 20;  // a socket's unsent messages; a slower reader is closed (1008)
    std::size_t maxQueuedPasswordHashes = 64;  // sign-ups, sign-ins and resets waiting for the hashing pool; 429 beyond
    // Origins (as a browser sends them, "https://host:port") whose pages may open the listen
    // socket; an upgrade carrying any other Origin header is refused. The app's client sends none.
    std::vector<std::string> allowedOrigins;
    // The document store's clock in microseconds since the epoch (commit times, duty retries,
    // reminders, jobs); none: the system clock. Only tests and benchmarks that move time set it.
    std::function<std::int64_t()> storeClock;
    // Server duties: a failing duty entry waits dutyFirstRetryMicros, doubling up to
    // dutyMaxRetryMicros, and is set aside after dutyMaxAttempts; a failed turn of the duty runner
    // waits at least dutyRunnerPauseMicros; the same failure reaches the log at most once per
    // dutyErrorLogIntervalMicros.
    int dutyMaxAttempts = 10;
    std::int64_t dutyFirstRetryMicros = 1'000'000;
    std::int64_t dutyMaxRetryMicros = 3'600'000'000;
    std::int64_t dutyRunnerPauseMicros = 1'000'000;
    std::int64_t dutyErrorLogIntervalMicros = 60'000'000;
    // Queue the duties set aside in earlier runs once more at start (velmorant-cloud --retry-set-aside).
    bool retrySetAside = false;

    // What one account may take. Each bound answers "resource-exhausted" (429) with a sentence
    // naming it; the account's other work and every other account go on.
    // Listen sockets: targets and query text (the JSON of its queries and document paths) one
    // socket holds, the query text of one address's sockets (so one address cannot take all the
    // room), and of all sockets together. A target past a bound ends at once.
    std::size_t maxListenTargetsPerSocket = 256;
    std::size_t maxListenQueryBytesPerSocket = 1 << 20;
    std::size_t maxListenQueryBytesPerAddress = 4 << 20;
    std::size_t maxListenQueryBytes = 64 << 20;
    // Uploads: what one account may upload in a day (counted from the stored files it uploaded in
    // the last 24 hours), and the free space the data folder's disk keeps; below it every upload waits.
    std::int64_t uploadsPerAccountPerDay = 2000;
    std::int64_t uploadBytesPerAccountPerDay = std::int64_t(512) << 20;
    std::int64_t minFreeDiskBytes = std::int64_t(1) << 30;
    // The addresses ("https://cloud.taller.example") clients reach this service by, besides
    // baseUrl() and "localhost" on a loopback port: photo addresses in documents must name one.
    // Required when listening on a wildcard address (0.0.0.0, ::).
    std::vector<std::string> publicOrigins;
    // Customer-code look-ups that found nothing, per account and per address, within the window;
    // and link requests an account files within its window.
    std::size_t codeLookupFailuresPerAccount = 10;
    std::size_t codeLookupFailuresPerAddress = 30;
    std::int64_t codeLookupWindowSeconds = 15 * 60;
    std::size_t linkRequestsPerAccount = 20;
    std::int64_t linkRequestWindowSeconds = 24 * 60 * 60;
    // How long the service remembers that a client's commit (by its writeId) was applied, so a
    // resent one is not applied twice: a client's queue that waits longer may apply a write again.
    std::int64_t appliedWriteMarkSeconds = 30 * 24 * 60 * 60;

    // Server duties shared fairly: pending entries take turns by dealership (else by writing
    // account), and one turn of the duty runner on the I/O thread runs entries for up to
    // dutyTurnMicros before requests are served again. One account's writes that start duties (a
    // chat message, a new order, a payment) may come dutyWriteBurstPerAccount at once and
    // dutyWritesPerAccountPerSecond after that; beyond, "resource-exhausted" for now (details.reason
    // "WRITE_PACE", Retry-After: the seconds until the allowance is there; the app's queue waits and
    // sends it again). The service's own commits are not counted. A front desk at its
    // busiest makes such a write every few seconds; the burst holds a whole commit (500 writes)
    // and what an app queued while offline.
    std::int64_t dutyTurnMicros = 2'000;
    std::int64_t dutyWritesPerAccountPerSecond = 5;
    std::int64_t dutyWriteBurstPerAccount = 600;
    // Every client commit is paced per account as well, in documents written and in their bytes
    // (each document's whole stored size after the write: a rewrite costs the disk the document
    // again): writeBurstPerAccount documents and writtenBytesBurstPerAccount bytes at once, then
    // writesPerAccountPerSecond and writtenBytesPerAccountPerSecond; beyond, refused for now as
    // above ("WRITE_PACE", Retry-After). The bursts hold a busy front desk's offline day with a
    // wide margin: 40 orders, each opened, its mechanic assigned, 6 items saved (each with the
    // order's new estimate), a diagnosis, 16 photos added, 6 status changes, 2 payments and 6
    // messages, written with the app's document shapes, are 1,800 writes and 2.64 MiB (the order
    // rewritten whole 34 times is nearly all of it; `cloud_bench frontdesk` counts it as the pace
    // does). The sustained pace keeps one account from filling the disk (30 s of it at full speed
    // store about 20 MiB) while a front desk, a write every few seconds, never meets it.
    std::int64_t writesPerAccountPerSecond = 10;
    std::int64_t writeBurstPerAccount = 4096;
    std::int64_t writtenBytesPerAccountPerSecond = 128 << 10;
    std::int64_t writtenBytesBurstPerAccount = 16 << 20;
    // The wait a commit or an upload refused at the disk's floor (minFreeDiskBytes) is told: the
    // app's queue holds it (and its user's later writes), and its transactions and uploads wait,
    // and send it again after this.
    int diskFloorRetryAfterSeconds = 30;
    // What reaches the log. Refusals a client can cause (a connection over the limit, a failing
    // route or socket) are logged once per address group and kind per interval, with the count
    // held back; query shapes that lack a composite index are remembered and logged up to a
    // number (the last one logged says so), then no more. No log line passes maxLogLineBytes (1 KiB).
    std::int64_t refusalLogIntervalMicros = 60'000'000;
    std::size_t maxMissingIndexShapes = 256;
    // What each tenant stores, documents and files together: a dealership (documents under
    // dealerships/{id} or naming it in "dealershipId", files under dealerships/{id}/), else the
    // account that wrote them; a document counts with its index rows (store::storedSize). A
    // client's commit or upload that takes its tenant past the allowance, or any client write but a
    // delete while the data folder's disk has less than minFreeDiskBytes free, is refused
    // (resource-exhausted); deletes always pass and the server's own duties are not held to it. A busy service department (40 orders a day, 8 photos of 400 KB each) stores
    // about 40 GiB a year, nearly all of it photos; customers store a few MiB in years.
    std::int64_t storedBytesPerDealership = std::int64_t(256) << 30;
    std::int64_t storedBytesPerAccount = std::int64_t(1) << 30;
    // The free bytes of the data folder's disk; none: read from the file system (tests set it).
    std::function<std::int64_t()> freeDiskBytes;
    // How long one reading of the free disk space serves commits and uploads.
    std::int64_t freeDiskReadingMicros = 1'000'000;
    // The store's write-ahead log is checkpointed whole at 40 MiB and starts over; once no commit
    // came for this long, it is copied into the file and truncated to nothing.
    std::int64_t storeLogIdleMicros = 30'000'000;
    // Bodies being received. Each request body and WebSocket message must arrive at
    // bodyMinBytesPerSecond on average, counted from its start after a grace of bodyGraceSeconds,
    // or its connection closes (a stalled body holds nothing past the grace). 16 KiB/s is a poor
    // mobile uplink (a 5 MiB photo in five minutes). The bytes in flight (bodies and socket
    // messages being read) count as they arrive: a head alone holds nothing, so connections that
    // send heads and stall take no room, and a stalled body holds what it sent until the grace
    // ends. A declared length past maxBodyBytes (maxUploadBytes for uploads) is refused on the head.
    // They have a budget for the whole service, a share per address group and one per account
    // (uploads name theirs on their head); past one, 503 with Retry-After. An account's share holds
    // its largest upload (10 MiB, maxUploadBytes) with JSON bodies beside it. An address group's
    // (64 MiB) is a shop behind one NAT with several people sending photos at once: six 10 MiB
    // uploads each counted whole at its last byte, about twelve under way at once (an upload holds
    // half its size on average while it arrives), dozens of ordinary 400 KB photos. Bodies not
    // known to come from a signed-in user or to sign one in (maxAnonymousInFlightBytes, half the
    // total) cannot take the other half: however many addresses send anonymous bodies, signed-in
    // users and sign-in keep 128 MiB, two address shares. Upload bodies go to disk in the data
    // folder, JSON bodies and socket messages to memory: the total keeps both well inside
    // minFreeDiskBytes and the service's memory.
    std::size_t bodyMinBytesPerSecond = 16 << 10;
    int bodyGraceSeconds = 20;
    std::size_t maxInFlightBytes = 256 << 20;
    std::size_t maxInFlightBytesPerAddress = 64 << 20;
    std::size_t maxInFlightBytesPerAccount = 16 << 20;
    std::size_t maxAnonymousInFlightBytes = 128 << 20;
    // Listen sockets, per account and by result (beside the query-text bounds above). Query text
    // one account's sockets hold together (two full sockets). The documents of query results, each
    // target's counted whole: per socket, per account, per address; and the documents all live
    // results hold, each version once (targets of the same documents share them). The distinct
    // query shapes (filters' fields and operators, order-bys; no values) one account listens to on
    // one collection: each costs every commit to that collection a look-up.
    // A staff shell with every page open (agenda, board, an order, customers, a vehicle, inbox, a
    // conversation, alerts, support) holds 0.53 MiB of results in a busy dealership, 1.45 MiB when
    // every text is as long as people make them (staff_shell_bench): 2 MiB covers it. An account's
    // share (32 MiB) holds sixteen such shells (the same person on several devices); an address's
    // (128 MiB) a dealership of 64 staff shells behind one NAT, each counted whole; so ten accounts on
    // five addresses hold at most 320 MiB of the service's 1 GiB, and five addresses, however many
    // accounts behind them, 640 MiB. Each account's first 4 MiB of results (two shells) are held
    // however full the service is, so a dealership's own first targets always find room; the service
    // can then hold 4 MiB per listening account past its bound.
    std::size_t maxListenQueryBytesPerAccount = 2 << 20;
    std::size_t maxListenResultBytesPerSocket = 32 << 20;
    std::size_t maxListenResultBytesPerAccount = 32 << 20;
    std::size_t maxListenResultBytesPerAddress = 128 << 20;
    std::size_t maxListenResultBytes = std::size_t(1) << 30;
    std::size_t listenResultReservePerAccount = 4 << 20;
    std::size_t maxListenShapesPerAccountCollection = 32;

    // Connections and the duty runner's timing. A request's headers (431 beyond) and how long a
    // connection may stay quiet before it is closed.
    std::size_t maxHeaderBytes = 16 << 10;
    int idleConnectionSeconds = 60;
    // A scheduled job whose run failed tries the same slot again after this (or its interval,
    // when shorter).
    std::int64_t jobRetryMicros = 60'000'000;
    // The longest the duty runner sleeps when nothing is due sooner, and the longest a run of
    // failed turns pauses it (dutyRunnerPauseMicros doubling up to it).
    std::int64_t dutyRunnerLongestWaitMicros = 60'000'000;
    std::int64_t dutyRunnerLongestPauseMicros = 60'000'000;
};

// The listener's and the listen sockets' bounds, as the configuration sets them.
ListenerLimits listenerLimitsOf(const ServerConfig& config);
ListenLimits listenLimitsOf(const ServerConfig& config);

// Whether a listen host is a loopback address ("localhost", 127.0.0.0/8, ::1).
bool isLoopbackHost(const std::string& host);

class CloudServer {
public:
    explicit CloudServer(ServerConfig config);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Register before start().
    FunctionRegistry& functions() { return functions_; }
    // The store's access rules, empty at first (everything refused): the backend adds every collection's.
    store::AccessRules& accessRules() { return accessRules_; }
    // Who may upload and read files, by path; empty at first, like accessRules().
    StorageRules& storageRules() { return storageRules_; }
    // Which tenant a document or stored file belongs to (store/tenant.h): the store counts each
    // tenant's bytes from when it opens. None given: each document counts toward the account that
    // writes it, no file toward anyone.
    void setTenantOf(store::TenantOf tenants) { tenants_ = std::move(tenants); }
    // The stored files, for rules that check a download address: valid for the server's life, used
    // on the I/O thread while it runs (rules run there).
    StoredFileReader& storedFiles() { return storedFiles_; }
    // Server duties, run on the I/O thread by the duty runner (duties/duty_runner.h): document
    // duties after commits of the document store (in commit order per top-level document, retried,
    // kept across restarts; `reads` names the fields of the document the duty reads, which its
    // entries keep) and jobs at a fixed interval.
    void onDocumentWrite(std::string name, std::string pattern, std::vector<store::DutyEvent> events,
                         store::DutyHandler handler, store::DutyFields reads = std::nullopt) {
        dutyRegistrations_.push_back(
            {std::move(name), std::move(pattern), std::move(events), std::move(handler), std::move(reads)});
    }
    void every(std::string name, std::int64_t intervalMicros, store::JobHandler handler) {
        jobRegistrations_.push_back({std::move(name), intervalMicros, std::move(handler)});
    }
    // Composite indexes of the app's query shapes, declared beside the rules that admit the queries.
    // start() builds the new ones over the stored documents and fails on a definition that cannot
    // serve any query (docs/indexes.md).
    void declareIndexes(const std::vector<store::IndexDefinition>& definitions) {
        indexDefinitions_.insert(indexDefinitions_.end(), definitions.begin(), definitions.end());
    }
    const std::vector<store::IndexDefinition>& indexDefinitions() const { return indexDefinitions_; }
    void addWebSocketRoute(std::string path, WebSocketRoute route) { webSockets_[std::move(path)] = std::move(route); }
    // Where user documents live (the document store). None: a table of the authentication database.
    // Used on the I/O thread only. A raise that commits before the claims do can at most cause one
    // extra token refresh in the app; claims never change without a raise.
    void useUserRecords(std::shared_ptr<UserRecords> records) { userRecords_ = std::move(records); }

    // Opens the data folder, binds and starts serving on the I/O thread. Throws std::runtime_error
    // with a readable reason (folder, database, key, address in use, TLS missing off loopback).
    void start();
    // Stops accepting, ends the I/O thread and the pool. Safe to call twice.
    void stop();

    const ServerConfig& config() const { return config_; }
    unsigned short port() const { return port_; }
    // "http://127.0.0.1:PORT" or "https://HOST:PORT".
    std::string baseUrl() const;
    // The origins clients reach the service by, normalised (originOf): baseUrl(), "localhost" on
    // the same port when listening on loopback, and each public origin. Read while it runs.
    std::vector<std::string> origins() const;

    // Server-internal API, callable from any thread once started (runs on the I/O thread and waits).
    void setCustomClaims(const std::string& uid, const nlohmann::json& claims);
    void setDisabled(const std::string& uid, bool disabled);
    void revokeRefreshTokens(const std::string& uid);
    std::optional<std::string> uidForEmail(const std::string& email);
    nlohmann::json userDocument(const std::string& uid);
    // The document store, on the I/O thread only (function handlers run there; others use
    // onIoThread). Server writes go through StoreService::commitAsServer so listeners hear them.
    StoreService& documents();
    // The accounts, on the I/O thread only, like documents().
    AuthService& auth();
    // What the listen sockets hold, on the I/O thread only, like documents().
    const ListenBudget& listenBudget();
    // The bytes of request bodies and socket messages being received, on the I/O thread only.
    std::size_t bytesInFlight();

    // No server duty is pending or waiting for a retry; callable from any thread once started.
    bool dutiesIdle();

    // Runs `work` on the I/O thread and returns its result (rethrowing its failure). Called from
    // the I/O thread itself it would wait for ever, so it refuses (std::logic_error).
    template <typename Work>
    auto onIoThread(Work work) -> decltype(work()) {
        using Result = decltype(work());
        if (!runtime_) throw std::runtime_error("the server is not running");
        if (isIoThread()) throw std::logic_error("onIoThread called on the I/O thread");
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        auto future = task->get_future();
        post([task] { (*task)(); });
        return future.get();
    }

private:
    struct Runtime;
    struct DutyRegistration {
        std::string name;
        std::string pattern;
        std::vector<store::DutyEvent> events;
        store::DutyHandler handler;
        store::DutyFields reads;
    };
    struct JobRegistration {
        std::string name;
        std::int64_t intervalMicros;
        store::JobHandler handler;
    };
    struct RunningFiles final : StoredFileReader {
        std::optional<StoredFile> find(const std::string& path) override;
        FileStorage* files = nullptr;  // set while running
    };
    void post(std::function<void()> work);
    bool isIoThread() const;
    // Throws std::logic_error off the I/O thread: the store and the accounts belong to it.
    void requireIoThread(const char* what) const;
    // The steps of start(), in order; each throws std::runtime_error with a readable reason.
    void checkAddresses() const;
    void openDataFolder(Runtime& runtime);
    void useIndexes(Runtime& runtime);
    void startDuties(Runtime& runtime);
    void installRoutes(Runtime& runtime);
    std::shared_ptr<boost::asio::ssl::context> tlsContext() const;  // none without a certificate
    void startListener(Runtime& runtime);
    void queueSetAsideDuties(Runtime& runtime);
    void runIoThread(Runtime& runtime);

    std::vector<DutyRegistration> dutyRegistrations_;
    std::vector<JobRegistration> jobRegistrations_;
    std::vector<store::IndexDefinition> indexDefinitions_;

    ServerConfig config_;
    FunctionRegistry functions_;
    store::AccessRules accessRules_;
    StorageRules storageRules_;
    store::TenantOf tenants_;
    RunningFiles storedFiles_;
    std::map<std::string, WebSocketRoute> webSockets_;
    std::shared_ptr<UserRecords> userRecords_;
    std::unique_ptr<Runtime> runtime_;
    unsigned short port_ = 0;
};

}  // namespace velmorant::server
