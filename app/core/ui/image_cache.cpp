#include "core/ui/image_cache.h"

#include "core/helpers/app_paths.h"

#include <QDir>
#include <QNetworkDiskCache>
#include <atomic>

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

namespace {

QString defaultCacheDir() {
    return QDir(appDataDir()).filePath(QStringLiteral("image_cache"));
}

std::atomic<ImageCacheFactory*> g_current{nullptr};

} // namespace

ImageCacheFactory::ImageCacheFactory(QString cacheDir)
    : m_cacheDir(cacheDir.isEmpty() ? defaultCacheDir() : std::move(cacheDir)) {
    g_current = this;
}

ImageCacheFactory::~ImageCacheFactory() {
    ImageCacheFactory* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

ImageCacheFactory* ImageCacheFactory::current() {
    return g_current;
}

QNetworkAccessManager* ImageCacheFactory::create(QObject* parent) {
    auto* manager = new CachingNetworkAccessManager(m_cacheDir, 200LL * 1024 * 1024, parent);
    QMutexLocker lock(&m_mutex);
    m_caches.removeAll(nullptr);
    m_caches.append(qobject_cast<QNetworkDiskCache*>(manager->cache()));
    return manager;
}

void ImageCacheFactory::clear() {
    QMutexLocker lock(&m_mutex);
    m_caches.removeAll(nullptr);
    if (m_caches.isEmpty()) {
        QDir(m_cacheDir).removeRecursively();
        return;
    }
    for (const auto& cache : std::as_const(m_caches))
        QMetaObject::invokeMethod(cache, &QNetworkDiskCache::clear, Qt::QueuedConnection);
}

void ImageCacheFactory::clearCurrent() {
    if (auto* factory = current())
        factory->clear();
    else
        QDir(defaultCacheDir()).removeRecursively();
}

} // namespace brinka
