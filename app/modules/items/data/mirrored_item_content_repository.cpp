/*
 * Keeps the readable copies of items in the local mirror and exchanges them with the backend in
 * both directions. A copy made or imported here is written together with an outbox entry; the
 * outbox later calls send(), which uploads the row as it then stands and hands back the write that
 * settles it. The other way, sync() lets one runSync() go at a time, which stores the backend's
 * pages and moves a saved cursor after the last one. Database work is awaited, so methods hold
 * their own shared pointers and test a QPointer to themselves before touching members again.
 */
#include "modules/items/data/mirrored_item_content_repository.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/helpers/json_read.h"
#include "core/logging/log_categories.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/outbox_store.h"
#include "modules/capture/article/article_extractor.h"
#include "modules/items/data/item_contents_table.h"
#include "modules/items/data/items_table.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>

namespace brinka {

namespace {

using Outcome = Outbox::Outcome;
using SendResult = Outbox::SendResult;

// A row the backend numbered; items made on the device are named by UUIDs.
bool isBackendId(const QString& id) {
    // The whole text must be a positive 64-bit number: "42" passes, while "0", "-3", a UUID with
    // its hyphens and a number too large for qint64 do not.
    bool number = false;
    const qint64 value = id.toLongLong(&number);
    return number && value > 0;
}

// The error text shared by saveCopy(), restore(), sync() and runSync() when work is given up
// because its account token was stopped or the object is gone.
QString accountChanged() {
    return QStringLiteral("The account changed before the copy was stored.");
}

} // namespace

// Registers this object as the sender for outbox kinds under kPrefix, so entries of kind kSave
// come back to send(). The clock starts as the system's UTC time and can be replaced through
// setClock().
MirroredItemContentRepository::MirroredItemContentRepository(
    std::shared_ptr<ItemContentRemoteDataSource> remote, std::shared_ptr<AppDatabase> database,
    std::shared_ptr<Outbox> outbox, QObject* parent)
    : ItemContentRepository(parent), m_remote(std::move(remote)), m_database(std::move(database)),
      m_outbox(std::move(outbox)), m_now([] { return QDateTime::currentDateTimeUtc(); }) {
    QPointer<MirroredItemContentRepository> self(this);
    // The outbox is shared and can outlive this object, so the sender holds a QPointer instead of
    // `this`. With the object gone it answers Retry, which does not report the change as sent or
    // dropped.
    m_outbox->setSender(content_changes::kPrefix, [self](OutboxEntry entry) -> QCoro::Task<SendResult> {
        if (!self)
            co_return SendResult{Outcome::Retry, QStringLiteral("Starting."), {}};
        co_return co_await self->send(std::move(entry));
    });
}

// These names are what the setting is stored as and what keptFrom() compares with, so both
// functions must change together, and a changed name would make settings already stored read as
// All.
QString MirroredItemContentRepository::keptName(CopiesKept kept) {
    switch (kept) {
    case CopiesKept::All:
        return QStringLiteral("all");
    case CopiesKept::NewestAndPinned:
        return QStringLiteral("newest_and_pinned");
    case CopiesKept::None:
        return QStringLiteral("none");
    }
    return QStringLiteral("all");
}

// Text that matches neither name reads as All, the choice under which no copy is left out for the
// setting's sake.
CopiesKept MirroredItemContentRepository::keptFrom(const QString& name) {
    if (name == QLatin1String("newest_and_pinned"))
        return CopiesKept::NewestAndPinned;
    if (name == QLatin1String("none"))
        return CopiesKept::None;
    return CopiesKept::All;
}

CopiesKept MirroredItemContentRepository::copiesKept() const {
    return keptFrom(CacheHelper::getString(prefs::copiesKept));
}

// Three results come out of one database job: a copy in the mirror is returned as it is, a copy
// marked as kept elsewhere is fetched from the backend, and an item with neither gives nothing.
// The fetch happens outside the job, so the database thread does not wait for the network.
QCoro::Task<std::optional<ItemContent>> MirroredItemContentRepository::content(QString itemId) {
    const auto database = m_database;
    const auto remote = m_remote;
    // A view may still hold the id the device gave an item sent since.
    const std::function<std::pair<std::optional<ItemContent>, QString>(SqliteConnection&)> read =
        [itemId](SqliteConnection& c) {
            const QString id = outbox_store::remoteIdOf(c, itemId);
            auto found = item_contents_mirror::read(c, id);
            return std::pair{std::move(found),
                             !found && item_contents_mirror::isKeptElsewhere(c, id) ? id
                                                                                   : QString()};
        };
    // `elsewhere` holds an id only when the mirror has no copy but knows of one kept elsewhere. It
    // is the backend's id when one is known, since the remote is asked by it.
    auto [found, elsewhere] = co_await database->run<std::pair<std::optional<ItemContent>, QString>>(read);
    if (found || elsewhere.isEmpty())
        co_return found;
    // The setting keeps this copy on the backend only: read there, when it
    // can be, and not stored.
    auto fetched = co_await remote->fetch(elsewhere);
    // A failed fetch looks to the caller just like an item without a copy; the error is not passed
    // on.
    if (!fetched)
        co_return std::nullopt;
    co_return *fetched;
}

// Writes the copy and its outbox entry in one transaction, then tells listeners and the outbox.
// Success means stored on this device, not sent: the upload happens later in send().
QCoro::Task<Either<void>> MirroredItemContentRepository::saveCopy(QString itemId,
                                                                 Article article) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const auto outbox = m_outbox;
    const auto account = m_account.token();
    ItemContent content;
    content.itemId = itemId;
    content.article = std::move(article);
    // send() treats a row without a valid extraction time as having nothing to send, so this must
    // be set for the copy to reach the backend.
    content.extractedAt = m_now();
    content.extractorVersion = kArticleExtractorVersion;
    content.pending = true;
    OutboxEntry entry;
    entry.kind = content_changes::kSave;
    entry.label = content.article.title;
    entry.createdAt = content.extractedAt;
    // The lambda is mutable because the item's id is settled only inside the transaction, where
    // both the row and the entry's target take it. Looking it up earlier would leave a gap in
    // which the item could be given its backend id.
    const std::function<bool(SqliteConnection&)> write = [content, entry](SqliteConnection& c) mutable {
        bool stored = false;
        c.transaction([&] {
            // Sent since: the copy follows the item's backend id.
            content.itemId = outbox_store::remoteIdOf(c, content.itemId);
            auto& known = c.prepare(QStringLiteral("SELECT 1 FROM items_table WHERE id = ?"));
            known.bindText(1, content.itemId);
            stored = known.step();
            // The answer is taken from step() first, then the statement is reset so that it does
            // not stay open as a running read while the writes below go on.
            known.reset();
            if (!stored)
                return; // deleted meanwhile: its copy goes with it
            item_contents_mirror::write(c, content, true);
            entry.target = content.itemId;
            outbox_store::append(c, entry);
        });
        return stored;
    };
    if (account.stopped())
        co_return left(accountChanged());
    try {
        const bool stored = co_await database->run<bool>(write);
        // The transaction ended without writing a copy or an entry, so this is reported as an
        // error although the database did nothing wrong.
        if (!stored)
            co_return left(QStringLiteral("The item is no longer in the library."));
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("A readable copy could not be stored: ") +
                                            QString::fromUtf8(error.what());
        co_return left(QStringLiteral("The copy could not be saved on this device."));
    }
    // During the wait the object may have gone or the account changed. The signal and the outbox
    // call are then left out, but the result is still success, since the write itself went
    // through.
    if (self && !account.stopped()) {
        // Listeners get the id the caller used, even when the row was stored under the backend's
        // id.
        emit self->contentChanged(itemId);
        // Called after the transaction has ended, so the outbox can find the new entry when it
        // looks.
        outbox->appended();
    }
    co_return Either<void>{};
}

// Notes the failure and its time in the mirror only; no outbox entry is made. If that write fails
// too, it is logged and the caller is not told, and no change is signalled.
QCoro::Task<> MirroredItemContentRepository::recordFailedFetch(QString itemId, QString failure) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const QDateTime now = m_now();
    const std::function<void(SqliteConnection&)> record = [itemId, failure,
                                                           now](SqliteConnection& c) {
        c.transaction([&] {
            item_contents_mirror::recordFailure(c, outbox_store::remoteIdOf(c, itemId), failure,
                                                now);
        });
    };
    try {
        co_await database->run<void>(record);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("A failed fetch could not be recorded: ") +
                                            QString::fromUtf8(error.what());
        co_return;
    }
    if (self)
        emit self->contentChanged(itemId);
}

// Removes the copy from the mirror without queuing anything for the backend. If a save of it still
// waits in the outbox, send() finds no row and closes the entry as Sent.
QCoro::Task<Either<void>> MirroredItemContentRepository::forgetCopy(QString itemId) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const std::function<void(SqliteConnection&)> forget = [itemId](SqliteConnection& c) {
        item_contents_mirror::remove(c, outbox_store::remoteIdOf(c, itemId));
    };
    try {
        co_await database->run<void>(forget);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("A readable copy could not be forgotten: ") +
                                            QString::fromUtf8(error.what());
        co_return left(QStringLiteral("The copy could not be removed on this device."));
    }
    if (self)
        emit self->contentChanged(itemId);
    co_return Either<void>{};
}

// Picks the ids in one job under the current setting and time, then loads each item by a separate
// read.
QCoro::Task<QList<ItemModel>> MirroredItemContentRepository::itemsWithoutCopy(int limit) {
    const auto database = m_database;
    const CopiesKept kept = copiesKept();
    const QDateTime now = m_now();
    const std::function<QStringList(SqliteConnection&)> ids = [kept, now,
                                                               limit](SqliteConnection& c) {
        return item_contents_mirror::idsWithoutCopy(c, kept, now, limit);
    };
    const QStringList found = co_await database->run<QStringList>(ids);
    QList<ItemModel> items;
    for (const auto& id : found) {
        QString asked = id;
        // An item can be removed between the two reads; it is skipped, so the list may be shorter
        // than the number of ids found.
        if (const auto row = co_await ItemsTable(*database).getItem(std::move(asked)))
            items.append(toItemModel(*row));
    }
    co_return items;
}

// Counts with the same setting and clock as itemsWithoutCopy(), but with no limit. The database's
// task is returned directly, so an exception from the job reaches whoever awaits it.
QCoro::Task<int> MirroredItemContentRepository::withoutCopyCount() {
    const CopiesKept kept = copiesKept();
    const QDateTime now = m_now();
    const std::function<int(SqliteConnection&)> count = [kept, now](SqliteConnection& c) {
        return item_contents_mirror::countWithoutCopy(c, kept, now);
    };
    return m_database->run<int>(count);
}

QCoro::Task<void> MirroredItemContentRepository::setCopiesKept(CopiesKept kept) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const CopiesKept before = copiesKept();
    // Choosing the present value again neither prunes nor syncs.
    if (before == kept)
        co_return;
    // Stored before the pruning, because runSync() reads the setting for each page: a page handled
    // from here on follows the new choice instead of bringing back text that is about to be
    // dropped.
    CacheHelper::saveData(prefs::copiesKept, keptName(kept));
    const std::function<int(SqliteConnection&)> prune = [kept](SqliteConnection& c) {
        int changed = 0;
        c.transaction([&] { changed = item_contents_mirror::prune(c, kept); });
        return changed;
    };
    try {
        // A failed prune is only logged. The new setting stays, and the steps below still run.
        co_await database->run<int>(prune);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("Copies could not be pruned: ") +
                                            QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    emit contentsChanged();
    // Keeping more than before: the copies held only on the backend come
    // back with a sync from the start.
    const bool widened = kept == CopiesKept::All || before == CopiesKept::None;
    // None to NewestAndPinned and NewestAndPinned to All both widen; All to NewestAndPinned and
    // anything to None do not, and need no sync.
    if (widened) {
        // Must come before sync(), since runSync() reads the cursor at its start and asks without
        // a lower time bound when there is none. The sync's result is not passed to the caller.
        CacheHelper::removeData(prefs::contentsLastSyncedAt);
        co_await sync();
    }
}

// The first caller runs the loop; later callers only set m_syncAgain and wait. Three calls during
// one round lead to one further round, not three, and all of them get the result left in
// m_lastSync.
QCoro::Task<Either<void>> MirroredItemContentRepository::sync() {
    QPointer<MirroredItemContentRepository> self(this);
    if (m_syncing) {
        m_syncAgain = true;
        co_await qCoro(this, &MirroredItemContentRepository::syncSettled);
        if (!self)
            co_return left(accountChanged());
        co_return m_lastSync;
    }
    m_syncing = true;
    Either<void> result;
    do {
        // Cleared before the round starts, so a call arriving while it runs is seen by the loop's
        // condition. A failed round ends the loop even if another was asked for, and those waiting
        // receive that failure.
        m_syncAgain = false;
        const StopToken token = m_account.token();
        result = co_await runSync(token);
        if (!self)
            co_return result;
        m_lastSync = result;
    } while (m_syncAgain && result);
    // Cleared before the signal: code that the signal runs directly may call sync() again, and
    // would otherwise wait for a signal that has already been sent.
    m_syncing = false;
    emit syncSettled();
    co_return result;
}

// Each page is stored in its own transaction, so after a failure the pages before it stay. The
// cursor is saved only once the last page is in, and the next sync asks again from the old one.
QCoro::Task<Either<void>> MirroredItemContentRepository::runSync(StopToken token) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const auto remote = m_remote;
    std::optional<QDateTime> since;
    // A missing or unreadable cursor leaves `since` empty, which asks for the copies from the
    // beginning.
    if (const QVariant stored = CacheHelper::getData(prefs::contentsLastSyncedAt); stored.isValid())
        if (const QDateTime at = json::parseIsoDate(stored.toString()); at.isValid())
            since = at;
    std::optional<PageKey> after;
    std::optional<QDateTime> firstAnswer;
    try {
        do {
            auto page = co_await remote->page(since, after);
            if (!self || token.stopped())
                co_return left(accountChanged());
            if (!page)
                co_return std::unexpected(page.error());
            // Taken from the first page only. Copies changed while later pages are read may be
            // missed by this walk, so the next one has to begin from before it. The device's clock
            // stands in when the answer carries no valid date.
            if (!firstAnswer)
                firstAnswer = page->serverDate.isValid() ? page->serverDate
                                                         : QDateTime::currentDateTimeUtc();
            // Read for each page rather than once, so a setting changed during a long sync counts
            // from the next page on.
            const CopiesKept kept = copiesKept();
            const QList<ItemContent> rows = page->rows;
            const std::function<QStringList(SqliteConnection&)> store =
                [rows, kept](SqliteConnection& c) {
                    QStringList written;
                    c.transaction(
                        [&] { written = item_contents_mirror::storeSynced(c, rows, kept); });
                    return written;
                };
            const QStringList written = co_await database->run<QStringList>(store);
            // Tested again because the write was awaited too: a run whose account has changed must
            // not go on to save its cursor for the next account.
            if (!self || token.stopped())
                co_return left(accountChanged());
            after = page->next;
            if (!written.isEmpty())
                emit contentsChanged();
        } while (after);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("The copies' sync failed locally: ") +
                                            QString::fromUtf8(error.what());
        co_return left(QStringLiteral("An unexpected error occurred. Please try again later."));
    }
    // With a first answer at 12:00:00 and a last page at 12:03:00, the 60 seconds of overlap make
    // the cursor 11:59:00. Copies near that edge may arrive twice, which costs less than missing
    // one.
    CacheHelper::saveData(prefs::contentsLastSyncedAt,
                          json::toIsoUtc(firstAnswer->addSecs(-kSyncOverlap.count())));
    co_return Either<void>{};
}

// Uploads the row as it is now, not as it was when the entry was made. Nothing is written to the
// database here: what must change in the row goes back in the result's `write`, for the outbox to
// run.
QCoro::Task<Outbox::SendResult> MirroredItemContentRepository::send(OutboxEntry entry) {
    const auto database = m_database;
    const auto remote = m_remote;
    const QString id = entry.target;
    // The item's add never reached the backend (discarded): nor does its copy.
    if (!isBackendId(id))
        co_return SendResult{Outcome::Dropped, {}, {}};
    const std::function<std::optional<ItemContent>(SqliteConnection&)> read =
        [id](SqliteConnection& c) { return item_contents_mirror::read(c, id); };
    const auto row = co_await database->run<std::optional<ItemContent>>(read);
    // Sent already by an earlier entry of the same item, or gone with it.
    if (!row || !row->pending || !row->extractedAt.isValid())
        co_return SendResult{Outcome::Sent, {}, {}};
    // The row may be replaced while the upload is awaited, so markSent() is given the copy that
    // actually went out along with the backend's time for it.
    const ItemContent sent = *row;
    // Shared by the two cases in which the copy stays here: it clears `pending`, and send() then
    // answers a further entry for the same row with Sent instead of trying again.
    const auto keepHere = [id](SqliteConnection& c) {
        auto& s =
            c.prepare(QStringLiteral("UPDATE item_contents SET pending = 0 WHERE item_id = ?"));
        s.bindText(1, id);
        s.run();
    };
    // Larger than the backend takes: sending it would be refused (or not
    // even read) every time, and hold back the changes behind it.
    const qsizetype textBytes = sent.article.text.toUtf8().size();
    const qsizetype blocksBytes =
        QJsonDocument(article_json::toJson(sent.article.blocks)).toJson(QJsonDocument::Compact).size();
    if (textBytes > kMaxTextBytes || blocksBytes > kMaxBlocksBytes) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("A readable copy is too large for the backend (%1 bytes of text); "
                              "it stays on this device")
                   .arg(textBytes);
        SendResult kept{Outcome::Dropped, {}, {}};
        kept.write = keepHere;
        co_return kept;
    }
    const auto stored = co_await remote->upsert(sent);
    if (stored) {
        const QString updatedAt = stored->updatedAt;
        SendResult result{Outcome::Sent, {}, {}};
        result.write = [id, sent, updatedAt](SqliteConnection& c) {
            item_contents_mirror::markSent(c, id, sent, updatedAt);
        };
        co_return result;
    }
    const Failure failure = stored.error();
    // No `write` is given, so the row stays pending and the next attempt reads it afresh.
    if (failure.retryable)
        co_return SendResult{Outcome::Retry, failure.message, {}};
    // The backend will not take it (its item deleted on another device, or
    // the copy too large for the account): it stays on this device only,
    // and is not sent again.
    qCWarning(lcItems).noquote()
        << QStringLiteral("A readable copy stays on this device: ") + failure.message;
    SendResult kept{Outcome::Dropped, {}, {}};
    kept.write = keepHere;
    co_return kept;
}

QCoro::Task<QList<ItemContent>> MirroredItemContentRepository::copiesOf(QStringList itemIds) {
    const std::function<QList<ItemContent>(SqliteConnection&)> read =
        [itemIds](SqliteConnection& c) { return item_contents_mirror::readMany(c, itemIds); };
    return m_database->run<QList<ItemContent>>(read);
}

// Writes all usable copies and their outbox entries in one transaction and returns how many were
// stored. Of five contents, one without its item and one without an extraction time, three are
// counted; the others are skipped without an error.
QCoro::Task<Either<int>> MirroredItemContentRepository::restore(QList<ItemContent> contents) {
    QPointer<MirroredItemContentRepository> self(this);
    const auto database = m_database;
    const auto outbox = m_outbox;
    const auto account = m_account.token();
    const QDateTime now = m_now();
    const std::function<int(SqliteConnection&)> write = [contents, now](SqliteConnection& c) {
        int stored = 0;
        c.transaction([&] {
            // One statement serves the whole loop, so it has to be reset after each step() before
            // SQLite accepts the next id.
            auto& known = c.prepare(
                QStringLiteral("SELECT 1 FROM items_table WHERE id = ? AND deleted_at IS NULL"));
            for (ItemContent content : contents) {
                known.bindText(1, content.itemId);
                const bool hasItem = known.step();
                known.reset();
                // A copy without a valid extraction time would be stored but never uploaded,
                // because send() closes such entries as Sent.
                if (!hasItem || !content.extractedAt.isValid())
                    continue;
                // The time in the export belongs to an earlier exchange with the backend. The copy
                // counts as made here, and gets a new one once it is sent.
                content.updatedAt.clear();
                item_contents_mirror::write(c, content, true);
                OutboxEntry entry;
                entry.kind = content_changes::kSave;
                entry.target = content.itemId;
                entry.label = content.article.title;
                // The entry is dated by the import, while the copy keeps its own extraction time.
                entry.createdAt = now;
                outbox_store::append(c, entry);
                ++stored;
            }
        });
        return stored;
    };
    if (account.stopped())
        co_return left(accountChanged());
    int stored = 0;
    try {
        stored = co_await database->run<int>(write);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("Imported copies could not be stored: ") +
                                            QString::fromUtf8(error.what());
        co_return left(QStringLiteral("The readable copies could not be saved on this device."));
    }
    // With nothing stored there is no change to show and no entry to send, so neither call is
    // made.
    if (self && stored > 0 && !account.stopped()) {
        emit self->contentsChanged();
        outbox->appended();
    }
    co_return stored;
}

} // namespace brinka
