#include "modules/transfer/logic/link_enrichment.h"

#include "core/ui/qml_singleton.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/capture/extraction/page_copy.h"
#include "modules/items/data/item_content_repository.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "modules/items/logic/readable_copy.h"
#include "modules/transfer/logic/link_health.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

Q_LOGGING_CATEGORY(lcLinkChecks, "brinka.linkchecks", QtInfoMsg)

namespace brinka {

LinkEnrichment::LinkEnrichment(std::shared_ptr<ItemRepository> repository,
                               std::shared_ptr<LinkMetadataExtractionProvider> provider,
                               QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_provider(std::move(provider)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { startCopiesTask(); });
}

LinkEnrichment::~LinkEnrichment() {
    m_runs.stop();
}

LinkEnrichment* LinkEnrichment::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<LinkEnrichment>();
}

void LinkEnrichment::notify() {
    const std::tuple<bool, int, int, int, int> now{m_paused, m_done, m_total, m_copyDone,
                                                   m_copyTotal};
    if (now == m_shown)
        return;
    m_shown = now;
    emit progressChanged();
}

void LinkEnrichment::pause() {
    m_paused = true;
    notify();
}

void LinkEnrichment::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    notify();
    pump();
}

void LinkEnrichment::reset() {
    m_runs.stop();
    m_queue.clear();
    m_queuedIds.clear();
    m_busyHosts.clear();
    m_running = 0;
    m_walking = m_walkEnded = m_reading = m_walkAgain = false;
    m_after.reset();
    m_copyQueue.clear();
    m_copyIds.clear();
    m_copyRunning = 0;
    m_copyWalking = m_copyWalkEnded = m_copyReading = m_copyWalkAgain = m_copyAwaitsFetch = false;
    m_retrying.clear();
    m_copyUncounted = 0;
    m_copyPassed.clear();
    m_copyTries.clear();
    m_retry.stop();
    m_paused = false;
    m_done = m_total = 0;
    m_copyDone = m_copyTotal = 0;
    notify();
}

QCoro::Task<void> LinkEnrichment::startTask() {
    if (m_walking) {
        // Rows stored since the walk began sort before where it is: it
        // goes over the mirror once more when it reaches its end.
        m_walkAgain = true;
        startCopiesTask();
        pump();
        co_return;
    }
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto repository = m_repository;
    m_walking = true;
    m_walkEnded = false;
    m_walkCounted = true;
    m_reading = true;
    m_after.reset();
    // The copies' walk waits for this one (see pump).
    startCopiesTask();
    int unchecked = 0;
    try {
        unchecked = co_await repository->uncheckedCount();
    } catch (const std::exception& error) {
        qCWarning(lcLinkChecks) << "the mirror could not be read:" << error.what();
    }
    if (!self || token.stopped())
        co_return;
    m_reading = false;
    m_total += unchecked;
    notify();
    if (unchecked == 0)
        m_walkEnded = true;
    pump();
}

QCoro::Task<void> LinkEnrichment::startCopiesTask() {
    if (!m_contents)
        co_return;
    if (m_copyWalking) {
        // Copies asked for since the walk began: it reads what waits once
        // more when it reaches its end.
        m_copyWalkAgain = true;
        pump();
        co_return;
    }
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto contents = m_contents;
    m_retry.stop();
    m_copyWalking = true;
    m_copyWalkEnded = false;
    m_copyAwaitsFetch = false;
    m_copyReading = true;
    m_copyPassed.clear();
    m_copyTries.clear();
    int waiting = 0;
    try {
        waiting = co_await contents->withoutCopyCount();
    } catch (const std::exception& error) {
        qCWarning(lcLinkChecks) << "the copies waiting could not be counted:" << error.what();
    }
    if (!self || token.stopped())
        co_return;
    m_copyReading = false;
    m_copyTotal += waiting;
    m_copyUncounted = waiting;
    notify();
    pump();
}

QCoro::Task<void> LinkEnrichment::checkCollectionTask(qint64 collectionId) {
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto repository = m_repository;
    ItemsFilterModel filter;
    filter.itemCategory = ItemCategory::None;
    filter.parentId = collectionId;
    QList<ItemModel> items;
    try {
        items = co_await repository->items(std::move(filter));
    } catch (const std::exception& error) {
        qCWarning(lcLinkChecks) << "the mirror could not be read:" << error.what();
    }
    if (!self || token.stopped())
        co_return;
    enqueue(items, true);
    m_paused = false;
    notify();
    pump();
}

void LinkEnrichment::enqueue(const QList<ItemModel>& items, bool first) {
    QList<ItemModel> fresh;
    for (const auto& item : items) {
        if (!item.id || m_queuedIds.contains(*item.id))
            continue;
        // Saved on this device and not sent yet (its id is the device's
        // UUID): it is checked once the backend has it.
        bool numbered = false;
        item.id->toLongLong(&numbered);
        if (!numbered)
            continue;
        m_queuedIds.insert(*item.id);
        fresh.append(item);
    }
    m_queue = first ? fresh + m_queue : m_queue + fresh;
    m_total += int(fresh.size());
}

QCoro::Task<void> LinkEnrichment::readNextPage() {
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto repository = m_repository;
    std::optional<UncheckedKey> after = m_after;
    m_reading = true;
    QList<ItemModel> page;
    bool failed = false;
    try {
        page = co_await repository->uncheckedWithoutDetails(std::move(after), kPageSize);
    } catch (const std::exception& error) {
        qCWarning(lcLinkChecks) << "the mirror could not be read:" << error.what();
        failed = true;
    }
    if (!self || token.stopped())
        co_return;
    m_reading = false;
    if (failed || page.size() < kPageSize)
        m_walkEnded = true;
    if (!page.isEmpty())
        m_after = uncheckedKeyOf(page.last());
    // The count at the start holds the walk's items already; one a
    // collection's check holds is not counted twice, and rows the sync
    // brought since the count are counted as they come.
    const int counted = m_total;
    enqueue(page, false);
    if (m_walkCounted) {
        const int added = m_total - counted;
        m_total = std::max(counted - (int(page.size()) - added),
                           m_done + m_running + int(m_queue.size()));
    }
    notify();
    pump();
}

QCoro::Task<void> LinkEnrichment::readNextCopyPage() {
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto contents = m_contents;
    m_copyReading = true;
    // The items passed over are among the first the repository gives:
    // asking for that many more still leaves a page of others.
    const int limit = kPageSize + int(m_copyIds.size() + m_copyPassed.size() + m_queuedIds.size());
    QList<ItemModel> page;
    bool failed = false;
    try {
        page = co_await contents->itemsWithoutCopy(limit);
    } catch (const std::exception& error) {
        qCWarning(lcLinkChecks) << "the copies waiting could not be read:" << error.what();
        failed = true;
    }
    if (!self || token.stopped())
        co_return;
    m_copyReading = false;
    int fresh = 0;
    for (const auto& item : page) {
        // Fetched for its details now, that fetch makes its copy.
        if (!item.id || m_copyIds.contains(*item.id) || m_copyPassed.contains(*item.id) ||
            m_queuedIds.contains(*item.id))
            continue;
        m_copyIds.insert(*item.id);
        m_copyQueue.append(item);
        ++fresh;
    }
    const int counted = std::min(fresh, m_copyUncounted);
    m_copyUncounted -= counted;
    m_copyTotal += fresh - counted;
    // Nothing new while fetches are under way: what they keep changes what
    // waits, so the walk reads again once one has ended.
    const bool fetching = m_copyRunning > 0 || m_running > 0;
    m_copyAwaitsFetch = !failed && fresh == 0 && fetching;
    if (failed || (fresh == 0 && !fetching)) {
        m_copyWalkEnded = true;
        m_copyTotal = std::max(m_copyTotal - m_copyUncounted,
                               m_copyDone + m_copyRunning + int(m_copyQueue.size()));
        m_copyUncounted = 0;
    }
    notify();
    pump();
}

QCoro::Task<void> LinkEnrichment::scheduleRetryTask() {
    QPointer<LinkEnrichment> self(this);
    const StopToken token = m_runs.token();
    const auto contents = m_contents;
    // Only a failure the repository will offer again is waited for.
    const QList<QString> ids = m_retrying.values();
    QList<QString> settledIds;
    for (const QString& id : ids) {
        try {
            const auto row = co_await contents->content(id);
            if (!row || row->state() != ItemContent::State::Missing ||
                row->attempts >= ItemContentRepository::kMaxAttempts)
                settledIds.append(id);
        } catch (const std::exception& error) {
            qCWarning(lcLinkChecks) << "an item's copy could not be read:" << error.what();
            settledIds.append(id);
        }
        if (!self || token.stopped())
            co_return;
    }
    for (const QString& id : settledIds)
        m_retrying.remove(id);
    if (!m_retrying.isEmpty() && !m_copyWalking)
        m_retry.start(m_retryInterval);
}

void LinkEnrichment::pump() {
    if (m_paused)
        return finishIfIdle();
    const auto hostFree = [this](const ItemModel& i) {
        return !m_busyHosts.contains(link_health::hostOf(i.url.value_or(QString())));
    };
    while (m_running < kMaxAtOnce) {
        // The links' details first: their fetches make copies too.
        QList<ItemModel>& queue =
            std::any_of(m_queue.cbegin(), m_queue.cend(), hostFree) ? m_queue : m_copyQueue;
        const auto next = std::find_if(queue.begin(), queue.end(), hostFree);
        if (next == queue.end())
            break;
        ItemModel item = *next;
        queue.erase(next);
        QString host = link_health::hostOf(item.url.value_or(QString()));
        m_busyHosts.insert(host);
        ++m_running;
        if (&queue == &m_copyQueue) {
            ++m_copyRunning;
            copyOne(std::move(item), std::move(host), m_runs.token());
        } else {
            checkOne(std::move(item), std::move(host), m_runs.token());
        }
    }
    if (m_walking && m_walkEnded && m_walkAgain && !m_reading) {
        m_walkAgain = false;
        m_walkEnded = false;
        m_walkCounted = false;
        m_after.reset();
    }
    // More of the walk when the queue runs low, or when every queued item
    // waits for a host that is busy while a fetch could start.
    const bool starved = m_running < kMaxAtOnce && !m_queue.isEmpty();
    if (m_walking && !m_walkEnded && !m_reading &&
        (m_queue.size() < kPageSize || (starved && m_queue.size() < 10 * kPageSize)))
        readNextPage();

    if (m_copyWalking && m_copyWalkEnded && m_copyWalkAgain && !m_copyReading) {
        m_copyWalkAgain = false;
        m_copyWalkEnded = false;
        m_copyPassed.clear();
    }
    // The copies' walk reads once the details' is over, so that what the
    // details' fetches keep is not fetched a second time; it keeps a few
    // queued, since what waits changes with every copy kept.
    const bool detailsOver = (!m_walking || m_walkEnded) && !m_reading && m_queue.isEmpty();
    if (m_copyWalking && !m_copyWalkEnded && !m_copyReading && !m_copyAwaitsFetch && detailsOver &&
        m_copyQueue.size() < kMaxAtOnce)
        readNextCopyPage();
    finishIfIdle();
}

void LinkEnrichment::finishIfIdle() {
    const bool walkOver = !m_walking || m_walkEnded;
    const bool copyWalkOver = !m_copyWalking || m_copyWalkEnded;
    if (m_running > 0 || !m_queue.isEmpty() || !m_copyQueue.isEmpty() || !walkOver ||
        !copyWalkOver || m_reading || m_copyReading)
        return;
    if (m_total == 0 && m_copyTotal == 0 && !m_walking && !m_copyWalking)
        return;
    m_walking = false;
    m_copyWalking = false;
    m_done = m_total = 0;
    m_copyDone = m_copyTotal = 0;
    m_paused = false;
    // Failed fetches are due again later: the walk comes back for them.
    if (m_contents && !m_retrying.isEmpty())
        scheduleRetryTask();
    notify();
    emit settled();
}

QCoro::Task<void> LinkEnrichment::checkOne(ItemModel item, QString host, StopToken token) {
    QPointer<LinkEnrichment> self(this);
    const auto provider = m_provider;
    const auto repository = m_repository;
    const QString url = item.url.value_or(QString());
    auto outcome = co_await provider->fetchWithOutcome(url);
    if (link_health::worthRetry(outcome) && !token.stopped())
        outcome = co_await provider->fetchWithOutcome(url);

    const auto contents = m_contents;
    std::optional<ItemExtraction> page;
    if (outcome.page && !token.stopped()) {
        // Parsing a large page takes a moment: off the interface thread. A
        // named job: g++ 12 destroys a lambda temporary's captures twice.
        // The readable copy comes from the same bytes when copies are made.
        const auto parse = [body = outcome.page->body, type = outcome.page->contentType, url,
                            copy = contents != nullptr] {
            return copy ? link_metadata::parsePageWithCopy(body, type, url)
                        : link_metadata::parsePage(body, type, url);
        };
        page = co_await QtConcurrent::run(parse);
    }

    // The item's copy from this fetch, unless it has one already (a
    // collection's items checked again). Named arguments: g++ 12 destroys
    // a temporary argument of an awaited coroutine twice.
    bool copyFailed = false;
    if (contents && !token.stopped()) {
        const QString id = item.id.value_or(QString());
        bool wanted = false;
        try {
            const auto known = co_await contents->content(id);
            wanted = !known || known->state() == ItemContent::State::Missing;
        } catch (const std::exception& error) {
            qCWarning(lcLinkChecks) << "an item's copy could not be read:" << error.what();
        }
        if (wanted && !token.stopped()) {
            std::optional<Article> article = page ? page->article : std::nullopt;
            copyFailed = !article;
            QString failure = link_health::failureOf(outcome, page.has_value());
            co_await keepReadableCopy(contents, id, std::move(article), std::move(failure));
        }
    }

    const LinkCheck check{link_health::statusOf(outcome), QDateTime::currentDateTimeUtc()};
    std::optional<ItemModel> stored;
    // A change made meanwhile (here or on another device) is not written
    // over: the fill is worked out again on the row as it is now, once.
    ItemModel current = item;
    for (int attempt = 0; attempt < 2 && !token.stopped(); ++attempt) {
        // Only a link never checked has its empty details filled: on one
        // checked before, an empty field is what the user left.
        ItemUpdate update = link_health::fillEmptyFields(
            current, current.linkCheckedAt ? std::optional<ItemExtraction>{} : page);
        update.linkCheck = check;
        QString id = current.id.value_or(QString());
        const bool pinned = current.isPinned;
        const auto edited =
            co_await repository->editOnBackend(std::move(id), pinned, std::move(update));
        if (!edited) {
            qCDebug(lcLinkChecks) << "the check of an item was not stored:"
                                  << edited.error().message;
            break;
        }
        current = edited->item;
        if (!edited->conflict || current.deletedAt) {
            if (!edited->conflict)
                stored = current;
            break;
        }
    }

    if (!self || token.stopped())
        co_return;
    m_busyHosts.remove(host);
    m_queuedIds.remove(item.id.value_or(QString()));
    --m_running;
    ++m_done;
    m_copyAwaitsFetch = false;
    if (copyFailed)
        m_retrying.insert(item.id.value_or(QString()));
    notify();
    if (stored)
        emit itemChecked(*stored);
    pump();
}

QCoro::Task<void> LinkEnrichment::copyOne(ItemModel item, QString host, StopToken token) {
    QPointer<LinkEnrichment> self(this);
    const auto provider = m_provider;
    const auto contents = m_contents;
    const QString url = item.url.value_or(QString());
    const QString id = item.id.value_or(QString());
    auto outcome = co_await provider->fetchWithOutcome(url);
    if (link_health::worthRetry(outcome) && !token.stopped())
        outcome = co_await provider->fetchWithOutcome(url);

    std::optional<ItemExtraction> page;
    if (outcome.page && !token.stopped()) {
        // A named job: g++ 12 destroys a lambda temporary's captures twice.
        const auto parse = [body = outcome.page->body, type = outcome.page->contentType, url] {
            return link_metadata::parsePageWithCopy(body, type, url);
        };
        page = co_await QtConcurrent::run(parse);
    }
    std::optional<Article> article = page ? page->article : std::nullopt;
    const bool failed = !article;
    bool kept = false;
    if (!token.stopped()) {
        QString failure = link_health::failureOf(outcome, page.has_value());
        kept = co_await keepReadableCopy(contents, id, std::move(article), std::move(failure));
    }

    if (!self || token.stopped())
        co_return;
    m_busyHosts.remove(host);
    m_copyIds.remove(id);
    --m_running;
    --m_copyRunning;
    ++m_copyDone;
    m_copyAwaitsFetch = false;
    // Not fetched again in this walk: a copy kept, one the mirror would not
    // take, or a failure tried as often as the repository allows in all
    // (a failure kept is put off there, so it comes back only when due).
    if (!failed || !kept || ++m_copyTries[id] >= ItemContentRepository::kMaxAttempts)
        m_copyPassed.insert(id);
    if (failed && kept)
        m_retrying.insert(id);
    else
        m_retrying.remove(id);
    notify();
    emit copyFetched(id, kept);
    pump();
}

} // namespace brinka
