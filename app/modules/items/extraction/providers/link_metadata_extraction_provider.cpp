#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"

#include "core/logging/log_categories.h"

#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/capture/extraction/page_charset.h"
#include "modules/capture/extraction/page_copy.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace brinka {

namespace {

constexpr int kMaxRedirects = 10;

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Aborting from inside one of the reply's own signals would resume the waiting
// coroutine, and free its frame, while that signal is still being delivered.
void abortLater(QNetworkReply* reply) {
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace

QCoro::Task<ItemExtraction> LinkMetadataExtractionProvider::extract(QString url) {
    const std::optional<FetchedPage> page = co_await fetchPage(url);
    if (!page)
        co_return ItemExtraction::empty();
    // The details and the readable copy come from the same bytes: the page
    // is fetched once. Decoding, scanning and extracting a page of megabytes
    // takes a moment: it runs on a worker thread so the interface never
    // waits on it. The job is a named object: g++ 12 destroys the captures
    // of a lambda temporary in an awaited expression twice.
    const auto parse = [body = page->body, contentType = page->contentType, url] {
        return link_metadata::parsePageWithCopy(body, contentType, url);
    };
    const std::optional<ItemExtraction> parsed = co_await QtConcurrent::run(parse);
    if (!parsed)
        co_return ItemExtraction::empty();
    ItemExtraction extraction = *parsed;
    qCDebug(lcExtraction).noquote().nospace() << "title: " << extraction.title;
    qCDebug(lcExtraction).noquote().nospace() << "description: " << extraction.description;
    co_return extraction;
}

QCoro::Task<ItemModel> LinkMetadataExtractionProvider::extractToItem(QString url) {
    const ItemExtraction extraction = co_await extract(url);
    co_return itemFromExtraction(url, extraction);
}

QCoro::Task<std::optional<QString>> LinkMetadataExtractionProvider::fetch(QString url) const {
    const std::optional<FetchedPage> page = co_await fetchPage(url);
    if (!page)
        co_return std::nullopt;
    co_return link_metadata::decodePage(
        page->body, link_metadata::declaredCharset(page->body, page->contentType));
}

QCoro::Task<std::optional<LinkMetadataExtractionProvider::FetchedPage>>
LinkMetadataExtractionProvider::fetchPage(QString url) const {
    FetchOutcome outcome = co_await fetchWithOutcome(std::move(url));
    co_return std::move(outcome.page);
}

QCoro::Task<LinkMetadataExtractionProvider::FetchOutcome>
LinkMetadataExtractionProvider::fetchWithOutcome(QString url) const {
    const QUrl target(url);
    FetchOutcome outcome;
    if (!isFetchable(target)) {
        outcome.fetchable = false;
        co_return outcome;
    }

    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Accept", kAccept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);

    // Released with deleteLater: this coroutine resumes inside the reply's
    // finished signal, where deleting the reply (a child of the manager) is unsafe.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    QNetworkReply* reply = manager->get(request);

    // The body is taken as it arrives, so reading stops at the cap instead of
    // after the whole answer is buffered.
    QByteArray body;
    bool bodyCapped = false;
    bool timedOut = false;
    // Connections made with a frame-local context end with this coroutine.
    QObject frameContext;
    QObject::connect(reply, &QIODevice::readyRead, &frameContext, [&] {
        if (bodyCapped)
            return;
        body += reply->read(kMaxBodyBytes - body.size());
        if (body.size() >= kMaxBodyBytes) {
            bodyCapped = true;
            abortLater(reply);
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &frameContext, [&] {
        timedOut = true;
        abortLater(reply);
    });
    deadline.start(m_timeout);

    co_await reply;
    deadline.stop();

    const bool complete = reply->error() == QNetworkReply::NoError || bodyCapped;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.status = status;
    outcome.error = bodyCapped ? QNetworkReply::NoError : reply->error();
    outcome.timedOut = timedOut;
    if (complete && !timedOut && status == 200) {
        if (!bodyCapped)
            body += reply->read(kMaxBodyBytes - body.size());
        outcome.page = FetchedPage{body, reply->rawHeader("Content-Type")};
    }
    co_return outcome;
}

} // namespace brinka
