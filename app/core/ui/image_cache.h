#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

namespace brinka {

// The network access of the QML engine: images of the network are kept in an
// on-disk cache and read from it first, so a cached picture shows offline.
class CachingNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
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
    QNetworkAccessManager* create(QObject* parent) override;
    [[nodiscard]] const QString& cacheDir() const { return m_cacheDir; }

private:
    QString m_cacheDir;
};

} // namespace brinka
