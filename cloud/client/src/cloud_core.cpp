#include "velmorant/cloud/cloud_core.h"

#include "velmorant/cloud/cloud_failure.h"

#include "backend/velmorant_backend.h"
#include "cloud_server.h"

#include <QDir>

namespace velmorant::cloud {

CloudCore::CloudCore(QObject* parent) : QObject(parent) {}

CloudCore::~CloudCore() {
    if (embedded_) embedded_->stop();
}

QUrl CloudCore::configuredServiceUrl() {
    const QString fromEnvironment = qEnvironmentVariable("VELMORANT_CLOUD_URL").trimmed();
    if (!fromEnvironment.isEmpty()) return QUrl(fromEnvironment);
#ifdef VELMORANT_CLOUD_URL
    return QUrl(QStringLiteral(VELMORANT_CLOUD_URL));
#else
    return {};
#endif
}

QString CloudCore::perUserApplicationFolder() {
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return QDir::cleanPath(base + QStringLiteral("/com.velmorant/Velmorant"));
}

void CloudCore::initialize(CloudOptions options) {
    if (initialized_) return;
    projectId_ = options.projectId;
    QUrl url = options.serviceUrl.isEmpty() ? configuredServiceUrl() : options.serviceUrl;
    if (url.isEmpty()) {
        server::ServerConfig config;
        config.dataFolder = (perUserApplicationFolder() + QStringLiteral("/cloud")).toStdString();
        config.listenHost = "127.0.0.1";
        config.port = 0;
        config.projectId = projectId_.toStdString();
        auto server = std::make_unique<server::CloudServer>(config);
        server::installVelmorantBackend(*server);
        try {
            server->start();
        } catch (const std::exception& error) {
            throw CloudFailure(FailureOrigin::core, QStringLiteral("unavailable"),
                               QStringLiteral("The embedded cloud service did not start: %1").arg(QString::fromUtf8(error.what())));
        }
        url = QUrl(QString::fromStdString(server->baseUrl()));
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

QString CloudCore::serviceKey() const {
    return embedded_ ? QStringLiteral("embedded") : serviceUrl_.toString();
}

}  // namespace velmorant::cloud
