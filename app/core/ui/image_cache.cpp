/*
 * Gives the QML engine network managers with a disk cache, and lets the app empty that cache.
 * ImageCacheFactory::create() builds a manager and remembers its cache in m_caches, through which
 * clear() later reaches the live ones. The factory built last is also held in a global, so
 * clearCurrent() needs no reference to it.
 */
#include "core/ui/image_cache.h"

#include "core/helpers/app_paths.h"

#include <QDir>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <atomic>

namespace brinka {

CachingNetworkAccessManager::CachingNetworkAccessManager(const QString& cacheDir, qint64 maxBytes,
                                                         QObject* parent)
    : QNetworkAccessManager(parent) {
    // Decoding stops before a picture takes more memory than the largest
    // one we show would (4 bytes a pixel).
    static const bool limited = [] {
        // This limit belongs to the whole process, so the static sets it once however many
        // managers are built.
        QImageReader::setAllocationLimit(
            int(qint64(kMaxImageSide) * kMaxImageSide * 4 / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(limited);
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
    // The caller's request is const, so the cache attributes go on a copy.
    QNetworkRequest cached(request);
    cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    cached.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, cached, outgoingData);
    // Too large by its own word, or once more than that has arrived.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        bool known = false;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A reply need not state its length; known is then false and the count of received bytes
        // below decides. Exactly 10 MiB passes, one byte more aborts.
        if (known && length > kMaxImageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxImageBytes)
            reply->abort();
    });
    return reply;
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
    // Resets the global only if it still names this factory: when B was built after A, destroying
    // A leaves B current. The exchange may overwrite its first argument, hence the local variable.
    g_current.compare_exchange_strong(self, nullptr);
}

ImageCacheFactory* ImageCacheFactory::current() {
    return g_current;
}

QNetworkAccessManager* ImageCacheFactory::create(QObject* parent) {
    auto* manager = new CachingNetworkAccessManager(m_cacheDir, 200LL * 1024 * 1024, parent);
    QMutexLocker lock(&m_mutex);
    // A cache is a child of its manager and dies with it, which turns its QPointer null; such
    // entries are dropped here.
    m_caches.removeAll(nullptr);
    m_caches.append(qobject_cast<QNetworkDiskCache*>(manager->cache()));
    return manager;
}

void ImageCacheFactory::clear() {
    QMutexLocker lock(&m_mutex);
    m_caches.removeAll(nullptr);
    // With no live cache there is no object to ask, so the folder is deleted directly.
    if (m_caches.isEmpty()) {
        QDir(m_cacheDir).removeRecursively();
        return;
    }
    // The call is queued to the thread each cache lives on, because that thread may be using it.
    // The clearing therefore runs later, and files can still be on disk when this returns.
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
