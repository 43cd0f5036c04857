/*
 * Runs the service from a single I/O thread. start() checks the listen settings, then builds a
 * Runtime holding the SQLite databases, document store, auth, file storage, duty runner and
 * routes, and finally starts the HTTP listener and the thread that runs io.run(). The Runtime
 * exists only between start and stop, and handlers reach it through runtime_. Accessors such as
 * documents() and auth() refuse callers off the I/O thread, so the admin calls hop there through
 * onIoThread. stop() posts shutdown of the listener, duties and store log to that thread, joins
 * the hashing pool and the thread, then drops the Runtime.
 */
#include "cloud_server.h"

#include "auth/auth_failure.h"
#include "auth/auth_routes.h"
#include "documents/listen_session.h"
#include "documents/store_log_keeper.h"
#include "documents/store_routes.h"
#include "documents/store_service.h"
#include "documents/store_user_records.h"
#include "duties/duty_runner.h"
#include "functions/callable_route.h"
#include "http/http_listener.h"
#include "storage/storage_routes.h"
#include "util/log.h"
#include "util/sqlite.h"
#include "util/throttled_log.h"

#include <velmorant/store/sqlite_engine.h>
#include "velmorant/store/sqlite_engine.h"
#include "velmorant/store/index_plan.h"

#include <openssl/ssl.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <thread>

namespace velmorant::server {
namespace asio = boost::asio;

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    boost::system::error_code error;
    const auto address = asio::ip::make_address(host, error);
    return !error && address.is_loopback();
}

namespace {

// An address that listens on every interface ("0.0.0.0", "::"): it names no origin of its own.
bool isWildcardHost(const std::string& host) {
    // A host name that is not a literal address fails to parse, so it never counts as a wildcard.
    boost::system::error_code error;
    const auto address = asio::ip::make_address(host, error);
    return !error && address.is_unspecified();
}

// "scheme://host[:port]", with at most a "/" after it.
bool isPlainOrigin(const std::string& text) {
    if (!originOf(text)) return false;
    const std::size_t rest = text.find_first_of("/?#", text.find("://") + 3);
    return rest == std::string::npos || text.substr(rest) == "/";
}

// The bytes an unprivileged writer may still use on the disk holding `folder`.
std::int64_t freeDiskBytes(const std::filesystem::path& folder) {
    std::error_code error;
    const auto space = std::filesystem::space(folder, error);
    if (error) {
        // Without a figure the floor cannot be kept; uploads go on, and the operator hears why.
        logError("cannot read the free disk space of " + folder.string() + ": " + error.message());
        // The largest value makes any free-disk floor compare as met.
        return std::numeric_limits<std::int64_t>::max();
    }
    // space.available is unsigned and may exceed int64, so it is clamped before the cast and never
    // wraps negative.
    return static_cast<std::int64_t>(
        std::min<std::uintmax_t>(space.available, std::numeric_limits<std::int64_t>::max()));
}

// The TLS 1.2 suites offered: ECDHE key exchange with AES-GCM or ChaCha20-Poly1305.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// The folder bodies are received into, emptied of what an earlier run left there.
std::filesystem::path freshReceiveFolder(const std::filesystem::path& dataFolder) {
    const auto folder = dataFolder / "receiving";
    std::error_code error;
    // Removing first drops bodies left half-received by an earlier run. The folder is created only
    // if the removal succeeded, and either failure stops startup.
    std::filesystem::remove_all(folder, error);
    if (!error) std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
    return folder;
}

}  // namespace

ListenerLimits listenerLimitsOf(const ServerConfig& config) {
    // Copies the limits field by field from the config. receiveFolder is left unset here;
    // startListener fills it in.
    ListenerLimits limits;
    limits.maxBodyBytes = config.maxBodyBytes;
    limits.maxHeaderBytes = config.maxHeaderBytes;
    limits.maxWebSocketMessageBytes = config.maxWebSocketMessageBytes;
    limits.idleSeconds = config.idleConnectionSeconds;
    limits.uploadPathPrefix = kStoragePathPrefix;
    limits.maxUploadBytes = config.maxUploadBytes;
    limits.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    limits.maxConnections = config.maxConnections;
    limits.maxWebSocketQueuedBytes = config.maxWebSocketQueuedBytes;
    limits.allowedOrigins = config.allowedOrigins;
    limits.bodyMinBytesPerSecond = config.bodyMinBytesPerSecond;
    limits.bodyGraceSeconds = config.bodyGraceSeconds;
    // The four in-flight bounds are positional: whole server, per address, per account, then
    // anonymous callers.
    limits.inFlight = {config.maxInFlightBytes, config.maxInFlightBytesPerAddress, config.maxInFlightBytesPerAccount,
                       config.maxAnonymousInFlightBytes};
    return limits;
}

ListenLimits listenLimitsOf(const ServerConfig& config) {
    return ListenLimits{
        .targetsPerSocket = config.maxListenTargetsPerSocket,
        .queryBytesPerSocket = config.maxListenQueryBytesPerSocket,
        .queryBytesPerAddress = config.maxListenQueryBytesPerAddress,
        .queryBytes = config.maxListenQueryBytes,
        .queryBytesPerAccount = config.maxListenQueryBytesPerAccount,
        .resultBytesPerSocket = config.maxListenResultBytesPerSocket,
        .resultBytesPerAddress = config.maxListenResultBytesPerAddress,
        .resultBytesPerAccount = config.maxListenResultBytesPerAccount,
        .resultBytes = config.maxListenResultBytes,
        .resultReservePerAccount = config.listenResultReservePerAccount,
        .shapesPerAccountCollection = config.maxListenShapesPerAccountCollection,
    };
}

// The work guard keeps io.run() from returning whenever the queue is briefly empty. ioThreadId is
// atomic because other threads read it in isIoThread.
struct CloudServer::Runtime {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    asio::thread_pool hashPool;
    std::unique_ptr<SqliteDatabase> db;
    std::unique_ptr<StoreService> documents;
    std::unique_ptr<StoreLogKeeper> storeLog;
    std::shared_ptr<UserRecords> users;
    std::unique_ptr<PasswordHasher> hasher;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<FileStorage> files;
    StorageRules storageRules;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<DutyRunner> dutyRunner;
    std::map<std::string, RouteHandler> routes;
    std::shared_ptr<HttpListener> listener;
    std::shared_ptr<ListenBudget> listenBudget;
    std::thread ioThread;
    std::atomic<std::thread::id> ioThreadId;

    // A hashThreads of 0 still gets one pool thread, so posted password hashes have somewhere to
    // run.
    explicit Runtime(unsigned hashThreads) : hashPool(hashThreads ? hashThreads : 1) {}
};

CloudServer::CloudServer(ServerConfig config) : config_(std::move(config)) {}

// Stops a running server first. For a server that never started, stop() returns at once.
CloudServer::~CloudServer() { stop(); }

void CloudServer::post(std::function<void()> work) { asio::post(runtime_->io, std::move(work)); }

// This is false before start and after stop, because runtime_ is then null.
bool CloudServer::isIoThread() const { return runtime_ && runtime_->ioThreadId.load() == std::this_thread::get_id(); }

void CloudServer::requireIoThread(const char* what) const {
    if (!runtime_) throw std::runtime_error("the server is not running");
    if (!isIoThread()) throw std::logic_error(std::string(what) + " belongs to the I/O thread: use onIoThread");
}

void CloudServer::start() {
    // A second start is refused, not treated as a restart.
    if (runtime_) throw std::runtime_error("the server is already running");
    checkAddresses();
    // If any step below throws, the partly built Runtime dies with this local pointer and runtime_
    // stays null, so the server remains stopped.
    auto runtime = std::make_unique<Runtime>(config_.hashThreads);
    Runtime& r = *runtime;
    // Each step uses what the earlier ones built. Indexes, duties and routes need the store from
    // openDataFolder, and the listener dispatches to the routes and storage.
    openDataFolder(r);
    useIndexes(r);
    startDuties(r);
    installRoutes(r);
    startListener(r);
    queueSetAsideDuties(r);
    r.storeLog->start();
    // Published before anything runs on the I/O thread: duties and handlers reach it through runtime_.
    runtime_ = std::move(runtime);
    // What a previous run left pending, queued before the I/O thread starts: the runner's flag
    // belongs to that thread once it runs.
    r.dutyRunner->post();
    runIoThread(r);
}

void CloudServer::checkAddresses() const {
    // TLS counts as requested when either file is given, so a lone certificate or key is an error
    // rather than a silent fallback to plain HTTP.
    const bool tls = !config_.tlsCertificate.empty() || !config_.tlsKey.empty();
    if (tls && (config_.tlsCertificate.empty() || config_.tlsKey.empty()))
        throw std::runtime_error("TLS needs both a certificate (--tls-cert) and a key (--tls-key)");
    if (!tls && !isLoopbackHost(config_.listenHost))
        throw std::runtime_error("TLS is required to listen on " + config_.listenHost +
                                 ": give --tls-cert and --tls-key, or listen on 127.0.0.1");

    for (const auto& origin : config_.publicOrigins) {
        if (!isPlainOrigin(origin))
            throw std::runtime_error("--public-origin takes an address like https://cloud.example.com, not " + origin);
    }
    if (config_.publicOrigins.empty() && isWildcardHost(config_.listenHost))
        throw std::runtime_error("listening on " + config_.listenHost +
                                 " needs --public-origin with the address clients reach the service by");
}

void CloudServer::openDataFolder(Runtime& r) {
    // The Runtime works on its own copy of the storage rules, taken at start.
    r.storageRules = storageRules_;
    std::error_code folderError;
    std::filesystem::create_directories(config_.dataFolder, folderError);
    if (folderError)
        throw std::runtime_error("cannot make the data folder " + config_.dataFolder.string() + ": " +
                                 folderError.message());
    std::filesystem::permissions(config_.dataFolder, std::filesystem::perms::owner_all, folderError);

    std::function<std::int64_t()> clock = config_.clock;
    // Without a configured clock, auth uses whole seconds since the epoch.
    if (!clock)
        clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    // Failures while opening the databases, the signing key or the file storage are rethrown under
    // one message that names the data folder.
    try {
        r.db = std::make_unique<SqliteDatabase>((config_.dataFolder / "velmorant-cloud.sqlite3").string());
        // The engine is held locally so it can be configured before ownership moves into the
        // StoreService.
        auto engine =
            std::make_unique<store::SqliteEngine>((config_.dataFolder / "velmorant-store.sqlite3").string(), tenants_);
        r.storeLog =
            std::make_unique<StoreLogKeeper>(r.io, *engine, std::chrono::microseconds(config_.storeLogIdleMicros));
        // Duty entries are read by path only.
        engine->leaveFieldsUnindexed({store::Duties::pendingCollection(), store::Duties::waitingCollection(),
                                      store::Duties::failedCollection()});
        store::Clock storeClock = store::systemClock();
        // A configured store clock returns microseconds and is wrapped into Timestamps. Without
        // one, the system clock is used.
        if (config_.storeClock) storeClock = [micros = config_.storeClock] { return store::Timestamp{micros()}; };
        r.documents = std::make_unique<StoreService>(std::move(engine), accessRules_, std::move(storeClock));
        // Injected user records take precedence. Otherwise the records are kept as documents in
        // this same store.
        r.users = userRecords_ ? userRecords_ : std::make_shared<StoreUserRecords>(*r.documents);
        r.hasher = std::make_unique<PasswordHasher>(config_.passwordCost);
        r.auth = std::make_unique<AuthService>(
            *r.db, IdTokens(SigningKey::loadOrCreate(config_.dataFolder / "signing-key.ed25519"), config_.projectId),
            *r.users, MailOutbox(config_.dataFolder / "outbox"), config_.limits, clock);
        r.files = std::make_unique<FileStorage>(*r.db, config_.dataFolder / "storage");
        TenantUsage::FreeDisk freeDisk = config_.freeDiskBytes;
        if (!freeDisk) freeDisk = [folder = config_.dataFolder] { return freeDiskBytes(folder); };
        // Stored-byte limits also count files under a tenant's path prefix, read through the file
        // storage's bytesUnder.
        r.documents->limitStoredBytes(
            StoredBytesLimits{config_.storedBytesPerDealership, config_.storedBytesPerAccount, config_.minFreeDiskBytes,
                              config_.freeDiskReadingMicros, config_.diskFloorRetryAfterSeconds},
            std::move(freeDisk),
            [files = r.files.get()](const std::string& prefix) { return files->bytesUnder(prefix); });
        r.documents->paceWrites({{config_.writesPerAccountPerSecond, config_.writeBurstPerAccount},
                                 {config_.writtenBytesPerAccountPerSecond, config_.writtenBytesBurstPerAccount}});
        TenantUsage* usage = r.documents->tenantUsage();
        // Storage gets the auth clock converted to microseconds (seconds × 1,000,000) and shares
        // the documents' TenantUsage.
        r.storage = std::make_unique<StorageService>(StorageService{
            *r.files, r.storageRules, *r.auth, r.documents->store().engine(), [clock] { return clock() * 1'000'000; },
            UploadLimits{config_.uploadsPerAccountPerDay, config_.uploadBytesPerAccountPerDay}, usage});
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("cannot open the data folder: ") + error.what());
    }
    // The config gives seconds and the store takes microseconds, so 60 becomes 60,000,000.
    r.documents->store().setAppliedMarkLifetime(config_.appliedWriteMarkSeconds * 1'000'000);
    refusalLog().setInterval(std::chrono::microseconds(config_.refusalLogIntervalMicros));
}

void CloudServer::useIndexes(Runtime& r) {
    store::StorageEngine& engine = r.documents->store().engine();
    try {
        // Indexes are in place before any duty or route can run a query.
        engine.useIndexes(indexDefinitions_);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("cannot build the declared indexes: ") + error.what());
    }
    // The shape only: a query's values may be personal.
    // The engine tells of each shape once, up to the bound: the last one told says no more follow.
    engine.reportMissingIndexes(
        [report = config_.onMissingIndex, told = std::size_t(0), last = config_.maxMissingIndexShapes](
            const store::Query&, const store::IndexDefinition& needed) mutable {
            // The index description is cut to half of maxLogLineBytes, which leaves room for the
            // surrounding text.
            std::string message = "a query ran without a composite index: declare " +
                                  cutText(store::describeIndex(needed), maxLogLineBytes / 2) +
                                  " with CloudServer::declareIndexes";
            if (++told == last) message += "; no further shapes without an index are remembered or logged";
            // A configured reporter receives the message in place of the log.
            if (report)
                report(message);
            else
                logInfo(message);
        },
        config_.maxMissingIndexShapes);
}

void CloudServer::startDuties(Runtime& r) {
    // Duties commit through the store service, so live listeners hear their writes like any other.
    const store::Committer announced = [documents = r.documents.get()](const store::CommitRequest& request) {
        return documents->commitAsServer(request);
    };
    // The runner is given the I/O context and the announcing committer.
    r.dutyRunner = std::make_unique<DutyRunner>(r.io, r.documents->store(), announced, config_);
    // Duties and timed jobs registered on the server before start are handed to the runner here.
    for (auto& d : dutyRegistrations_) r.dutyRunner->duties().on(d.name, d.pattern, d.events, d.handler, d.reads);
    for (auto& j : jobRegistrations_) r.dutyRunner->jobs().every(j.name, j.intervalMicros, j.handler);
}

void CloudServer::queueSetAsideDuties(Runtime& r) {
    // This runs only when retrySetAside is configured; otherwise set-aside duties are left as they
    // are.
    if (!config_.retrySetAside) return;
    try {
        logInfo("queued " + std::to_string(r.dutyRunner->duties().retrySetAside()) + " set-aside server duties again");
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("cannot queue the set-aside server duties again: ") + error.what());
    }
}

void CloudServer::installRoutes(Runtime& r) {
    Runtime* runtime = &r;
    // There are two executors: one posts to the I/O thread and one to the hashing pool, so
    // password hashes run off the I/O thread.
    Executors executors{[runtime](std::function<void()> work) { asio::post(runtime->io, std::move(work)); },
                        [runtime](std::function<void()> work) { asio::post(runtime->hashPool, std::move(work)); }};
    addAuthRoutes(r.routes, *r.auth, *r.hasher, executors, config_.maxQueuedPasswordHashes);
    addStoreRoutes(r.routes, *r.documents, *r.auth);
    // A single ListenBudget is shared by all listen sessions, so its per-address and per-account
    // limits span sockets. The Runtime keeps it for listenBudget().
    auto listenBudget = std::make_shared<ListenBudget>(listenLimitsOf(config_));
    r.listenBudget = listenBudget;
    // Each WebSocket opened on the listen path gets its own session, tagged with the caller's
    // address group.
    webSockets_[kStoreListenPath] = [runtime,
                                     listenBudget](const HttpRequest& request) -> std::shared_ptr<WebSocketHandler> {
        return std::make_shared<ListenSession>(*runtime->documents, *runtime->auth, listenBudget, request.addressGroup);
    };
}

std::shared_ptr<asio::ssl::context> CloudServer::tlsContext() const {
    // With no certificate the listener gets a null context and serves plain HTTP.
    if (config_.tlsCertificate.empty()) return nullptr;
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    // SSL 2 and 3 and TLS 1.0 and 1.1 are switched off, leaving TLS 1.2 and 1.3.
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    // TLS 1.2 offers only AEAD suites with forward secrecy (CBC suites invite padding-oracle
    // and timing attacks); TLS 1.3 keeps its own suites, all of them AEAD.
    if (SSL_CTX_set_cipher_list(context->native_handle(), kTls12Ciphers) != 1)
        throw std::runtime_error("cannot limit the TLS 1.2 cipher suites");
    boost::system::error_code error;
    context->use_certificate_chain_file(config_.tlsCertificate.string(), error);
    // The key is loaded only if the chain loaded, and a single message covers either failure.
    if (!error) context->use_private_key_file(config_.tlsKey.string(), asio::ssl::context::pem, error);
    if (error) throw std::runtime_error("cannot load the TLS certificate or key: " + error.message());
    return context;
}

void CloudServer::startListener(Runtime& r) {
    Runtime* runtime = &r;
    // Requests are dispatched in this order: callable functions by path prefix, then storage by
    // prefix, then an exact "METHOD path" key such as "GET " plus the path. Any exception is
    // logged and answered as "internal".
    Dispatcher dispatch = [runtime, this](const HttpRequest& request, Responder respond) {
        try {
            if (request.path.rfind(kFunctionsPathPrefix, 0) == 0)
                return respond(handleCallable(request, functions_, *runtime->auth));
            if (request.path.rfind(kStoragePathPrefix, 0) == 0)
                return respond(handleStorage(request, *runtime->storage));
            const auto route = runtime->routes.find(request.method + " " + request.path);
            if (route == runtime->routes.end()) return respond(errorResponse("not-found", "No such route."));
            route->second(request, std::move(respond));
        } catch (const std::exception& error) {
            logError(std::string("request failed: ") + error.what());
            respond(errorResponse("internal", "The request failed."));
        }
    };
    const auto tls = tlsContext();

    std::string host = config_.listenHost == "localhost" ? "127.0.0.1" : config_.listenHost;
    boost::system::error_code addressError;
    const auto address = asio::ip::make_address(host, addressError);
    if (addressError) throw std::runtime_error("not an IP address: " + config_.listenHost);
    ListenerLimits limits = listenerLimitsOf(config_);
    // The receive folder is emptied on every start.
    limits.receiveFolder = freshReceiveFolder(config_.dataFolder);
    BodyAdmitter admitUploads = [runtime](const HttpRequest& head, std::optional<std::uint64_t> declaredLength) {
        return admitStorageBody(head, declaredLength, *runtime->storage);
    };
    // A body is trusted when the request signs in or names a valid store caller. A bad token only
    // yields false here.
    TrustCheck trustBodies = [runtime](const HttpRequest& head) {
        if (signsIn(head)) return true;
        try {
            return storeCallerOf(head, *runtime->auth).has_value();
        } catch (const AuthFailure&) {
            return false;  // the route answers the bad token once the body is in
        }
    };
    // Looks up webSockets_ on each upgrade and returns null for an unknown path.
    WebSocketRouter webSockets = [this](const std::string& path) -> const WebSocketRoute* {
        const auto found = webSockets_.find(path);
        return found == webSockets_.end() ? nullptr : &found->second;
    };
    try {
        r.listener = std::make_shared<HttpListener>(r.io, asio::ip::tcp::endpoint(address, config_.port), tls, limits,
                                                    dispatch, webSockets, admitUploads, trustBodies);
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot listen on " + config_.listenHost + ":" + std::to_string(config_.port) + ": " +
                                 error.code().message());
    }
    // The port is read back from the bound socket, so a configured port of 0 gives the port the
    // system chose.
    port_ = r.listener->localEndpoint().port();
    // Lets RunningFiles::find reach the file storage; stop() clears the pointer again.
    storedFiles_.files = r.files.get();
}

void CloudServer::runIoThread(Runtime& r) {
    r.listener->start();
    Runtime* runtime = &r;
    // After a handler throws, the loop calls io.run() again. It returns only when run() ends
    // normally, which happens after stop() releases the work guard and stops the context.
    r.ioThread = std::thread([runtime] {
        // The id is stored before the thread runs any handler, so isIoThread holds inside each of
        // them.
        runtime->ioThreadId = std::this_thread::get_id();
        for (;;) {
            try {
                runtime->io.run();
                return;
            } catch (const std::exception& error) {
                // One bad request never ends the service.
                logError(std::string("unexpected failure: ") + error.what());
            }
        }
    });
}

bool CloudServer::dutiesIdle() {
    // Runs the idle check on the I/O thread and waits for the answer.
    return onIoThread([this] { return store::Duties::idle(runtime_->documents->store()); });
}

void CloudServer::stop() {
    // A stopped or never-started server is left alone, so a repeated stop does nothing.
    if (!runtime_) return;
    Runtime* r = runtime_.get();
    // Shutdown of the listener, duties and store log is posted to the I/O thread, which those
    // objects belong to.
    asio::post(r->io, [r] {
        if (r->listener) r->listener->stop();
        r->dutyRunner->stop();
        r->storeLog->stop();
    });
    // Waits for the hashing pool's work to finish before the I/O loop goes away.
    r->hashPool.join();
    // Releasing the guard lets run() return once the queue is empty, and io.stop() ends it.
    r->work.reset();
    r->io.stop();
    if (r->ioThread.joinable()) r->ioThread.join();
    storedFiles_.files = nullptr;
    // runtime_ is reset only after the thread has ended, because handlers reach everything through
    // it.
    runtime_.reset();
}

std::string CloudServer::baseUrl() const {
    const bool tls = !config_.tlsCertificate.empty();
    std::string host = config_.listenHost == "localhost" ? "127.0.0.1" : config_.listenHost;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

std::vector<std::string> CloudServer::origins() const {
    std::vector<std::string> origins;
    if (const auto own = originOf(baseUrl())) origins.push_back(*own);
    if (isLoopbackHost(config_.listenHost)) {
        const bool tls = !config_.tlsCertificate.empty();
        origins.push_back(std::string(tls ? "https" : "http") + "://localhost:" + std::to_string(port_));
    }
    for (const auto& origin : config_.publicOrigins)
        if (const auto normalised = originOf(origin)) origins.push_back(*normalised);
    return origins;
}

void CloudServer::setCustomClaims(const std::string& uid, const nlohmann::json& claims) {
    // Admin calls from any thread run their work on the I/O thread through onIoThread.
    onIoThread([this, uid, claims] { runtime_->auth->setCustomClaims(uid, claims); });
}

void CloudServer::setDisabled(const std::string& uid, bool disabled) {
    onIoThread([this, uid, disabled] { runtime_->auth->setDisabled(uid, disabled); });
}

void CloudServer::revokeRefreshTokens(const std::string& uid) {
    onIoThread([this, uid] { runtime_->auth->revokeRefreshTokens(uid); });
}

std::optional<std::string> CloudServer::uidForEmail(const std::string& email) {
    // Returns nullopt when no account has that email.
    return onIoThread([this, email]() -> std::optional<std::string> {
        const auto account = runtime_->auth->findByEmail(email);
        return account ? std::optional(account->uid) : std::nullopt;
    });
}

std::optional<StoredFile> CloudServer::RunningFiles::find(const std::string& path) {
    // Works from any thread, but only between start and stop, while storedFiles_.files is set.
    if (!files) throw std::runtime_error("the server is not running");
    return files->find(path);
}

StoreService& CloudServer::documents() {
    // These accessors refuse callers off the I/O thread, where the objects they return are used.
    requireIoThread("documents()");
    return *runtime_->documents;
}

AuthService& CloudServer::auth() {
    requireIoThread("auth()");
    return *runtime_->auth;
}

std::size_t CloudServer::bytesInFlight() {
    requireIoThread("bytesInFlight()");
    return runtime_->listener->bytesInFlight();
}

const ListenBudget& CloudServer::listenBudget() {
    requireIoThread("listenBudget()");
    return *runtime_->listenBudget;
}

nlohmann::json CloudServer::userDocument(const std::string& uid) {
    return onIoThread([this, uid] { return runtime_->users->userDocument(uid); });
}

}  // namespace velmorant::server
