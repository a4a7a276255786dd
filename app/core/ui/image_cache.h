#pragma once

#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>

namespace brinka {

// The network access of the QML engine: images of the network are kept in an
// on-disk cache and read from it first, so a cached picture shows offline.
// A page chooses its images: one larger than kMaxImageBytes is not fetched
// to the end (the download stops), and none is decoded to more pixels than
// an 8,000 by 8,000 picture holds.
class CachingNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    static constexpr qint64 kMaxImageBytes = 10LL * 1024 * 1024;
    static constexpr int kMaxImageSide = 8000;

    CachingNetworkAccessManager(const QString& cacheDir, qint64 maxBytes,
                                QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};

class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    // `cacheDir` empty: "<app data>/image_cache".
    explicit ImageCacheFactory(QString cacheDir = {});
    ~ImageCacheFactory() override;
    QNetworkAccessManager* create(QObject* parent) override;
    [[nodiscard]] const QString& cacheDir() const { return m_cacheDir; }

    // Empties the cache (the pictures of an account that signed out): each
    // live cache on its own thread, the folder itself when none is open.
    void clear();
    // The factory the engine uses, if one exists.
    [[nodiscard]] static ImageCacheFactory* current();
    // Empties the cache of the current factory, or the default folder.
    static void clearCurrent();

private:
    QString m_cacheDir;
    QMutex m_mutex; // create() runs on the engine's loader threads
    QList<QPointer<QNetworkDiskCache>> m_caches;
};

} // namespace brinka
