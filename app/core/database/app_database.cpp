#include "core/database/app_database.h"

#include "core/database/database_worker.h"
#include "core/database/schema.h"
#include "core/database/sqlite_connection.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QStringBuilder>
#include <set>

namespace brinka {

namespace {

using Columns = QList<std::pair<QLatin1StringView, SqliteValue>>;

// Date-times are stored as whole seconds since the epoch; the fraction is dropped.
SqliteValue toSql(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid())
        return {};
    return qint64(value->toMSecsSinceEpoch() / 1000);
}
SqliteValue toSql(const std::optional<QString>& value) {
    return value ? SqliteValue(*value) : SqliteValue();
}
SqliteValue toSql(const std::optional<qint64>& value) {
    return value ? SqliteValue(*value) : SqliteValue();
}
SqliteValue toSql(const QString& value) {
    return value;
}
SqliteValue toSql(qint64 value) {
    return value;
}
SqliteValue toSql(double value) {
    return value;
}
SqliteValue toSql(bool value) {
    return qint64(value ? 1 : 0);
}

template <typename T> void add(Columns& columns, const char* name, const ColumnValue<T>& column) {
    if (column.isPresent())
        columns.append({QLatin1StringView(name), toSql(column.value())});
}

Columns presentColumns(const ItemsTableCompanion& row) {
    Columns columns;
    add(columns, "id", row.id);
    add(columns, "created_at", row.createdAt);
    add(columns, "updated_at", row.updatedAt);
    add(columns, "deleted_at", row.deletedAt);
    add(columns, "url", row.url);
    add(columns, "title", row.title);
    add(columns, "description", row.description);
    add(columns, "thumbnail_url", row.thumbnailUrl);
    add(columns, "content_type", row.contentType);
    add(columns, "tags_json", row.tagsJson);
    add(columns, "collection_json", row.collectionJson);
    add(columns, "collection_id", row.collectionId);
    add(columns, "platform", row.platform);
    add(columns, "related_links_json", row.relatedLinksJson);
    add(columns, "color", row.color);
    add(columns, "is_pinned", row.isPinned);
    add(columns, "updated_at_exact", row.updatedAtExact);
    return columns;
}

Columns presentColumns(const CollectionsTableCompanion& row) {
    Columns columns;
    add(columns, "id", row.id);
    add(columns, "created_at", row.createdAt);
    add(columns, "name", row.name);
    add(columns, "parent_json", row.parentJson);
    add(columns, "path_json", row.pathJson);
    add(columns, "bread_crumb_json", row.breadCrumbJson);
    add(columns, "icon", row.icon);
    add(columns, "children_json", row.childrenJson);
    add(columns, "is_public", row.isPublic);
    add(columns, "position", row.position);
    add(columns, "share_token", row.shareToken);
    add(columns, "parent_id", row.parentId);
    add(columns, "pinned", row.pinned);
    return columns;
}

// Insert the present columns; on a clash of ids, overwrite those columns.
// The statement text depends only on which columns are present, so the
// prepared statement is shared by every row of that shape.
void upsert(SqliteConnection& connection, QLatin1StringView table, const Columns& columns) {
    QString sql;
    if (columns.isEmpty()) {
        sql = u"INSERT INTO " % table % u" DEFAULT VALUES";
    } else {
        QStringList names;
        QStringList updates;
        for (const auto& [name, value] : columns) {
            names.append(name);
            if (name != QLatin1StringView("id"))
                updates.append(name % u" = excluded." % name);
        }
        const QString placeholders = QStringLiteral("?, ").repeated(columns.size()).chopped(2);
        sql = u"INSERT INTO " % table % u" (" % names.join(u", ") % u") VALUES (" % placeholders %
              u") ON CONFLICT (id) DO " %
              (updates.isEmpty() ? QStringLiteral("NOTHING")
                                 : QString(u"UPDATE SET " % updates.join(u", ")));
    }
    auto& statement = connection.prepare(sql);
    for (int i = 0; i < columns.size(); ++i)
        statement.bind(i + 1, columns[i].second);
    statement.run();
}

std::optional<QDateTime> dateAt(const SqliteStatement& statement, int column) {
    if (statement.isNull(column))
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(statement.intAt(column)); // local time
}

constexpr auto kItemColumns =
    "id, created_at, updated_at, deleted_at, url, title, description, thumbnail_url, "
    "content_type, tags_json, collection_json, collection_id, platform, related_links_json, "
    "color, is_pinned, updated_at_exact";

ItemRow readItemRow(const SqliteStatement& statement) {
    ItemRow row;
    row.id = statement.textAt(0);
    row.createdAt = dateAt(statement, 1);
    row.updatedAt = dateAt(statement, 2);
    row.deletedAt = dateAt(statement, 3);
    row.url = statement.optTextAt(4);
    row.title = statement.optTextAt(5);
    row.description = statement.optTextAt(6);
    row.thumbnailUrl = statement.optTextAt(7);
    row.contentType = statement.optTextAt(8);
    row.tagsJson = statement.optTextAt(9);
    row.collectionJson = statement.optTextAt(10);
    row.collectionId = statement.optIntAt(11);
    row.platform = statement.optTextAt(12);
    row.relatedLinksJson = statement.optTextAt(13);
    row.color = statement.optTextAt(14);
    row.isPinned = statement.intAt(15) != 0;
    row.updatedAtExact = statement.optTextAt(16);
    return row;
}

constexpr auto kCollectionColumns =
    "id, created_at, name, parent_json, path_json, bread_crumb_json, icon, children_json, "
    "is_public, position, share_token, parent_id, pinned";

CollectionRow readCollectionRow(const SqliteStatement& statement) {
    CollectionRow row;
    row.id = statement.intAt(0);
    row.createdAt = dateAt(statement, 1);
    row.name = statement.optTextAt(2);
    row.parentJson = statement.optTextAt(3);
    row.pathJson = statement.optTextAt(4);
    row.breadCrumbJson = statement.optTextAt(5);
    row.icon = statement.optTextAt(6);
    row.childrenJson = statement.optTextAt(7);
    row.isPublic = statement.intAt(8) != 0;
    row.position = statement.realAt(9);
    row.shareToken = statement.optTextAt(10);
    row.parentId = statement.optIntAt(11);
    row.pinned = statement.intAt(12) != 0;
    return row;
}

QList<CollectionRow> readCollections(SqliteStatement& statement) {
    QList<CollectionRow> rows;
    while (statement.step())
        rows.append(readCollectionRow(statement));
    return rows;
}

QList<ItemRow> queryItems(SqliteConnection& connection,
                          const std::optional<ItemsFilterModel>& filter) {
    QString sql = QLatin1String("SELECT ") % QLatin1String(kItemColumns) %
                  QLatin1String(" FROM items_table WHERE deleted_at IS NULL");
    std::optional<qint64> collectionId;
    std::optional<QString> pattern;
    if (filter) {
        switch (filter->itemCategory) {
        case ItemCategory::All:
            break;
        case ItemCategory::Pinned:
            sql += QLatin1String(" AND is_pinned = 1");
            break;
        case ItemCategory::Unsorted:
            sql += QLatin1String(" AND collection_id IS NULL");
            break;
        case ItemCategory::None:
            if (filter->parentId) {
                sql += QLatin1String(" AND collection_id = :collection");
                collectionId = filter->parentId;
            }
            break;
        }
        if (filter->searchQ && !filter->searchQ->isEmpty()) {
            // The user's "%" and "_" stay wildcards, as in any LIKE search.
            sql += QLatin1String(" AND (title LIKE :pattern OR description LIKE :pattern)");
            pattern = u'%' + *filter->searchQ + u'%';
        }
    }
    sql += QLatin1String(" ORDER BY is_pinned DESC, created_at DESC");

    auto& statement = connection.prepare(sql);
    int index = 1; // named parameters are numbered in order of first appearance
    if (collectionId)
        statement.bindInt(index++, *collectionId);
    if (pattern)
        statement.bindText(index++, *pattern);
    QList<ItemRow> rows;
    while (statement.step())
        rows.append(readItemRow(statement));
    return rows;
}

QCoro::Task<> nothingToDo() {
    co_return;
}

} // namespace

AppDatabase::AppDatabase() : AppDatabase(defaultFilePath()) {}

AppDatabase::AppDatabase(QString filePath)
    : m_filePath(std::move(filePath)), m_worker(std::make_unique<DatabaseWorker>()) {}

AppDatabase::~AppDatabase() {
    m_worker.reset(); // runs what is still queued, then stops the thread
}

QString AppDatabase::defaultFilePath() {
    const QString override = qEnvironmentVariable("BRINKA_DATA_DIR");
    const QString folder = override.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : override;
    return QDir(folder).filePath(QStringLiteral("brinka.sqlite"));
}

SqliteConnection& AppDatabase::connection() {
    if (!m_connection) {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        auto connection = std::make_unique<SqliteConnection>(m_filePath);
        m_rebuiltTables = prepareSchema(*connection);
        m_connection = std::move(connection);
    }
    return *m_connection;
}

QCoro::Task<QStringList> AppDatabase::open() {
    return submit<QStringList>(
        [this](SqliteConnection&) { return std::exchange(m_rebuiltTables, {}); });
}

template <typename Result>
QCoro::Task<Result> AppDatabase::submit(std::function<Result(SqliteConnection&)> work) {
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    m_worker->post([this, promise, work = std::move(work)] {
        try {
            if constexpr (std::is_void_v<Result>)
                work(connection());
            else
                promise->addResult(work(connection()));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<QList<ItemRow>> AppDatabase::getItems(std::optional<ItemsFilterModel> filter) {
    return submit<QList<ItemRow>>(
        [filter = std::move(filter)](SqliteConnection& c) { return queryItems(c, filter); });
}

QCoro::Task<> AppDatabase::upsertItems(QList<ItemsTableCompanion> rows) {
    if (rows.isEmpty())
        return nothingToDo();
    return submit<void>([rows = std::move(rows)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& row : rows)
                upsert(c, QLatin1StringView("items_table"), presentColumns(row));
        });
    });
}

QCoro::Task<> AppDatabase::hardDeleteItems(QStringList ids) {
    if (ids.isEmpty())
        return nothingToDo();
    return submit<void>([ids = std::move(ids)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& id : ids) {
                auto& statement = c.prepare(QStringLiteral("DELETE FROM items_table WHERE id = ?"));
                statement.bindText(1, id);
                statement.run();
            }
        });
    });
}

QCoro::Task<QList<CollectionRow>> AppDatabase::getCollections(std::optional<qint64> parentId) {
    return submit<QList<CollectionRow>>([parentId](SqliteConnection& c) {
        const QString select = QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                               QLatin1String(" FROM collections_table WHERE ");
        const QString order = QStringLiteral(" ORDER BY pinned DESC, position ASC");
        if (!parentId)
            return readCollections(c.prepare(select % u"parent_id IS NULL" % order));
        auto& statement = c.prepare(select % u"parent_id = ?" % order);
        statement.bindInt(1, *parentId);
        return readCollections(statement);
    });
}

QCoro::Task<QList<CollectionRow>> AppDatabase::getPinnedCollections() {
    return submit<QList<CollectionRow>>([](SqliteConnection& c) {
        return readCollections(
            c.prepare(QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                      u" FROM collections_table WHERE pinned = 1"
                      u" ORDER BY position ASC"));
    });
}

QCoro::Task<> AppDatabase::upsertCollections(QList<CollectionsTableCompanion> rows) {
    if (rows.isEmpty())
        return nothingToDo();
    return submit<void>([rows = std::move(rows)](SqliteConnection& c) {
        c.transaction([&] {
            for (const auto& row : rows)
                upsert(c, QLatin1StringView("collections_table"), presentColumns(row));
        });
    });
}

QCoro::Task<> AppDatabase::deleteCollectionLocal(qint64 id) {
    return submit<void>([id](SqliteConnection& c) {
        auto& statement = c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
        statement.bindInt(1, id);
        statement.run();
    });
}

QCoro::Task<std::optional<CollectionRow>> AppDatabase::getCollectionById(qint64 id) {
    return submit<std::optional<CollectionRow>>([id](SqliteConnection& c) {
        auto& statement = c.prepare(QLatin1String("SELECT ") % QLatin1String(kCollectionColumns) %
                                    u" FROM collections_table WHERE id = ?");
        statement.bindInt(1, id);
        std::optional<CollectionRow> row;
        if (statement.step())
            row = readCollectionRow(statement);
        statement.reset();
        return row;
    });
}

QCoro::Task<> AppDatabase::deleteCollectionsNotIn(QList<qint64> keepIds) {
    return submit<void>([keepIds = std::move(keepIds)](SqliteConnection& c) {
        const std::set<qint64> keep(keepIds.cbegin(), keepIds.cend());
        c.transaction([&] {
            auto& select = c.prepare(QStringLiteral("SELECT id FROM collections_table"));
            QList<qint64> stale;
            while (select.step()) {
                if (!keep.contains(select.intAt(0)))
                    stale.append(select.intAt(0));
            }
            for (qint64 id : stale) {
                auto& remove =
                    c.prepare(QStringLiteral("DELETE FROM collections_table WHERE id = ?"));
                remove.bindInt(1, id);
                remove.run();
            }
        });
    });
}

QCoro::Task<> AppDatabase::clearAll() {
    return submit<void>([](SqliteConnection& c) {
        c.transaction([&] {
            c.prepare(QStringLiteral("DELETE FROM items_table")).run();
            c.prepare(QStringLiteral("DELETE FROM collections_table")).run();
        });
    });
}

} // namespace brinka
