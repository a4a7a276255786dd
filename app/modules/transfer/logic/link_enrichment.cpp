#include "modules/transfer/logic/link_enrichment.h"

#include "core/ui/qml_singleton.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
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
    : QObject(parent), m_repository(std::move(repository)), m_provider(std::move(provider)) {}

LinkEnrichment::~LinkEnrichment() {
    m_runs.stop();
}

LinkEnrichment* LinkEnrichment::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<LinkEnrichment>();
}

void LinkEnrichment::notify() {
    const std::tuple<bool, int, int> now{m_paused, m_done, m_total};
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
    m_paused = false;
    m_done = m_total = 0;
    notify();
}

QCoro::Task<void> LinkEnrichment::startTask() {
    if (m_walking) {
        // Rows stored since the walk began sort before where it is: it
        // goes over the mirror once more when it reaches its end.
        m_walkAgain = true;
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

void LinkEnrichment::pump() {
    if (m_paused)
        return finishIfIdle();
    while (m_running < kMaxAtOnce) {
        const auto next = std::find_if(m_queue.begin(), m_queue.end(), [this](const ItemModel& i) {
            return !m_busyHosts.contains(link_health::hostOf(i.url.value_or(QString())));
        });
        if (next == m_queue.end())
            break;
        ItemModel item = *next;
        m_queue.erase(next);
        QString host = link_health::hostOf(item.url.value_or(QString()));
        m_busyHosts.insert(host);
        ++m_running;
        checkOne(std::move(item), std::move(host), m_runs.token());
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
    finishIfIdle();
}

void LinkEnrichment::finishIfIdle() {
    const bool walkOver = !m_walking || m_walkEnded;
    if (m_running > 0 || !m_queue.isEmpty() || !walkOver || m_reading)
        return;
    if (m_total == 0 && !m_walking)
        return;
    m_walking = false;
    m_done = m_total = 0;
    m_paused = false;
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

    std::optional<ItemExtraction> page;
    if (outcome.page && !token.stopped()) {
        // Parsing a large page takes a moment: off the interface thread. A
        // named job: g++ 12 destroys a lambda temporary's captures twice.
        const auto parse = [body = outcome.page->body, type = outcome.page->contentType, url] {
            return link_metadata::parsePage(body, type, url);
        };
        page = co_await QtConcurrent::run(parse);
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
    notify();
    if (stored)
        emit itemChecked(*stored);
    pump();
}

} // namespace brinka
