#pragma once

#include "core/database/tables.h"
#include "modules/items/data/items_filter_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class DatabaseWorker;
class SqliteConnection;

// The device-local SQLite mirror of the user's items and collections.
//
// Every operation runs on one background thread in the order it was called
// (the job is queued when the function is called, not when it is awaited).
// A failure (a SQLite error, a constraint, a file from a newer version)
// surfaces as a DatabaseError thrown by the awaited operation. Each batch
// write is one transaction.
class AppDatabase {
public:
    // The file "brinka.sqlite" in BRINKA_DATA_DIR when that is set, otherwise
    // in the application's data folder.
    AppDatabase();
    explicit AppDatabase(QString filePath);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    [[nodiscard]] static QString defaultFilePath();
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // Opens the file (if no operation has yet) and tells which tables the
    // opening created or rebuilt empty; each is told once.
    QCoro::Task<QStringList> open();

    // Items that are not deleted, pinned first, newest first.
    QCoro::Task<QList<ItemRow>> getItems(std::optional<ItemsFilterModel> filter = std::nullopt);
    // Insert, or replace the columns given, per row.
    QCoro::Task<> upsertItems(QList<ItemsTableCompanion> rows);
    QCoro::Task<> hardDeleteItems(QStringList ids);

    // The children of parentId, or the roots when absent; pinned first, then
    // by position.
    QCoro::Task<QList<CollectionRow>> getCollections(std::optional<qint64> parentId);
    QCoro::Task<QList<CollectionRow>> getPinnedCollections();
    QCoro::Task<> upsertCollections(QList<CollectionsTableCompanion> rows);
    // Deletes one row only: its children and items stay.
    QCoro::Task<> deleteCollectionLocal(qint64 id);
    QCoro::Task<std::optional<CollectionRow>> getCollectionById(qint64 id);
    // Deletes every collection whose id is not in keepIds.
    QCoro::Task<> deleteCollectionsNotIn(QList<qint64> keepIds);

    // Empties both tables (the mirror belongs to one account).
    QCoro::Task<> clearAll();

private:
    // The open connection, opened and brought to the current schema on first
    // use. Only called on the worker thread.
    SqliteConnection& connection();

    template <typename Result>
    QCoro::Task<Result> submit(std::function<Result(SqliteConnection&)> work);

    QString m_filePath;
    QStringList m_rebuiltTables;                    // worker thread only
    std::unique_ptr<SqliteConnection> m_connection; // owned by the worker thread
    std::unique_ptr<DatabaseWorker> m_worker;       // destroyed first: drains the queue
};

} // namespace brinka
