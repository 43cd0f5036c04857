#include "core/photos/image_disk_cache.h"

#include "core/platform/app_folders.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrlQuery>

#include <mutex>

namespace velmorant {
namespace {

constexpr qint64 kImageCacheBytes = 200LL * 1024 * 1024;

const QString kObjectsPath = QStringLiteral("/v0/b/default/o/");

bool isWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// A stored photo's address never changes what it reads (a new photo gets a new address), so a cached
// copy is used without asking the service again. Web addresses go to the service only; a refused one
// gets an address no protocol serves, so the image fails and shows its placeholder.
class ServiceOnlyManager final : public QNetworkAccessManager {
public:
    ServiceOnlyManager(std::function<QUrl()> serviceUrl, QObject* parent)
        : QNetworkAccessManager(parent), serviceUrl_(std::move(serviceUrl)) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* outgoingData) override {
        QNetworkRequest request(original);
        if (isWebAddress(request.url())) {
            const QUrl onService = photoAddressOnService(request.url(), serviceUrl_ ? serviceUrl_() : QUrl());
            request.setUrl(onService.isEmpty() ? QUrl(QStringLiteral("refused:foreign-address")) : onService);
        }
        if (op == GetOperation)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }

private:
    std::function<QUrl()> serviceUrl_;
};

// The service of the current run, asked from the engine's loader threads.
class ServiceAddress {
public:
    void set(std::function<QUrl()> serviceUrl) {
        std::lock_guard lock(mutex_);
        serviceUrl_ = std::move(serviceUrl);
    }
    QUrl get() const {
        std::lock_guard lock(mutex_);
        return serviceUrl_ ? serviceUrl_() : QUrl();
    }

private:
    mutable std::mutex mutex_;
    std::function<QUrl()> serviceUrl_;
};

class CachingNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override {
        auto* manager = new ServiceOnlyManager([this] { return service.get(); }, parent);
        cloud::reportTlsFailures(manager);
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(imageCacheDirectory());
        cache->setMaximumCacheSize(kImageCacheBytes);
        manager->setCache(cache);
        return manager;
    }

    ServiceAddress service;
};

}  // namespace

QString imageCacheDirectory() { return applicationSupportDirectory() + QStringLiteral("/image-cache"); }

QUrl photoAddressOnService(const QUrl& address, const QUrl& service) {
    if (!isWebAddress(address) || !isWebAddress(service) || service.host().isEmpty() || address.hasFragment())
        return {};
    const QString path = address.path(QUrl::FullyEncoded);
    const QUrlQuery query(address);
    const bool photo = path.startsWith(kObjectsPath) && path.size() > kObjectsPath.size() &&
                       query.queryItems().size() == 2 &&
                       query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media") &&
                       !query.queryItemValue(QStringLiteral("token")).isEmpty();
    if (!photo) return {};
    QUrl onService = service;
    onService.setPath(service.path(QUrl::FullyEncoded) + path, QUrl::TolerantMode);
    onService.setQuery(address.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    onService.setFragment({});
    return onService;
}

void installImageDiskCache(QQmlEngine& engine, std::function<QUrl()> serviceUrl) {
    // The engine does not take the factory; one lives for the run, following the latest service.
    static CachingNetworkFactory factory;
    factory.service.set(std::move(serviceUrl));
    engine.setNetworkAccessManagerFactory(&factory);
}

}  // namespace velmorant
