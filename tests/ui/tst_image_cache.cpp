// The engine's image fetches: cached for offline use, emptied when the
// account changes, and never larger than a picture may be.

#include "core/ui/image_cache.h"
#include "url_extraction/loopback_http_server.h"

#include <QDir>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brinka;

namespace {

// Waits for the reply and tells how it ended.
QNetworkReply::NetworkError fetch(QNetworkAccessManager& manager, const QString& url,
                                  QByteArray* body = nullptr) {
    // Owning the reply here frees it on return, so the body has to be copied out through the
    // pointer before that.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The spy was connected before the event loop ran, so a quick answer is not missed. A reply
    // that fails also emits finished; qFatal is for one that stays silent for 30 seconds.
    if (!finished.wait(30000))
        qFatal("no answer from %s", qPrintable(url));
    if (body)
        *body = reply->readAll();
    return reply->error();
}

} // namespace

class TestImageCache : public QObject {
    Q_OBJECT

private slots:
    void oversizedImagesAreNotFetched() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        const QByteArray picture(20 * 1024, 'p');
        server.answer("/small.png", 200, picture, "image/png");
        // One byte over the limit, the smallest body that has to be refused.
        server.answer("/declared-too-large.png", 200,
                      QByteArray(CachingNetworkAccessManager::kMaxImageBytes + 1, 'p'),
                      "image/png");
        server.endless("/endless.png", "\x89PNG");
        QTemporaryDir dir;
        ImageCacheFactory factory(dir.path());
        // Declared last, so it is destroyed first, while the factory, the folder and the server
        // still exist.
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));

        QByteArray body;
        QCOMPARE(fetch(*manager, server.url("/small.png"), &body), QNetworkReply::NoError);
        QCOMPARE(body, picture);
        QCOMPARE(fetch(*manager, server.url("/declared-too-large.png")),
                 QNetworkReply::OperationCanceledError);
        // An endless body without a length is cut off once the limit has arrived.
        QCOMPARE(fetch(*manager, server.url("/endless.png")),
                 QNetworkReply::OperationCanceledError);
        // The allocation limit is static in QImageReader, so it holds for the whole process and
        // not just for this manager.
        QCOMPARE(QImageReader::allocationLimit(), 244);
    }

    void clearingEmptiesTheCacheOfTheAccountThatLeft() {
        LoopbackHttpServer server;
        server.answer("/a.png", 200, QByteArray(4096, 'a'), "image/png",
                      {"Cache-Control: max-age=3600"});
        QTemporaryDir dir;
        ImageCacheFactory factory(dir.path());
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        auto* cache = qobject_cast<QNetworkDiskCache*>(manager->cache());
        QCOMPARE(fetch(*manager, server.url("/a.png")), QNetworkReply::NoError);
        // Polled, since the entry may reach the disk only after the reply has finished. Without
        // this check the later zero would prove nothing.
        QTRY_VERIFY(cache->cacheSize() > 0);

        // clearCurrent() is static and takes no factory, so the test first makes sure that it will
        // act on this one.
        QCOMPARE(ImageCacheFactory::current(), &factory);
        ImageCacheFactory::clearCurrent();
        QTRY_COMPARE(cache->cacheSize(), 0);

        // With no cache open, the folder itself goes.
        manager.reset();
        // Made by hand, so that the last check shows clear() removing a folder that was certainly
        // there.
        QDir(dir.path()).mkpath(QStringLiteral("data8"));
        factory.clear();
        QVERIFY(!QDir(dir.path()).exists(QStringLiteral("data8")));
    }
};

QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
