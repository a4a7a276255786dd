#include "modules/items/logic/items_sync.h"

#include "core/logging/log_categories.h"

#include "modules/items/data/item_repository.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace brinka {

namespace {

ItemsSync::Result failed(QString error) {
    return {ItemsSync::Outcome::Failed, std::move(error)};
}

const ItemsSync::Result kStopped{ItemsSync::Outcome::Stopped, {}};

} // namespace

ItemsSync::ItemsSync(std::shared_ptr<ItemRepository> repository, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)) {}

std::optional<QDateTime> ItemsSync::lastSyncedAt() const {
    return m_repository->lastSyncedAt();
}

void ItemsSync::setProgress(Progress progress) {
    if (m_progress == progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

QCoro::Task<ItemsSync::Result> ItemsSync::full() {
    qCDebug(lcItems).noquote() << QStringLiteral("RUN INITIAL SYNC");
    QPointer<ItemsSync> self(this);
    m_runs.stop();
    const StopToken token = m_runs.token();
    const quint64 run = ++m_fullRuns;
    const auto repository = m_repository;
    setProgress({});
    const Result result = co_await runFull(token);
    // A newer run shows its own progress.
    if (self && run == m_fullRuns)
        setProgress({});
    if (!self || !result || token.stopped()) {
        // The rows stored so far go into the search index; a run that was
        // stopped leaves them to the run after it (or to the next search).
        if (result.outcome != Outcome::Stopped && !token.stopped())
            repository->catchUpSearchIndex();
        co_return result;
    }
    // Rows changed elsewhere while the pages came, after their page was
    // read: a delta from the sync's own start brings them now. Should it
    // fail, the next delta starts from there all the same.
    co_await delta();
    if (token.stopped())
        co_return kStopped;
    repository->catchUpSearchIndex();
    co_return result;
}

QCoro::Task<ItemsSync::Result> ItemsSync::runFull(StopToken token) {
    QPointer<ItemsSync> self(this);
    // Keeps the repository alive while we wait; the sync object may go.
    const auto repository = m_repository;
    const StopToken account = repository->accountToken();
    const auto stopped = [&] { return !self || token.stopped() || account.stopped(); };

    // A full sync that was cut short (the app closed or killed) goes on where
    // its last stored page ended; the rows it holds are already here.
    const auto resumed = repository->fullSyncProgress();
    std::optional<PageKey> after = resumed ? std::optional(resumed->after) : std::nullopt;
    std::optional<QDateTime> firstAnswerDate =
        resumed ? std::optional(resumed->firstAnswerDate) : std::nullopt;
    try {
        // The next page is asked for as soon as this one names where it
        // ends, and comes while this one is stored.
        std::optional<QCoro::Task<Either<ItemsPage>>> coming(repository->fullSyncPage(after));
        // Indexing each row for search would take most of the time the
        // pages take to store: the index takes them in once the sync ends.
        co_await repository->deferSearchIndex();
        do {
            const auto page = co_await std::move(*coming);
            coming.reset();
            if (stopped())
                co_return kStopped;
            if (!page)
                co_return failed(page.error().message);
            if (page->next)
                coming.emplace(repository->fullSyncPage(page->next));
            if (!firstAnswerDate)
                firstAnswerDate =
                    page->serverDate.isValid() ? page->serverDate : QDateTime::currentDateTimeUtc();
            // Rows added or deleted on the backend meanwhile move the total.
            const int done = m_progress.done;
            const int rowCount = int(page->items.size());
            const int total =
                page->remaining ? done + int(*page->remaining) : std::max(m_progress.total, done);
            QList<ItemModel> rows = page->items;
            QStringList none;
            const bool stored =
                co_await repository->storeSynced(std::move(rows), std::move(none), token);
            if (!stored || stopped())
                co_return kStopped;
            // Only once the page is stored: a restart goes on after it.
            after = page->next;
            if (after)
                repository->saveFullSyncProgress(FullSyncProgress{*after, *firstAnswerDate});
            setProgress({done + rowCount, std::max(total, done + rowCount)});
            emit pageStored({});
        } while (after);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("The full sync failed locally: ") + QString::fromUtf8(error.what());
        co_return stopped()
            ? kStopped
            : failed(QStringLiteral("An unexpected error occurred. Please try again later."));
    }
    repository->saveLastSyncedAt(*firstAnswerDate);
    repository->saveFullSyncProgress(std::nullopt);
    co_return Result{};
}

QCoro::Task<ItemsSync::Result> ItemsSync::delta() {
    QPointer<ItemsSync> self(this);
    if (!lastSyncedAt())
        co_return Result{};
    if (m_deltaRunning) {
        m_deltaAgain = true;
        co_await qCoro(this, &ItemsSync::deltaSettled);
        co_return self ? m_lastDelta : kStopped;
    }
    m_deltaRunning = true;
    Result result;
    do {
        m_deltaAgain = false;
        // A named token: g++ 12 destroys a temporary argument of an awaited
        // coroutine twice. Nothing of the object is touched after the await
        // before we know it is still there.
        const StopToken token = m_runs.token();
        result = co_await runDelta(token);
        if (!self)
            co_return kStopped;
        m_lastDelta = result;
    } while (m_deltaAgain && result.outcome != Outcome::Stopped);
    m_deltaRunning = false;
    emit deltaSettled();
    co_return result;
}

QCoro::Task<ItemsSync::Result> ItemsSync::runDelta(StopToken token) {
    QPointer<ItemsSync> self(this);
    const auto repository = m_repository;
    const auto since = repository->lastSyncedAt();
    if (!since)
        co_return Result{};
    const StopToken account = repository->accountToken();
    const auto stopped = [&] { return !self || token.stopped() || account.stopped(); };

    // Page by page in the order of change; each page is written before the
    // next is asked for, and the sync time moves only after the last one.
    std::optional<PageKey> after;
    std::optional<QDateTime> firstAnswerDate;
    try {
        do {
            const auto page = co_await repository->deltaPage(*since, after);
            if (stopped())
                co_return kStopped;
            // A failed delta leaves the mirror and the saved time as they were.
            if (!page)
                co_return failed(page.error().message);
            if (!firstAnswerDate)
                firstAnswerDate = page->serverDate;
            QList<ItemModel> changed;
            QStringList deleted;
            for (const auto& item : page->items) {
                if (!item.id)
                    continue;
                if (item.deletedAt)
                    deleted.append(*item.id);
                else
                    changed.append(item);
            }
            const QStringList removed = deleted;
            const bool stored =
                co_await repository->storeSynced(std::move(changed), std::move(deleted), token);
            if (!stored || stopped())
                co_return kStopped;
            after = page->next;
            if (!page->items.isEmpty())
                emit pageStored(removed);
        } while (after);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("The delta sync failed locally: ") + QString::fromUtf8(error.what());
        co_return stopped() ? kStopped : failed(QString::fromUtf8(error.what()));
    }
    repository->saveLastSyncedAt(*firstAnswerDate);
    co_return Result{};
}

} // namespace brinka
