#include "core/photos/image_disk_cache.h"

#include "core/platform/app_folders.h"

#include "velmorant/cloud/tls_diagnostics.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

namespace velmorant {
namespace {

constexpr qint64 kImageCacheBytes = 200LL * 1024 * 1024;

// A stored photo's address never changes what it reads (a new photo gets a new address), so a cached
// copy is used without asking the service again.
class PreferCacheManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* outgoingData) override {
        QNetworkRequest request(original);
        if (op == GetOperation)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
};

class CachingNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override {
        auto* manager = new PreferCacheManager(parent);
        cloud::reportTlsFailures(manager);
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(imageCacheDirectory());
        cache->setMaximumCacheSize(kImageCacheBytes);
        manager->setCache(cache);
        return manager;
    }
};

}  // namespace

QString imageCacheDirectory() {
    return applicationSupportDirectory() + QStringLiteral("/image-cache");
}

void installImageDiskCache(QQmlEngine& engine) {
    // The engine does not take the factory; one lives for the run.
    static CachingNetworkFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

}  // namespace velmorant
