#include "core/ui/image_cache.h"

#include "core/helpers/app_paths.h"

#include <QDir>
#include <QNetworkDiskCache>

namespace brinka {

CachingNetworkAccessManager::CachingNetworkAccessManager(const QString& cacheDir, qint64 maxBytes,
                                                         QObject* parent)
    : QNetworkAccessManager(parent) {
    auto* cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(cacheDir);
    cache->setMaximumCacheSize(maxBytes);
    setCache(cache);
}

QNetworkReply* CachingNetworkAccessManager::createRequest(Operation op,
                                                          const QNetworkRequest& request,
                                                          QIODevice* outgoingData) {
    if (op != GetOperation)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest cached(request);
    cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    cached.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    return QNetworkAccessManager::createRequest(op, cached, outgoingData);
}

ImageCacheFactory::ImageCacheFactory(QString cacheDir)
    : m_cacheDir(cacheDir.isEmpty() ? QDir(appDataDir()).filePath(QStringLiteral("image_cache"))
                                    : std::move(cacheDir)) {}

QNetworkAccessManager* ImageCacheFactory::create(QObject* parent) {
    return new CachingNetworkAccessManager(m_cacheDir, 200LL * 1024 * 1024, parent);
}

} // namespace brinka
