#pragma once
// A cloud server on a free loopback port with its own data folder, cheap password hashes and a
// clock the test moves; plus blocking HTTP calls to it.

#include "cloud_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::testing {

struct HttpResult {
    int status = 0;
    QJsonObject body;
    QByteArray raw;
    QByteArray contentType;
    QByteArray retryAfter;  // the Retry-After header; empty when none
    // The "error"."message" of an authentication refusal, or "error"."status" of a call.
    QString errorMessage() const;
    QString errorStatus() const;
};

// The data folder's disk as a test sets it: roomy until fill() takes it down to the floor the
// service keeps; the service reads it anew each time (counted in `readings`) and tells a write
// refused at the floor to wait a second.
struct TestDisk {
    static constexpr std::int64_t kFloor = 1 << 20;
    static constexpr std::int64_t kRoomy = std::int64_t(1) << 40;
    std::shared_ptr<std::atomic<std::int64_t>> freeBytes = std::make_shared<std::atomic<std::int64_t>>(kRoomy);
    std::shared_ptr<std::atomic<int>> readings = std::make_shared<std::atomic<int>>(0);

    void fill() const { freeBytes->store(kFloor); }
    void makeRoom() const { freeBytes->store(kRoomy); }
    void configure(server::ServerConfig& config) const {
        config.minFreeDiskBytes = kFloor;
        config.freeDiskBytes = [bytes = freeBytes, count = readings] {
            ++*count;
            return bytes->load();
        };
        config.freeDiskReadingMicros = 0;
        config.diskFloorRetryAfterSeconds = 1;
    }
};

// Every query the service runs must be served by a declared composite index: a query that is not
// fails the test running when the server ends (or, past the last test, the whole program), naming
// the definition to declare. Declare it where the query's feature installs its backend, or, for a
// test's own rules, in `prepare`.
class CloudTestServer {
public:
    // With `withAppBackend` the service has the app's functions, rules and duties (without it, only
    // the rules of "users/{uid}"); `prepare`
    // runs before the first start (rules, indexes); `adjust` changes the rest of its configuration
    // (resource bounds, origins) for every start.
    explicit CloudTestServer(server::AuthLimits limits = {}, const QString& dataFolder = {},
                             bool withAppBackend = false, std::function<void(server::CloudServer&)> prepare = {},
                             std::function<void(server::ServerConfig&)> adjust = {});
    CloudTestServer(server::AuthLimits limits, const QString& dataFolder, bool withAppBackend,
                    std::function<void(server::ServerConfig&)> adjust)
        : CloudTestServer(limits, dataFolder, withAppBackend, {}, std::move(adjust)) {}
    ~CloudTestServer();

    server::CloudServer& server() { return *server_; }
    QString baseUrl() const;
    QString dataFolder() const { return dataFolder_; }
    void advanceClock(std::int64_t seconds) { now_ += seconds; }
    // Restarts the server (same data folder), applying `prepare` (routes to add) before it starts;
    // after stop(), on the port it had.
    void restart(std::function<void(server::CloudServer&)> prepare = {});
    // Stops serving: clients find the service unreachable until restart().
    void stop();

    HttpResult post(const QString& path, const QByteArray& body, const QByteArray& contentType = "application/json",
                    const QByteArray& bearer = {});
    HttpResult get(const QString& path, const QByteArray& bearer = {});
    HttpResult postJson(const QString& path, const QJsonObject& body, const QByteArray& bearer = {});

    // Signs up (or in) and returns the sign-up reply.
    HttpResult signUp(const QString& email, const QString& password = QStringLiteral("secret1"));
    HttpResult signIn(const QString& email, const QString& password = QStringLiteral("secret1"));

    // The stored documents as the service holds them, read and written on its I/O thread; a server
    // write reaches listeners and duties as the backend's own writes do.
    std::optional<store::Document> stored(const QString& path);
    std::vector<store::Document> storedIn(const QString& collection);
    void commitAsServer(std::vector<store::Write> writes);
    // No duty is waiting to run.
    bool dutiesDone();

    // The definitions queries needed and no declared index gave, so far.
    std::vector<std::string> missingIndexes() const;

private:
    struct MissingIndexes {
        mutable std::mutex mutex;
        std::vector<std::string> messages;
    };
    server::ServerConfig config() const;
    void install(server::CloudServer& server) const;
    HttpResult send(const QByteArray& verb, const QString& path, const QByteArray& body, const QByteArray& contentType,
                    const QByteArray& bearer);

    server::AuthLimits limits_;
    bool withAppBackend_ = false;
    std::function<void(server::ServerConfig&)> adjust_;
    QTemporaryDir folder_;
    QString dataFolder_;
    std::shared_ptr<std::atomic<std::int64_t>> nowShared_ = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);
    std::atomic<std::int64_t>& now_ = *nowShared_;
    std::shared_ptr<MissingIndexes> missing_ = std::make_shared<MissingIndexes>();
    std::unique_ptr<server::CloudServer> server_;
    unsigned short stoppedPort_ = 0;
};

// Writes a self-signed P-256 certificate for 127.0.0.1, valid for a day, and its key (PEM), with
// the openssl program; false when that fails.
bool writeTestCertificate(const QString& certificatePath, const QString& keyPath);

// The payload of a JWT, decoded without checking it.
QJsonObject jwtPayload(const QString& token);

}  // namespace velmorant::testing
