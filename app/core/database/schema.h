#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace brinka {

class SqliteConnection;

// One step up of the mirror file's tables, a feature's: it brings an older
// file to `version`. Steps of every feature share one numbering (the file's
// user_version); the steps of one version run in one transaction.
struct SchemaStep {
    int version = 0;
    std::function<void(SqliteConnection&)> apply;
    // The table it rebuilds empty, if any (the rows are a cache of the
    // backend, so a changed table is rebuilt rather than converted).
    QString rebuilds;
};

// A feature's tables in the mirror file: how a new file gets them as this
// build has them, and the steps that bring an older file there. Each feature
// registers its own; core keeps only the mechanism.
struct SchemaPart {
    QString name;
    std::function<void(SqliteConnection&)> create;
    // The tables `create` makes, told as created (empty) in a new file.
    QStringList tables;
    QList<SchemaStep> upgrades;
};

// The version a file of these parts has: their newest step (1 without any).
[[nodiscard]] int schemaVersion(const QList<SchemaPart>& parts);

// Creates the parts' tables in a new file or upgrades an older one, one
// transaction per version. Throws DatabaseError for a file written by a
// newer version. Returns the tables that were created or rebuilt empty:
// whatever was known about their rows (a sync cursor) no longer holds.
QStringList prepareSchema(SqliteConnection& connection, const QList<SchemaPart>& parts);

// Whether `table` has `column` (the upgrade steps add columns once).
[[nodiscard]] bool hasColumn(SqliteConnection& connection, const QString& table,
                             const QString& column);

} // namespace brinka
