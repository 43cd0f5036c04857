#pragma once
// The cloud core: which service the clients talk to. Its initialise call takes the address the
// build or the environment (VELMORANT_CLOUD_URL) names; when neither names one it starts the
// embedded service on its own thread, on 127.0.0.1, with its data in "<per-user folder>/cloud". The
// host hands it the per-user folder (the engine's perUserApplicationFolder, the folder the one
// running instance is claimed for), so the service never opens another run's data.
// Published by the host under the plugin name "cloud_core" as a std::shared_ptr<CloudCore>.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace velmorant::server {
class CloudServer;
}

namespace velmorant::cloud {

struct CloudOptions {
    QString projectId = QStringLiteral("velmorant");
    // Empty: the configured address, else the embedded service.
    QUrl serviceUrl;
};

// What the embedded service serves besides the generic routes: the app's rules, functions, duties
// and indexes, installed before it starts. The program passes its backend's installer; the client
// library knows no app. None: a service whose rules refuse every document.
using BackendInstaller = std::function<void(server::CloudServer&)>;

class CloudCore final : public QObject {
    Q_OBJECT
public:
    // Without a per-user folder the embedded service cannot start (a named address still works).
    explicit CloudCore(QString perUserFolder = {}, QObject* parent = nullptr);
    ~CloudCore() override;

    // The address the build (compile definition VELMORANT_CLOUD_URL) or the environment names; the
    // environment wins. Empty when neither does.
    static QUrl configuredServiceUrl();
    QString perUserFolder() const { return perUserFolder_; }

    // Once per run; a second call changes nothing. Throws CloudFailure (origin core) when the
    // embedded service cannot start or the address is not http(s). `installBackend` is used only
    // when the embedded service starts.
    void initialize(CloudOptions options = {}, const BackendInstaller& installBackend = {});

    bool isInitialized() const { return initialized_; }
    bool isEmbedded() const { return embedded_ != nullptr; }
    QUrl serviceUrl() const { return serviceUrl_; }
    QString projectId() const { return projectId_; }
    // The address of a server function of region "us-central1".
    QUrl functionUrl(const QString& name) const;
    // Names the service a stored sign-in belongs to: stable across runs of the embedded service.
    QString serviceKey() const;

signals:
    void initialized();

private:
    QString perUserFolder_;
    bool initialized_ = false;
    QUrl serviceUrl_;
    QString projectId_;
    std::unique_ptr<server::CloudServer> embedded_;
};

}  // namespace velmorant::cloud
