/*
 * Decides where the cloud service lives. When no address is configured, it starts an embedded
 * server on the loopback interface, with its data under the per-user folder. initialize acts only
 * on its first call; it records the service URL without a trailing slash and emits initialized.
 * functionUrl and serviceKey derive from that recorded state, so they are meaningful only after
 * initialize.
 */
#include "velmorant/cloud/cloud_core.h"

#include "velmorant/cloud/cloud_failure.h"

#include "cloud_server.h"

#include <filesystem>

namespace velmorant::cloud {

CloudCore::CloudCore(QString perUserFolder, QObject* parent)
    : QObject(parent), perUserFolder_(std::move(perUserFolder)) {}

CloudCore::~CloudCore() {
    if (embedded_) embedded_->stop();
}

// The environment variable, trimmed, wins over the compile-time macro. With neither set, the empty
// URL makes initialize start the embedded server.
QUrl CloudCore::configuredServiceUrl() {
    const QString fromEnvironment = qEnvironmentVariable("VELMORANT_CLOUD_URL").trimmed();
    if (!fromEnvironment.isEmpty()) return QUrl(fromEnvironment);
#ifdef VELMORANT_CLOUD_URL
    return QUrl(QStringLiteral(VELMORANT_CLOUD_URL));
#else
    return {};
#endif
}

void CloudCore::initialize(CloudOptions options, const BackendInstaller& installBackend) {
    // Later calls are ignored, even when their options differ.
    if (initialized_) return;
    projectId_ = options.projectId;
    // An address given in the options takes precedence over the configured one.
    QUrl url = options.serviceUrl.isEmpty() ? configuredServiceUrl() : options.serviceUrl;
    if (url.isEmpty()) {
        if (perUserFolder_.isEmpty())
            throw CloudFailure(FailureOrigin::core, QStringLiteral("failed-precondition"),
                               QStringLiteral("The embedded cloud service needs the per-user folder."));
        server::ServerConfig config;
        config.dataFolder = std::filesystem::path((perUserFolder_ + QStringLiteral("/cloud")).toStdU16String());
        config.listenHost = "127.0.0.1";
        // Port 0 leaves the choice of port to the system; the actual address is read from baseUrl
        // after start.
        config.port = 0;
        config.projectId = projectId_.toStdString();
        auto server = std::make_unique<server::CloudServer>(config);
        try {
            // The installer sees the server before it starts. A std::exception from either step
            // becomes an "unavailable" CloudFailure, and the unstarted server is discarded.
            if (installBackend) installBackend(*server);
            server->start();
        } catch (const std::exception& error) {
            throw CloudFailure(
                FailureOrigin::core, QStringLiteral("unavailable"),
                QStringLiteral("The embedded cloud service did not start: %1").arg(QString::fromUtf8(error.what())));
        }
        url = QUrl(QString::fromStdString(server->baseUrl()));
        // embedded_ is set only after a successful start, so the destructor stops only a server
        // that started.
        embedded_ = std::move(server);
    } else if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
               url.host().isEmpty()) {
        throw CloudFailure(FailureOrigin::core, QStringLiteral("invalid-argument"),
                           QStringLiteral("The cloud address %1 is not an http or https address.").arg(url.toString()));
    }
    url.setPath(url.path().endsWith('/') ? url.path().chopped(1) : url.path());
    serviceUrl_ = url;
    initialized_ = true;
    emit initialized();
}

QUrl CloudCore::functionUrl(const QString& name) const {
    QUrl url = serviceUrl_;
    url.setPath(url.path() + QStringLiteral("/functions/us-central1/") + name);
    return url;
}

// The embedded server gets a fixed key, because its address depends on the port picked at each
// start.
QString CloudCore::serviceKey() const { return embedded_ ? QStringLiteral("embedded") : serviceUrl_.toString(); }

}  // namespace velmorant::cloud
