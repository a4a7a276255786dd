/*
 * Turns item operations into queries on the backend table and the answers back into models.
 * Requests run inside resolveSupabaseAsync, so a throw in the action, such as a missing user or a
 * malformed row, comes back as an error value. The sync reads by keyset pages, where the last row
 * of one page gives the start of the next. An operation that drops a thumbnail changes the row
 * first, then looks for another undeleted row naming the file, then deletes the file and re-reads
 * the storage usage into the registered profile. The client and the lazily made file service are
 * the state these calls share.
 */
#include "modules/items/data/datasources/item_remote_data_source.h"

#include "core/helpers/json_read.h"
#include "core/helpers/url_normalization.h"
#include "core/networking/resolve_async.h"
#include "core/services/files_service/data/supabase_files_repo.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <stdexcept>

namespace brinka {

namespace {

const QString kTable = QStringLiteral("items");

// The signed-in user's id from the registered profile; without one the call
// cannot be made (the wrapper reports it as an unexpected error).
QString requireUserId() {
    const auto id = currentUserId();
    // The throw is turned into an error value only inside an action given to resolveSupabaseAsync,
    // so call this there and not in the method around it.
    if (!id || id->isEmpty())
        throw std::logic_error("no signed-in user: the profile is not registered");
    return *id;
}

// A body that is not an array reads as an empty one, so it gives an empty list and no error;
// editItem and its like then see zero rows.
QList<ItemModel> itemsFrom(const QJsonValue& rows) {
    QList<ItemModel> items;
    const QJsonArray array = rows.toArray();
    items.reserve(array.size());
    for (const auto& row : array)
        items.append(ItemModel::fromJson(row.toObject()));
    return items;
}

// A row read without its collection keeps the collection's id, which the
// mirror completes from its own collections.
ItemModel bareRowFrom(const QJsonObject& row) {
    ItemModel item = ItemModel::fromJson(row);
    // A row that came with its collection embedded is left alone. Otherwise a parent_id of "42"
    // gives a collection that has just the id 42, and a row without a parent_id stays without a
    // collection.
    if (!item.collection) {
        if (const auto parentId = json::optScalarText(row, QStringLiteral("parent_id"))) {
            bool ok = false;
            // Text that is no number, or one too large for 64 bits, clears ok. Throwing then fails
            // the whole read, where going on would file the item under collection 0.
            const qint64 id = parentId->toLongLong(&ok);
            if (!ok)
                throw JsonFormatError(QStringLiteral("a row's parent_id is not a number"));
            CollectionModel collection;
            collection.id = id;
            item.collection = std::move(collection);
        }
    }
    return item;
}

QList<ItemModel> bareRowsFrom(const QJsonArray& rows) {
    QList<ItemModel> items;
    items.reserve(rows.size());
    for (const auto& row : rows)
        items.append(bareRowFrom(row.toObject()));
    return items;
}

// The rows as stored: each row sent with the columns the backend answered
// for it. The answer lists the rows in the order sent; a row whose address
// differs from the one sent at its place is found by its address instead
// (an import sends each address once), and one not found is left out (the
// next sync brings it).
QList<ItemModel> insertedRows(const QJsonArray& sent, const QJsonArray& answer) {
    // Filled at the first mismatch only, so an answer that keeps the order sent costs no hashing.
    // Were an address sent twice, the later position would win.
    QHash<QString, qsizetype> byAddress;
    const auto urlOf = [](const QJsonObject& row) {
        return row.value(QStringLiteral("url")).toString();
    };
    QList<ItemModel> items;
    items.reserve(answer.size());
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const QJsonObject stored = answer.at(i).toObject();
        qsizetype at = i;
        // With A, B, C sent and A, C answered, i = 0 matches in place. At i = 1 the stored C meets
        // the sent B, the lookup gives position 2, and C is joined with its own columns and not
        // with B's. The size check covers an answer longer than what was sent.
        if (at >= sent.size() || urlOf(sent.at(at).toObject()) != urlOf(stored)) {
            if (byAddress.isEmpty()) {
                for (qsizetype k = 0; k < sent.size(); ++k)
                    byAddress.insert(urlOf(sent.at(k).toObject()), k);
            }
            const auto found = byAddress.constFind(urlOf(stored));
            if (found == byAddress.cend())
                continue;
            at = *found;
        }
        // Starts from the sent row and lays the answered columns over it, so where both have a
        // column the backend's value wins. The order matters: the other way round would bring back
        // the values sent.
        QJsonObject row = sent.at(at).toObject();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            row.insert(it.key(), it.value());
        items.append(bareRowFrom(row));
    }
    return items;
}

QString nowIso() {
    return json::toIsoUtc(QDateTime::currentDateTimeUtc());
}

// A thumbnail that names a file in the "items" bucket rather than a page image.
// Only these are ever deleted with their item: an upload is stored as its
// path, while an address (even one of our own storage, which a page may name
// as its image) belongs to whoever put it there.
bool isStoredPath(const std::optional<QString>& thumbnail) {
    return thumbnail && !thumbnail->isEmpty() && !thumbnail->startsWith(QLatin1String("http"));
}

// A file the user stored as an item's thumbnail: a path in the bucket under
// the user's own folder, as an upload names it. Anything else (an address
// of any scheme or spelling, a path elsewhere, a step up) is never deleted.
bool isOwnStoredPath(const QString& thumbnail) {
    // The slash is part of the prefix: for user "u1" the path "u1/a.png" passes and "u10/a.png"
    // does not. With nobody signed in no path counts as the user's own, so nothing is deleted.
    const auto userId = currentUserId();
    if (!userId || userId->isEmpty() || !thumbnail.startsWith(*userId + QLatin1Char('/')))
        return false;
    const QString name = thumbnail.mid(userId->size() + 1);
    // Splitting on slashes catches steps and gaps anywhere in the name: "u1/x/../a.png" fails on
    // "..", and "u1//a.png" fails on the empty part, as does a name ending in a slash. A name such
    // as "a..b.png" passes, since only a whole part equal to ".." counts.
    return !name.isEmpty() && !thumbnail.contains(QLatin1Char(':')) &&
           !thumbnail.contains(QLatin1Char('\\')) && !thumbnail.contains(QLatin1Char('?')) &&
           !thumbnail.contains(QLatin1Char('#')) &&
           !name.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
           !name.split(QLatin1Char('/')).contains(QString());
}

} // namespace

// The file service may be null; files() then makes one from the client at its first use.
ItemRemoteDataSource::ItemRemoteDataSource(std::shared_ptr<SupabaseClient> client,
                                           std::shared_ptr<FilesService> files)
    : m_client(std::move(client)), m_files(std::move(files)) {}

ItemRemoteDataSource::~ItemRemoteDataSource() = default;

FilesService* ItemRemoteDataSource::files() {
    // Made once and kept in m_files, which owns it: the pointer returned is good only as long as
    // this object holds the service.
    if (!m_files)
        m_files = std::make_shared<SupabaseFileService>(m_client);
    return m_files.get();
}

// Adds conditions to the caller's query and runs nothing. The category and the search are both
// added, so a row has to meet the two together.
void ItemRemoteDataSource::applyFilter(PostgrestQuery& query,
                                       const std::optional<ItemsFilterModel>& filter) {
    if (!filter)
        return;
    switch (filter->itemCategory) {
    case ItemCategory::All:
        break;
    case ItemCategory::Pinned:
        query.eq(QStringLiteral("is_pinned"), true);
        break;
    case ItemCategory::Unsorted:
        query.isNull(QStringLiteral("parent_id"));
        break;
    // The one category that looks at parentId; the others ignore it, and without a parentId no
    // condition is added here.
    case ItemCategory::None:
        if (filter->parentId)
            query.eq(QStringLiteral("parent_id"), *filter->parentId);
        break;
    case ItemCategory::Broken:
        query.eq(QStringLiteral("link_status"), QString::fromLatin1(ItemModel::kLinkGone));
        break;
    }
    if (filter->searchQ && !filter->searchQ->isEmpty())
        query.orContainsIgnoreCase({QStringLiteral("title"), QStringLiteral("description")},
                                   *filter->searchQ);
}

// The actions capture by reference: the values live in the calling frame for
// the whole call, and g++ 12 destroys the by-value captures of a lambda
// passed as a temporary into an awaited coroutine twice.

ItemsPage ItemRemoteDataSource::pageFrom(const PostgrestResponse& response,
                                         const QString& keyColumn, int asked) {
    // keyColumn must be the column the query was ordered by, with the id as second key, or the
    // next page would start at the wrong place. The rows have to be in the order the backend sent
    // them, since the key is taken from the last one.
    const QJsonArray rows = response.body.toArray();
    ItemsPage page{bareRowsFrom(rows), response.serverDate, std::nullopt, response.total};
    // The total covers the rows from this page on, because the key condition is part of the
    // counted query. With 1200 rows left, 1000 asked and a cap of 500, the pages see 500 of 1200,
    // 500 of 700 and 200 of 200, and the third ends the read. Without a total, a full page leads
    // to one more request, and an empty page ends it.
    const qint64 count = rows.size();
    // A backend that caps its answers below what was asked still tells the
    // total; without a total only a full page means there may be more.
    const bool more = count > 0 && (response.total ? *response.total > count : count >= asked);
    if (more) {
        const QJsonObject last = rows.last().toObject();
        page.next = PageKey{last.value(keyColumn).toString(),
                            json::optScalarText(last, QStringLiteral("id")).value_or(QString())};
        // Without both parts of the key the next page has no start. Failing here keeps the caller
        // from taking a cut-off read for a finished one.
        if (page.next->value.isEmpty() || page.next->id.isEmpty())
            throw JsonFormatError(
                QStringLiteral("a page's last row has no \"%1\" or id").arg(keyColumn));
    }
    return page;
}

QCoro::Task<Either<ItemsPage>> ItemRemoteDataSource::getItems(std::optional<PageKey> after) {
    // The copy keeps the client alive while the coroutine waits; the action below holds it by
    // reference.
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemsPage> {
        const QString created = QStringLiteral("created_at");
        auto query = client->from(kTable);
        query.select(QLatin1String(kRowColumns)).eq(QStringLiteral("user_id"), requireUserId());
        // The direction given to the key condition and to both orderings has to be the same, here
        // newest first. The id settles ties, so rows with one created_at that fall on either side
        // of a page's end are neither repeated nor lost.
        if (after)
            query.after(created, QStringLiteral("id"), *after, false);
        query.order(created, false)
            .order(QStringLiteral("id"), false)
            .limit(kSyncPageSize)
            .countExact();
        co_return pageFrom(co_await query.executeWithMeta(), created, kSyncPageSize);
    });
}

QCoro::Task<Either<ItemsPage>> ItemRemoteDataSource::fetchDeltaItems(QDateTime since,
                                                                     std::optional<PageKey> after) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemsPage> {
        const QString updated = QStringLiteral("updated_at");
        auto query = client->from(kTable);
        // The bound is strict: a row whose updated_at equals `since` is not brought. It stays on
        // later pages too, with the key narrowing it further. Oldest first means that a row whose
        // updated_at rises while the pages are read moves ahead of the reader and is still met.
        query.select(QLatin1String(kRowColumns))
            .eq(QStringLiteral("user_id"), requireUserId())
            .gt(updated, json::toIsoUtc(since));
        if (after)
            query.after(updated, QStringLiteral("id"), *after, true);
        query.order(updated, true)
            .order(QStringLiteral("id"), true)
            .limit(kSyncPageSize)
            .countExact();
        co_return pageFrom(co_await query.executeWithMeta(), updated, kSyncPageSize);
    });
}

QCoro::Task<Either<ItemModel>> ItemRemoteDataSource::getItem(QString id) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemModel> {
        const auto row = co_await client->from(kTable)
                             .select(QLatin1String(kColumns))
                             .eq(QStringLiteral("id"), id)
                             .single()
                             .execute();
        co_return ItemModel::fromJson(row.toObject());
    });
}

QJsonObject ItemRemoteDataSource::updateBody(bool isPinned, const ItemUpdate& changes) {
    QJsonObject body;
    // Makes the title, description, tags and related links go out even when absent, as null or [].
    // The other fields do not look at it: an absent url, platform or content type is left out of
    // the body either way.
    const bool all = changes.clearsEmptied;
    if (changes.title || all)
        body.insert(QStringLiteral("title"), json::orNull(changes.title));
    if (changes.description || all)
        body.insert(QStringLiteral("description"), json::orNull(changes.description));
    if (changes.tags || all)
        body.insert(QStringLiteral("tags"),
                    QJsonArray::fromStringList(changes.tags.value_or(QStringList())));
    // Three cases: no function leaves the column as it is, a function returning 7 writes 7, and
    // one returning absent writes null, which takes the item out of its collection.
    if (changes.collectionId) {
        const auto parentId = changes.collectionId();
        body.insert(QStringLiteral("parent_id"),
                    parentId ? QJsonValue(*parentId) : QJsonValue(QJsonValue::Null));
    }
    if (changes.contentType)
        body.insert(QStringLiteral("content_type"), *changes.contentType);
    // A new thumbnail wins over a removed one, so replacing an image writes the new path and does
    // not clear the column.
    if (changes.thumbnailUrl)
        body.insert(QStringLiteral("thumbnail_url"), *changes.thumbnailUrl);
    else if (changes.removedThumbnail)
        body.insert(QStringLiteral("thumbnail_url"), QJsonValue(QJsonValue::Null));
    if (changes.url)
        body.insert(QStringLiteral("url"), *changes.url);
    if (changes.platform)
        body.insert(QStringLiteral("platform"), *changes.platform);
    if (changes.relatedLinks || all)
        body.insert(QStringLiteral("relatedLinks"),
                    QJsonArray::fromStringList(changes.relatedLinks.value_or(QStringList())));
    if (changes.color)
        body.insert(QStringLiteral("color"), json::orNull(changes.color()));
    // Status and time go together: a check that could not tell writes null over an earlier status,
    // along with the time it was made.
    if (changes.linkCheck) {
        body.insert(QStringLiteral("link_status"), json::orNull(changes.linkCheck->status));
        body.insert(QStringLiteral("link_checked_at"),
                    json::toIsoUtc(changes.linkCheck->checkedAt));
    }
    // Written on every call, so the caller must pass the pin the row should have and not a
    // default.
    body.insert(QStringLiteral("is_pinned"), isPinned);
    return body;
}

QCoro::Task<Either<ItemEditResult>> ItemRemoteDataSource::editItem(QString id, bool isPinned,
                                                                   ItemUpdate changes) {
    auto client = m_client;
    // No edit time: what this writes (a link's check, the details it fills
    // in) is no edit of the user's, so the row's newest edit stays the one
    // a merge compares with.
    const QJsonObject body = updateBody(isPinned, changes);
    const auto expected = changes.expectedUpdatedAt;
    // No single-row answer here: a row the check (or row-level security)
    // leaves out comes back as an empty list, told apart below.
    auto written = co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<ItemModel>> {
        auto query = client->from(kTable);
        query.update(body).eq(QStringLiteral("id"), id);
        // Puts the version check into the update itself, so the backend compares and writes in one
        // request and no change can slip in between a read and a write.
        if (expected)
            query.eq(QStringLiteral("updated_at"), *expected);
        co_return itemsFrom(co_await query.select(QLatin1String(kColumns)).execute());
    });
    if (!written)
        co_return std::unexpected(written.error());
    // One row is the success case. None with an expected version means a conflict or a row that is
    // gone, which the read below tells apart. None without a version, or more than one row, is an
    // error.
    if (written->size() != 1) {
        if (!expected || !written->isEmpty())
            co_return left(QStringLiteral(
                "Database error: JSON object requested, multiple (or no) rows returned"));
        // Nothing matched the version the form was opened with: either the
        // row changed since, or it is gone.
        auto current = co_await getItem(id);
        if (!current)
            co_return std::unexpected(current.error());
        // The flag tells the caller that nothing was written and that the item is the backend's
        // present row, not the edit.
        co_return ItemEditResult{*current, true};
    }
    // The file is kept when the stored row still names it, as when the same path was sent again as
    // the new thumbnail.
    const ItemModel stored = written->first();
    // The old file goes only once no row refers to it any more.
    if (changes.removedThumbnail && !changes.removedThumbnail->isEmpty() &&
        stored.thumbnailUrl != changes.removedThumbnail)
        co_await removeStoredThumbnail(*changes.removedThumbnail);
    co_return ItemEditResult{stored, false};
}

// Call this only after the item's own row is marked deleted or names another thumbnail; before
// that the query below finds that very row and the file stays. Returns true once the delete call
// has been made, and the callers use that to decide on re-reading the usage.
QCoro::Task<bool> ItemRemoteDataSource::removeIfUnused(QString thumbnailUrl) {
    if (!isOwnStoredPath(thumbnailUrl))
        co_return false;
    // Another item may show the same file (a copy of a link, an import): it
    // stays while any item not deleted names it, and when that is unknown.
    auto client = m_client;
    const auto users = co_await resolveSupabaseAsync([&]() -> QCoro::Task<QJsonArray> {
        const auto rows = co_await client->from(kTable)
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("thumbnail_url"), thumbnailUrl)
                              .isNull(QStringLiteral("deleted_at"))
                              .limit(1)
                              .execute();
        co_return rows.toArray();
    });
    // A failed lookup counts as "in use": a file left behind costs space, while a wrong deletion
    // would break another item's image.
    if (!users || !users->isEmpty())
        co_return false;
    // deleteFile never throws.
    co_await files()->deleteFile(QStringLiteral("items"), thumbnailUrl);
    co_return true;
}

// Re-reads the usage even when the file was kept. bulkDeleteItems calls removeIfUnused directly,
// to re-read once for the whole batch.
QCoro::Task<void> ItemRemoteDataSource::removeStoredThumbnail(QString thumbnailUrl) {
    co_await removeIfUnused(std::move(thumbnailUrl));
    co_await refreshUserStorageAfterChange();
}

QCoro::Task<Either<void>> ItemRemoteDataSource::deleteItem(QString id,
                                                           std::optional<QString> thumbnailUrl) {
    auto client = m_client;
    // One time for both columns. Raising updated_at along with deleted_at is what lets
    // fetchDeltaItems, which asks by updated_at, bring the deletion to other devices.
    const QString now = nowIso();
    const QJsonObject body{{QStringLiteral("deleted_at"), now},
                           {QStringLiteral("updated_at"), now}};
    auto deleted = co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        co_await client->from(kTable).update(body).eq(QStringLiteral("id"), id).execute();
    });
    // Runs only after the backend accepted the mark. The outcome of the file removal does not
    // change the result, which is that of the update.
    if (deleted && thumbnailUrl && !thumbnailUrl->isEmpty())
        co_await removeStoredThumbnail(*thumbnailUrl);
    co_return deleted;
}

QCoro::Task<Either<QStringList>> ItemRemoteDataSource::bulkDeleteItems(QStringList ids) {
    // No ids means no request, and success with an empty list.
    if (ids.isEmpty())
        co_return QStringList{};
    auto client = m_client;
    const QString now = nowIso();
    const QJsonObject body{{QStringLiteral("deleted_at"), now},
                           {QStringLiteral("updated_at"), now}};
    // The marked rows come back with their thumbnails: the backend's word on
    // which stored files the deleted items used.
    auto marked = co_await resolveSupabaseAsync([&]() -> QCoro::Task<QJsonArray> {
        const auto rows = co_await client->from(kTable)
                              .update(body)
                              .in(QStringLiteral("id"), ids)
                              .select(QStringLiteral("id,thumbnail_url"))
                              .execute();
        co_return rows.toArray();
    });
    if (!marked)
        co_return std::unexpected(marked.error());
    QStringList markedIds;
    bool removedAny = false;
    // All rows are marked before the first file is looked at, so two items deleted together that
    // share an image do not keep it for each other. The files are handled one after another, each
    // with its own lookup.
    for (const auto& value : *marked) {
        const QJsonObject row = value.toObject();
        markedIds.append(json::optScalarText(row, QStringLiteral("id")).value_or(QString()));
        QString thumbnail = row.value(QStringLiteral("thumbnail_url")).toString();
        if (co_await removeIfUnused(std::move(thumbnail)))
            removedAny = true;
    }
    if (removedAny)
        co_await refreshUserStorageAfterChange();
    co_return markedIds;
}

QCoro::Task<Either<QList<ItemModel>>>
ItemRemoteDataSource::bulkUpdateCollection(QStringList ids, std::optional<qint64> parentId,
                                           std::optional<QDateTime> editedAt) {
    auto client = m_client;
    // The three columns are the same for every id, so one request moves them all. An absent
    // parentId is sent as null, which takes the items out of their collection.
    QJsonObject body{{QStringLiteral("updated_at"), nowIso()}};
    body.insert(QStringLiteral("edited_at"),
                json::toIsoUtc(editedAt ? *editedAt : onBackendClock(editTimeNow())));
    body.insert(QStringLiteral("parent_id"),
                parentId ? QJsonValue(*parentId) : QJsonValue(QJsonValue::Null));
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<ItemModel>> {
        const auto rows = co_await client->from(kTable)
                              .update(body)
                              .in(QStringLiteral("id"), ids)
                              .select(QLatin1String(kColumns))
                              .execute();
        co_return itemsFrom(rows);
    });
}

// The time and the flag belong together: onBackendClock relies on the flag to know whether the
// offset is already in the time.
ItemRemoteDataSource::EditTime ItemRemoteDataSource::editTimeNow() const {
    if (!m_client)
        return {QDateTime::currentDateTimeUtc(), false};
    const BackendClock& clock = m_client->clock();
    return {clock.now(), clock.offsetMs().has_value()};
}

QDateTime ItemRemoteDataSource::deviceNow() const {
    return m_client ? m_client->clock().deviceNow() : QDateTime::currentDateTimeUtc();
}

QDateTime ItemRemoteDataSource::onBackendClock(const EditTime& time) const {
    // A corrected time must not be shifted twice. If the device runs 5 s behind, an edit recorded
    // as corrected already has the 5 s added, and adding them again would date it 5 s too late.
    if (time.corrected || !m_client)
        return time.at.toUTC();
    return m_client->clock().corrected(time.at);
}

QCoro::Task<Either<ItemModel>> ItemRemoteDataSource::insertRow(QJsonObject row) {
    auto client = m_client;
    // Neither the device's id nor a user id is sent, so the backend has to fill both.
    // requireUserId below is called just to stop when nobody is signed in; its value is not used.
    row.remove(QStringLiteral("id"));
    row.remove(QStringLiteral("user_id"));
    auto stored = co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemModel> {
        requireUserId();
        const auto answer = co_await client->from(kTable)
                                .insert(row)
                                .select(QLatin1String(kColumns))
                                .single()
                                .execute();
        co_return ItemModel::fromJson(answer.toObject());
    });
    const auto thumbnail = row.value(QStringLiteral("thumbnail_url"));
    // Only a thumbnail kept in the bucket bears on the storage usage, so a row with a web address
    // or no image skips the extra request.
    if (stored && thumbnail.isString() && isStoredPath(thumbnail.toString()))
        co_await refreshUserStorageAfterChange();
    co_return stored;
}

QCoro::Task<Either<QList<ItemModel>>> ItemRemoteDataSource::insertRows(QJsonArray rows) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<ItemModel>> {
        // Read once, so every row of the batch goes out under the same user. The loop writes it
        // over any user_id a row came with.
        const QString userId = requireUserId();
        QJsonArray owned;
        for (const auto& row : std::as_const(rows)) {
            QJsonObject named = row.toObject();
            named.remove(QStringLiteral("id"));
            named.insert(QStringLiteral("user_id"), userId);
            owned.append(named);
        }
        // The answer carries what the backend chose (the id, the times, the
        // normalised address) and the address to tell the rows apart; the
        // rest of each row is what was sent.
        const auto answer = co_await client->from(kTable)
                                .insert(owned)
                                .select(QLatin1String(kInsertedColumns))
                                .execute();
        // Compares with `owned` and not `rows`, so the models carry the user_id and not the
        // device's id.
        co_return insertedRows(owned, answer.toArray());
    });
}

QCoro::Task<Either<QSet<QString>>> ItemRemoteDataSource::savedAddresses() {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QSet<QString>> {
        // Taken before the loop: the pages are read across several waits, and a change of user in
        // between must not mix two users' addresses.
        const QString userId = requireUserId();
        QSet<QString> addresses;
        std::optional<QString> after;
        while (true) {
            auto query = client->from(kTable);
            query.select(QStringLiteral("id,url")).eq(QStringLiteral("user_id"), userId);
            query.isNull(QStringLiteral("deleted_at"));
            // Going on from the last id, and not from a count of rows skipped, means that rows
            // added or deleted between two requests do not shift the pages.
            if (after)
                query.gt(QStringLiteral("id"), *after);
            query.order(QStringLiteral("id"), true).limit(kSyncPageSize).countExact();
            const auto response = co_await query.executeWithMeta();
            const QJsonArray rows = response.body.toArray();
            for (const auto& row : rows)
                addresses.insert(
                    normalizedUrl(row.toObject().value(QStringLiteral("url")).toString()));
            // The count shrinks with each page, as in pageFrom: 2500 links give 1000 of 2500, 1000
            // of 1500 and 500 of 500, and the last one stops the loop.
            const bool more = !rows.isEmpty() && (response.total ? *response.total > rows.size()
                                                                 : rows.size() >= kSyncPageSize);
            if (!more)
                break;
            after = json::optScalarText(rows.last().toObject(), QStringLiteral("id"));
        }
        co_return addresses;
    });
}

QCoro::Task<Either<std::optional<ItemModel>>>
ItemRemoteDataSource::itemByClientId(QString clientId) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<std::optional<ItemModel>> {
        const auto rows = co_await client->from(kTable)
                              .select(QLatin1String(kColumns))
                              .eq(QStringLiteral("user_id"), requireUserId())
                              .eq(QStringLiteral("client_id"), clientId)
                              .execute();
        // No single-row request here, so "no such row" is a success holding nothing, which a
        // caller can tell from a failed request. Deleted rows are not left out.
        const QJsonArray array = rows.toArray();
        if (array.isEmpty())
            co_return std::nullopt;
        co_return ItemModel::fromJson(array.first().toObject());
    });
}

// Gives the JSON untouched and not a model, so columns the model does not read are still there for
// the caller.
QCoro::Task<Either<std::optional<QJsonObject>>> ItemRemoteDataSource::itemRow(QString id) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<std::optional<QJsonObject>> {
        const auto rows = co_await client->from(kTable)
                              .select(QLatin1String(kColumns))
                              .eq(QStringLiteral("id"), id)
                              .execute();
        const QJsonArray array = rows.toArray();
        if (array.isEmpty())
            co_return std::nullopt;
        co_return array.first().toObject();
    });
}

// False means the backend answered with no row; a request that failed is an error and must not be
// read as "deleted".
QCoro::Task<Either<bool>> ItemRemoteDataSource::hasCollection(qint64 id) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<bool> {
        const auto rows = co_await client->from(QStringLiteral("collections"))
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("id"), QString::number(id))
                              .execute();
        co_return !rows.toArray().isEmpty();
    });
}

QCoro::Task<Either<QList<ItemModel>>>
ItemRemoteDataSource::patchItem(QString id, QJsonObject fields,
                                std::optional<QString> expectedUpdatedAt) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<ItemModel>> {
        auto query = client->from(kTable);
        // The fields go out as given: no updated_at or edited_at is added here, so the caller has
        // to include the times it wants written.
        query.update(fields).eq(QStringLiteral("id"), id);
        if (expectedUpdatedAt)
            query.eq(QStringLiteral("updated_at"), *expectedUpdatedAt);
        co_return itemsFrom(co_await query.select(QLatin1String(kColumns)).execute());
    });
}

QCoro::Task<Either<QString>> ItemRemoteDataSource::storeWaitingImage(QString fileUrl) {
    const QString localPath = waiting_uploads::pathOf(fileUrl);
    // A missing copy is a success with an empty path, not an error, so the caller has to check for
    // "" before writing the result to a row.
    if (!QFile::exists(localPath))
        co_return QString();
    FilesService* storage = files();
    auto stored = co_await resolveSupabaseAsync([&]() -> QCoro::Task<QString> {
        co_return co_await storage->uploadFile(localPath, QStringLiteral("items"));
    });
    // The local copy is left in place; this method only uploads it and re-reads the usage.
    if (stored)
        co_await refreshUserStorageAfterChange();
    co_return stored;
}

QCoro::Task<void> ItemRemoteDataSource::removeThumbnailFile(QString thumbnailUrl) {
    co_await removeStoredThumbnail(std::move(thumbnailUrl));
}

QCoro::Task<void> ItemRemoteDataSource::refreshUserStorageAfterChange() {
    const auto profile = currentProfile();
    if (!profile || !m_client)
        co_return;
    AuthRepo repo(m_client);
    const auto usage = co_await repo.fetchUserStorageUsage();
    if (!usage)
        co_return;
    // The profile may have changed (sign-out, another user) while we waited.
    const auto current = currentProfile();
    if (current && current->id == profile->id)
        registerProfile(current->copyWith(std::nullopt, std::nullopt, *usage));
}

} // namespace brinka
