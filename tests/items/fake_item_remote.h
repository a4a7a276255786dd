/*
 * Answers the sync, outbox and edit calls from one list of rows, with flags and gates that a test
 * sets to script failures and waits. Inserts and patches go through a JSON round trip in
 * written(), while edits go from editItem() to updateRow() and change the row in place; both draw
 * on one version counter, so an expected version can be compared by text. Requests are logged
 * before they wait or fail, so a log also holds the attempts that came to nothing. Deltas answer
 * from a list of their own, and deletes are logged but leave the rows as they are.
 */
#pragma once

// Test doubles of the items data flow: a backend table kept in memory behind
// the remote source's interface, and a link extraction that answers at once.

#include "core/helpers/json_read.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/items/extraction/item_extraction.h"
#include "support/gate.h"

#include <QCoroTimer>
#include <algorithm>
#include <chrono>

namespace brinka::testing {

class FakeItemRemote : public ItemRemoteDataSource {
public:
    // The base gets a null client: the overrides below answer from memory and never call the
    // base's own methods.
    FakeItemRemote() : ItemRemoteDataSource(nullptr) {}

    // The backend's rows, newest last.
    QList<ItemModel> rows;
    // What the backend's clock says in each answer.
    QDateTime serverNow = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // Rows per page of the full sync.
    int pageSize = 30;
    // Page requests of the full sync wait here while the test holds them.
    Gate pages;
    // When set, the gate closes for every page request once this many were
    // asked for (counted in pageAfter).
    std::optional<int> holdAfterPages;
    // The page request that starts after this row id ("" for the first) fails.
    std::optional<QString> failPageAfter;
    // Checked after the delta's wait, so a failed delta still shows in deltaSince and in the
    // overlap counters.
    bool failDelta = false;
    // Refuses inserts, patches, edits, deletes and collection moves; reads go on working. Where
    // `unreachable` is checked too, it comes first and wins.
    bool failChanges = false;
    // Edits wait here while the test holds them.
    Gate edits;
    // The items of every delta answer, whatever `since` was asked. A change to `rows` does not
    // appear here by itself: the test puts it in both.
    QList<ItemModel> delta;

    // What was asked: the row id each full-sync page started after ("" for
    // the first page).
    QStringList pageAfter;
    QList<QDateTime> deltaSince;
    // One entry for each editItem() call, with the pin flag it asked for, whether the edit was
    // stored, failed or met a newer version.
    QList<std::pair<bool, ItemUpdate>> updates;
    QList<std::pair<QString, std::optional<QString>>> deletes;
    QList<QStringList> bulkDeletes;
    // Shared by all rows and raised before use: seeded rows carry version 1, so the first write
    // anywhere gives 2 and can't be taken for an untouched row.
    int version = 1;
    int deltasInFlight = 0;
    // Stays at 1 as long as no delta starts before the previous one has ended.
    int maxDeltasAtOnce = 0;

    // The updatedAt of a seeded row is its creation time, while updatedAtExact starts at version
    // 1; the version checks below compare only the exact text.
    static ItemModel row(int id, qint64 createdSecs, const QString& title = {}) {
        ItemModel item;
        item.id = QString::number(id);
        item.createdAt = QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC);
        item.updatedAt = item.createdAt;
        item.updatedAtExact = versionText(1);
        item.title = title.isEmpty() ? QStringLiteral("Item %1").arg(id) : title;
        return item;
    }

    // The exact "updated_at" of version `n` of a row: a date, as the
    // backend writes it.
    static QString versionText(int n) {
        // Version 2 is two milliseconds past midnight, so a higher version is also a later time.
        return json::toIsoUtc(QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(n));
    }

    // ---- what the outbox sends ---------------------------------------------
    // Sends fail as if the backend could not be reached (retryable), or
    // refuse them with a 4xx-like answer.
    bool unreachable = false;
    // Row id and fields of each patch tried; a patch that is sent again after a failure is listed
    // again.
    QList<std::pair<QString, QJsonObject>> patches;
    QList<QJsonObject> inserts;
    // Filled only once an insert is stored, so an insert that failed can be repeated with the same
    // client id.
    QHash<QString, QString> clientIds; // client id -> row id

    static Failure unreachableFailure() {
        return {QStringLiteral("Network connection issue. Please check your internet connection."),
                true};
    }

    // The row as itemRow() answers it, and the base on which written() lays its fields. Missing
    // times are written as null rather than left out.
    QJsonObject jsonOf(const ItemModel& item) const {
        QJsonObject json = item.toJson(std::nullopt);
        // The exact text is used instead of updatedAt, so that the version a caller reads here
        // matches when it comes back as the expected one.
        json.insert(QStringLiteral("updated_at"), json::orNull(item.updatedAtExact));
        json.insert(QStringLiteral("created_at"), item.createdAt
                                                      ? QJsonValue(json::toIsoUtc(*item.createdAt))
                                                      : QJsonValue(QJsonValue::Null));
        json.insert(QStringLiteral("deleted_at"), item.deletedAt
                                                      ? QJsonValue(json::toIsoUtc(*item.deletedAt))
                                                      : QJsonValue(QJsonValue::Null));
        if (item.collection)
            json.insert(QStringLiteral("collection"), item.collection->toLocalJson());
        return json;
    }

    // The row with `fields` written as the backend writes them.
    ItemModel written(const ItemModel& row, const QJsonObject& fields) {
        // Fields replace the row's values by key, and a key that is not named keeps what the row
        // had.
        QJsonObject json = jsonOf(row);
        for (auto field = fields.begin(); field != fields.end(); ++field)
            json.insert(field.key(), field.value());
        // The folder is carried over as an object below, not read back from JSON; only parent_id
        // can change it.
        json.remove(QStringLiteral("collection"));
        ItemModel next = ItemModel::fromJson(json);
        next.collection = row.collection;
        // Three cases: without parent_id the row stays in its folder, null takes it out, and a
        // value such as 7 puts it in a folder with id 7 and a placeholder name.
        if (fields.contains(QStringLiteral("parent_id"))) {
            const QJsonValue parent = fields.value(QStringLiteral("parent_id"));
            if (parent.isNull()) {
                next.collection.reset();
            } else {
                CollectionModel collection;
                collection.id = parent.toVariant().toLongLong();
                collection.name = QStringLiteral("Folder");
                next.collection = collection;
            }
        }
        // A link check counts as written only when its time is among the fields; otherwise the row
        // keeps both its status and its time.
        if (!fields.contains(QStringLiteral("link_checked_at"))) {
            next.linkStatus = row.linkStatus;
            next.linkCheckedAt = row.linkCheckedAt;
        }
        // Set after the fields, so an updated_at sent by the caller has no effect. The date is
        // parsed from the text to keep the two in step.
        next.updatedAtExact = versionText(++version);
        next.updatedAt = json::parseIsoDate(*next.updatedAtExact);
        return next;
    }

    QCoro::Task<Either<ItemModel>> insertRow(QJsonObject row) override {
        inserts.append(row);
        // The short wait suspends the call, so the caller goes on before the answer is there, as
        // with a real request.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        const QString clientId = row.value(QStringLiteral("client_id")).toString();
        // A repeated insert is refused as not retryable, with PostgreSQL's code for a unique
        // violation; the row stored the first time can then be found through itemByClientId().
        if (clientIds.contains(clientId))
            co_return std::unexpected(Failure{QStringLiteral("This record already exists."), false,
                                              QStringLiteral("23505")});
        ItemModel item = written(ItemModel{}, row);
        // Counted from the table's size: after fill(3) the first insert becomes 1003 and the next
        // 1004, which stays clear of the ids that fill() gives.
        item.id = QString::number(1000 + rows.size());
        // With the default clock this is far later than the times fill() gives, so inserted rows
        // come first in a full sync.
        item.createdAt = serverNow;
        clientIds.insert(clientId, *item.id);
        rows.append(item);
        co_return item;
    }

    QCoro::Task<Either<std::optional<ItemModel>>> itemByClientId(QString clientId) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        for (const auto& item : rows) {
            // An unknown client id looks up as an empty string, which matches no id made by row()
            // or insertRow(); the answer is then a success without a row, not a failure.
            if (item.id == clientIds.value(clientId)) {
                const std::optional<ItemModel> found = item;
                co_return found;
            }
        }
        co_return std::optional<ItemModel>{};
    }

    QCoro::Task<Either<std::optional<QJsonObject>>> itemRow(QString id) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        for (const auto& item : rows) {
            if (item.id == id) {
                const std::optional<QJsonObject> found = jsonOf(item);
                co_return found;
            }
        }
        // Empty but successful: the caller can tell a row that is gone from a backend that could
        // not be reached.
        co_return std::optional<QJsonObject>{};
    }

    QCoro::Task<Either<QList<ItemModel>>> patchItem(QString id, QJsonObject fields,
                                                    std::optional<QString> expected) override {
        patches.append({id, fields});
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        for (auto& item : rows) {
            // Without an expected version the patch applies to whatever is stored. With one, a row
            // at version 3 patched against version 2 is passed over.
            if (item.id != id || (expected && item.updatedAtExact != expected))
                continue;
            item = written(item, fields);
            const QList<ItemModel> stored{item};
            co_return stored;
        }
        // A version mismatch and a missing row look the same here: success with no rows, and
        // nothing written.
        co_return QList<ItemModel>{};
    }

    QCoro::Task<Either<QString>> storeWaitingImage(QString fileUrl) override {
        // Logged before the check, so failed attempts use up a number: one failure followed by a
        // success gives stored-2.
        storedImages.append(fileUrl);
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        co_return QStringLiteral("user/stored-%1.png").arg(storedImages.size());
    }
    QStringList storedImages;

    QCoro::Task<void> removeThumbnailFile(QString thumbnailUrl) override {
        removedFiles.append(thumbnailUrl);
        co_return;
    }
    QStringList removedFiles;

    // fill(3) gives ids 1 to 3 created at seconds 1001 to 1003, so a full sync hands them out as
    // 3, 2, 1.
    void fill(int count) {
        for (int i = 1; i <= count; ++i)
            rows.append(row(i, 1000 + i));
    }

    // Newest first by (created, id), as the backend pages the full sync.
    QCoro::Task<Either<ItemsPage>> getItems(std::optional<PageKey> after) override {
        const QString afterId = after ? after->id : QString();
        pageAfter.append(afterId);
        // With a value of 1 the first request passes and the second closes the gate and waits.
        // Later requests close it again, even if the test has opened it in between.
        if (holdAfterPages && pageAfter.size() > *holdAfterPages)
            pages.close();
        co_await pages.pass();
        // Compared after the gate, so a test can still decide to fail a request that is being
        // held.
        if (failPageAfter == afterId)
            co_return left(
                QStringLiteral("Network connection issue. Please check your internet connection."));
        // Taken after the gate, so the page shows rows changed while it was held. Sorting a copy
        // keeps `rows` in its own order.
        QList<ItemModel> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), [](const ItemModel& a, const ItemModel& b) {
            if (a.createdAt != b.createdAt)
                return a.createdAt > b.createdAt;
            // Compared as numbers: as text, "9" would sort above "10".
            return a.id->toLongLong() > b.id->toLongLong();
        });
        qsizetype start = 0;
        if (after) {
            // Only the key's id is looked up. If that row has left the table, the start falls past
            // the end and the page is empty, with no next key.
            while (start < sorted.size() && sorted.at(start).id != after->id)
                ++start;
            ++start;
        }
        // The last value counts from this page's start, the page included: 70 rows at 30 per page
        // give 70, 40 and 10, and only the first two pages get a next key.
        ItemsPage page{sorted.mid(start, pageSize), serverNow, std::nullopt, sorted.size() - start};
        // Like a backend that tells how many rows remain.
        if (start + page.items.size() < sorted.size())
            page.next =
                PageKey{page.items.last().createdAt->toString(Qt::ISODate), *page.items.last().id};
        co_return page;
    }

    QCoro::Task<Either<ItemModel>> getItem(QString id) override {
        for (const auto& item : rows) {
            if (item.id == id) {
                const ItemModel found = item;
                co_return found;
            }
        }
        // Unlike itemByClientId(), a row that is not there is a failure here.
        co_return left(QStringLiteral("Database error: scripted"));
    }

    QCoro::Task<Either<ItemEditResult>> editItem(QString id, bool isPinned,
                                                 ItemUpdate changes) override {
        // When the row has moved on from the expected version, nothing is written and the stored
        // row comes back flagged as a conflict. It is logged here because updateRow(), which logs
        // the other edits, is not reached.
        if (changes.expectedUpdatedAt) {
            for (const auto& item : rows) {
                if (item.id == id && item.updatedAtExact != changes.expectedUpdatedAt) {
                    updates.append({isPinned, changes});
                    const ItemModel current = item;
                    co_return ItemEditResult{current, true};
                }
            }
        }
        auto updated = co_await updateRow(std::move(id), isPinned, std::move(changes));
        if (!updated)
            co_return std::unexpected(updated.error());
        co_return ItemEditResult{*updated, false};
    }

    QCoro::Task<Either<ItemsPage>> fetchDeltaItems(QDateTime since,
                                                   std::optional<PageKey>) override {
        deltaSince.append(since);
        maxDeltasAtOnce = std::max(maxDeltasAtOnce, ++deltasInFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Lowered before the failure check, so a failed delta does not count as still running.
        --deltasInFlight;
        if (failDelta)
            co_return left(QStringLiteral("Request timed out. Please try again."));
        co_return ItemsPage{delta, serverNow, std::nullopt};
    }

    // An edit the backend accepts: the row as it then stores it.
    QCoro::Task<Either<ItemModel>> updateRow(QString id, bool isPinned, ItemUpdate changes) {
        // Logged before the gate, so a test can see that an edit has arrived while it is held.
        updates.append({isPinned, changes});
        co_await edits.pass();
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        for (auto& item : rows) {
            if (item.id != id)
                continue;
            item.isPinned = isPinned;
            // Version checks only ask whether two texts are equal, so this need not be a date;
            // updatedAt stays as it was.
            item.updatedAtExact = QStringLiteral("v%1").arg(++version);
            // An absent title or description normally means unchanged; with clearsEmptied it
            // empties the field.
            if (changes.title || changes.clearsEmptied)
                item.title = changes.title;
            if (changes.description || changes.clearsEmptied)
                item.description = changes.description;
            if (changes.url)
                item.url = changes.url;
            if (changes.color)
                item.color = changes.color();
            // A new thumbnail wins over the removal flag when both are set.
            if (changes.thumbnailUrl)
                item.thumbnailUrl = changes.thumbnailUrl;
            else if (changes.removedThumbnail)
                item.thumbnailUrl.reset();
            if (changes.tags)
                item.tags = changes.tags;
            if (changes.contentType)
                item.contentType = changes.contentType;
            if (changes.platform)
                item.platform = changes.platform;
            if (changes.linkCheck) {
                item.linkStatus = changes.linkCheck->status;
                item.linkCheckedAt = changes.linkCheck->checkedAt;
            }
            // co_return moves from an lvalue: hand back a copy, keep the row.
            const ItemModel updated = item;
            co_return updated;
        }
        co_return left(QStringLiteral(
            "Database error: JSON object requested, multiple (or no) rows returned"));
    }

    QCoro::Task<Either<void>> deleteItem(QString id, std::optional<QString> thumbnailUrl) override {
        deletes.append({id, thumbnailUrl});
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        // The row stays in `rows`, so a later full sync still returns it unless the test removes
        // it.
        co_return Either<void>{};
    }

    QCoro::Task<Either<QStringList>> bulkDeleteItems(QStringList ids) override {
        bulkDeletes.append(ids);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        // Every id asked for is reported as deleted, whether or not it is in `rows`.
        co_return ids;
    }

    QCoro::Task<Either<QList<ItemModel>>> bulkUpdateCollection(QStringList ids,
                                                               std::optional<qint64> parentId,
                                                               std::optional<QDateTime>) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (unreachable)
            co_return std::unexpected(unreachableFailure());
        if (failChanges)
            co_return left(QStringLiteral("Database error: scripted"));
        // Only rows found are moved and returned, so ids that are not in the table are missing
        // from the answer. The version is not raised.
        QList<ItemModel> moved;
        for (auto& item : rows) {
            if (!item.id || !ids.contains(*item.id))
                continue;
            if (parentId) {
                CollectionModel collection;
                collection.id = parentId;
                collection.name = QStringLiteral("Folder");
                item.collection = collection;
            } else {
                item.collection.reset();
            }
            moved.append(item);
        }
        co_return moved;
    }
};

// A page that always reads the same: its title, its site and, when set,
// its readable copy (absent: the fetch failed for the copy too).
class FakeExtraction : public ExtractionProvider {
public:
    std::optional<Article> article;

    QCoro::Task<ItemExtraction> extract(QString) override {
        ItemExtraction page;
        page.title = QStringLiteral("Extracted");
        page.platform = QStringLiteral("example.com");
        page.article = article;
        co_return page;
    }
    QCoro::Task<ItemModel> extractToItem(QString url) override {
        // Goes through extract(), so both calls describe the same page and a change to `article`
        // reaches both.
        const ItemExtraction page = co_await extract(url);
        co_return itemFromExtraction(url, page);
    }
};

} // namespace brinka::testing
