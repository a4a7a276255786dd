#include "modules/transfer/logic/bookmark_transfer.h"

#include "modules/items/data/mirrored_item_content_repository.h"

#include "core/helpers/json_read.h"
#include "core/helpers/url_normalization.h"
#include "modules/auth/data/profile_store.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/item_repository.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <stdexcept>

namespace brinka {

namespace {

// A failure of one step, carried out of the nested steps.
struct StepFailed {
    Failure failure;
};

template <typename T> T valueOr(Either<T> result) {
    if (!result)
        throw StepFailed{result.error()};
    return std::move(*result);
}

QString requireUserId() {
    const auto id = currentUserId();
    if (!id || id->isEmpty())
        throw StepFailed{Failure{QStringLiteral("Sign in first.")}};
    return *id;
}

QJsonValue textOrNull(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue listOrNull(const QStringList& list) {
    return list.isEmpty() ? QJsonValue(QJsonValue::Null)
                          : QJsonValue(QJsonArray::fromStringList(list));
}

// Only addresses of the web: a storage path in another account's export
// names nobody's file here.
std::optional<QString> webAddress(const std::optional<QString>& url) {
    if (url &&
        (url->startsWith(QLatin1String("https://")) || url->startsWith(QLatin1String("http://"))))
        return url;
    return std::nullopt;
}

QJsonObject rowFor(const BookmarkLink& link, std::optional<qint64> parentId, const QDateTime& now) {
    const QString platform = link.platform.value_or(link_metadata::inferPlatform(link.url));
    // Every row names every column: a bulk insert fills a missing one with null.
    return QJsonObject{
        {QStringLiteral("url"), link.url},
        // The backend's own form of the address, computed here.
        {QStringLiteral("url_normalized"), normalizedUrl(link.url)},
        {QStringLiteral("title"),
         link.title.isEmpty() ? link_metadata::inferPlatform(link.url) : link.title},
        {QStringLiteral("description"), textOrNull(link.description)},
        {QStringLiteral("tags"), listOrNull(link.tags)},
        {QStringLiteral("parent_id"), parentId ? QJsonValue(*parentId) : QJsonValue()},
        {QStringLiteral("platform"), textOrNull(platform)},
        {QStringLiteral("content_type"), textOrNull(link.contentType)},
        {QStringLiteral("color"), textOrNull(link.color)},
        {QStringLiteral("thumbnail_url"), textOrNull(webAddress(link.thumbnailUrl))},
        {QStringLiteral("relatedLinks"), listOrNull(link.relatedLinks)},
        {QStringLiteral("is_pinned"), link.pinned},
        // The date the link was saved; never updated_at, which other
        // devices' deltas follow.
        {QStringLiteral("created_at"), json::toIsoUtc(link.addedAt.value_or(now))},
    };
}

BookmarkLink linkOf(const ItemModel& item) {
    BookmarkLink link;
    link.url = item.url.value_or(QString());
    link.title = item.title.value_or(QString());
    link.description = item.description;
    link.tags = item.tags.value_or(QStringList());
    link.addedAt = item.createdAt;
    link.modifiedAt = item.updatedAt;
    link.platform = item.platform;
    link.contentType = item.contentType;
    link.color = item.color;
    link.thumbnailUrl = item.thumbnailUrl;
    link.relatedLinks = item.relatedLinks.value_or(QStringList());
    link.pinned = item.isPinned;
    return link;
}

} // namespace

ImportAdjustments ImportAdjustments::of(const BookmarkFile& file) {
    return ImportAdjustments{file.skipped, file.tooLarge, file.shortened, file.cleaned,
                             file.flattened};
}

BookmarkTransfer::BookmarkTransfer(std::shared_ptr<ItemRepository> items,
                                   std::shared_ptr<CollectionRepository> collections,
                                   std::shared_ptr<MirroredItemContentRepository> contents)
    : m_items(std::move(items)), m_collections(std::move(collections)),
      m_contents(std::move(contents)) {}

BookmarkTransfer::~BookmarkTransfer() = default;

QCoro::Task<QSet<QString>> BookmarkTransfer::existingAddresses() {
    requireUserId();
    const auto items = m_items;
    co_return valueOr(co_await items->savedAddresses());
}

// Level by level from the top, one request per level: a folder whose name
// already exists under the same parent (on the backend, or earlier in the
// file) is reused, the others are made together.
QCoro::Task<qsizetype>
BookmarkTransfer::makeFolders(const BookmarkFolder& root,
                              QList<std::pair<const BookmarkFolder*, std::optional<qint64>>>& into,
                              QList<CollectionModel>& known) {
    struct Pending {
        const BookmarkFolder* folder;
        std::optional<CollectionModel> parent;
    };
    const auto nameOf = [](const BookmarkFolder& folder) {
        return folder.name.isEmpty() ? QStringLiteral("Unnamed Collection") : folder.name;
    };
    const auto keyOf = [](std::optional<qint64> parentId, const QString& name) {
        return std::pair{parentId.value_or(-1), name};
    };
    into.append({&root, std::nullopt});
    QList<Pending> level;
    for (const auto& child : root.folders)
        level.append({&child, std::nullopt});
    qsizetype made = 0;
    while (!level.isEmpty()) {
        QMap<std::pair<qint64, QString>, CollectionModel> placed;
        for (const auto& existing : std::as_const(known)) {
            const std::optional<qint64> parentId =
                existing.parent ? existing.parent->id : std::nullopt;
            const auto key = keyOf(parentId, existing.name.value_or(QString()));
            if (!placed.contains(key))
                placed.insert(key, existing);
        }
        QList<CollectionModel> fresh;
        QList<std::pair<qint64, QString>> freshKeys;
        for (const auto& pending : std::as_const(level)) {
            const QString name = nameOf(*pending.folder);
            const auto key = keyOf(pending.parent ? pending.parent->id : std::nullopt, name);
            if (placed.contains(key) || freshKeys.contains(key))
                continue;
            CollectionModel collection =
                CollectionCubit::newCollectionTemplate(name, pending.parent);
            if (pending.folder->icon)
                collection.icon = pending.folder->icon;
            collection.pinned = pending.folder->pinned;
            fresh.append(collection);
            freshKeys.append(key);
        }
        // In requests of kBatchSize, so a level of many folders stays
        // within what one request may carry.
        QList<CollectionModel> stored;
        for (qsizetype from = 0; from < fresh.size(); from += kBatchSize)
            stored.append(
                valueOr(co_await m_collections->addImported(fresh.mid(from, kBatchSize))));
        for (qsizetype i = 0; i < stored.size(); ++i) {
            placed.insert(freshKeys.at(i), stored.at(i));
            known.append(stored.at(i));
        }
        made += stored.size();

        QList<Pending> next;
        for (const auto& pending : std::as_const(level)) {
            const auto key =
                keyOf(pending.parent ? pending.parent->id : std::nullopt, nameOf(*pending.folder));
            const CollectionModel collection = placed.value(key);
            into.append({pending.folder, collection.id});
            for (const auto& child : pending.folder->folders)
                next.append({&child, collection});
        }
        level = std::move(next);
    }
    co_return made;
}

QCoro::Task<Either<ImportPreview>> BookmarkTransfer::preview(BookmarkFile file) {
    try {
        const auto existing = co_await existingAddresses();
        ImportPreview preview;
        preview.folders = file.root.folderCount();
        preview.adjusted = ImportAdjustments::of(file);
        preview.skipped = file.skipped + file.tooLarge;
        QSet<QString> seen;
        QList<const BookmarkFolder*> pending{&file.root};
        while (!pending.isEmpty()) {
            const BookmarkFolder* folder = pending.takeLast();
            for (const auto& child : folder->folders)
                pending.append(&child);
            for (const auto& link : folder->links) {
                const QString address = normalizedUrl(link.url);
                ++preview.links;
                if (existing.contains(address) || seen.contains(address))
                    ++preview.alreadyThere;
                seen.insert(address);
            }
        }
        co_return preview;
    } catch (const StepFailed& failed) {
        co_return std::unexpected(failed.failure);
    }
}

QCoro::Task<Either<ImportSummary>>
BookmarkTransfer::importFile(BookmarkFile file, Progress progress,
                             std::shared_ptr<std::atomic_bool> cancel) {
    const auto items = m_items;
    const auto collections = m_collections;
    const auto contents = m_contents;
    try {
        requireUserId();
        ImportSummary summary;
        summary.adjusted = ImportAdjustments::of(file);
        summary.skipped = file.skipped + file.tooLarge;
        auto existing = co_await existingAddresses();
        QList<CollectionModel> known = valueOr(co_await collections->backendCollections());
        // The rows go into the search index once the import is done (a
        // search before then adds them itself), not one by one per batch.
        co_await items->deferSearchIndex();
        QList<std::pair<const BookmarkFolder*, std::optional<qint64>>> folders;
        summary.foldersMade = co_await makeFolders(file.root, folders, known);

        const qsizetype total = file.root.linkCount();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        qsizetype done = 0;
        QJsonArray batch;
        qsizetype batchBytes = 0;
        // The batch's readable copies, by the link's normalised address (an
        // address is inserted once per import).
        QHash<QString, ItemContent> copies;
        const auto send = [&]() -> QCoro::Task<void> {
            if (batch.isEmpty())
                co_return;
            auto inserting = items->addImported(batch);
            const QList<ItemModel> stored = valueOr(co_await std::move(inserting));
            summary.added += stored.size();
            batch = QJsonArray();
            batchBytes = 0;
            if (contents && !copies.isEmpty()) {
                QList<ItemContent> restored;
                for (const auto& item : stored) {
                    const auto copy = copies.constFind(normalizedUrl(item.url.value_or(QString())));
                    if (!item.id || copy == copies.cend())
                        continue;
                    restored.append(*copy);
                    restored.last().itemId = *item.id;
                }
                copies.clear();
                auto restoring = contents->restore(std::move(restored));
                valueOr(co_await std::move(restoring));
            }
        };
        for (const auto& [folder, parentId] : std::as_const(folders)) {
            for (const auto& link : folder->links) {
                if (cancel && *cancel) {
                    summary.cancelled = true;
                    break;
                }
                ++done;
                const QString address = normalizedUrl(link.url);
                if (existing.contains(address)) {
                    ++summary.alreadyThere;
                } else {
                    existing.insert(address);
                    const QJsonObject row = rowFor(link, parentId, now);
                    const qsizetype rowBytes =
                        QJsonDocument(row).toJson(QJsonDocument::Compact).size() + 1;
                    if (!batch.isEmpty() && batchBytes + rowBytes > kBatchBytes) {
                        co_await send();
                        if (progress)
                            progress(done - 1, total);
                    }
                    batch.append(row);
                    batchBytes += rowBytes;
                    if (link.copy)
                        copies.insert(address, *link.copy);
                }
                if (batch.size() >= kBatchSize) {
                    co_await send();
                    if (progress)
                        progress(done, total);
                }
            }
        }
        co_await send();
        if (progress)
            progress(done, total);
        items->catchUpSearchIndex();
        co_return summary;
    } catch (const StepFailed& failed) {
        items->catchUpSearchIndex();
        co_return std::unexpected(failed.failure);
    }
}

QCoro::Task<BookmarkFolder> BookmarkTransfer::exportTree(std::optional<qint64> collectionId) {
    const auto items = m_items;
    const auto collectionsSource = m_collections;
    // Every collection, level by level from the roots.
    QHash<qint64, CollectionModel> collections;
    QHash<qint64, QList<qint64>> children; // parent id (0: none) -> child ids in order
    QList<std::optional<qint64>> levels{std::nullopt};
    while (!levels.isEmpty()) {
        const auto parent = levels.takeFirst();
        auto reading =
            parent ? collectionsSource->localChildren(*parent) : collectionsSource->localRoots();
        const auto rows = co_await std::move(reading);
        for (const auto& row : rows.value_or(QList<CollectionModel>())) {
            if (!row.id)
                continue;
            collections.insert(*row.id, row);
            children[parent.value_or(0)].append(*row.id);
            levels.append(*row.id);
        }
    }
    QHash<qint64, QList<BookmarkLink>> links; // collection id (0: none) -> links
    const auto saved = co_await items->items(std::nullopt);
    QHash<QString, ItemContent> copies;
    if (const auto contents = m_contents) {
        QStringList ids;
        for (const auto& item : saved) {
            if (item.id)
                ids.append(*item.id);
        }
        for (auto& copy : co_await contents->copiesOf(std::move(ids)))
            copies.insert(copy.itemId, std::move(copy));
    }
    for (const auto& item : saved) {
        const qint64 id =
            item.collection && item.collection->id && collections.contains(*item.collection->id)
                ? *item.collection->id
                : 0;
        BookmarkLink link = linkOf(item);
        if (const auto copy = copies.constFind(item.id.value_or(QString())); copy != copies.cend()) {
            link.copy = *copy;
            link.copy->itemId.clear();
            link.copy->updatedAt.clear();
            link.copy->pending = false;
        }
        links[id].append(std::move(link));
    }
    const std::function<BookmarkFolder(qint64)> folderOf = [&](qint64 id) {
        BookmarkFolder folder;
        if (const auto it = collections.constFind(id); it != collections.cend()) {
            folder.name = it->name.value_or(QString());
            folder.icon = it->icon;
            folder.pinned = it->pinned;
        }
        folder.links = links.value(id);
        for (const qint64 child : children.value(id))
            folder.folders.append(folderOf(child));
        return folder;
    };
    if (!collectionId)
        co_return folderOf(0);
    BookmarkFolder root;
    if (collections.contains(*collectionId))
        root.folders.append(folderOf(*collectionId));
    co_return root;
}

} // namespace brinka
