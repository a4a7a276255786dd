/*
 * Brings a database file to the version its parts call for, by comparing the file's user_version
 * with the newest upgrade step. A new file gets the parts' current tables at once, without running
 * any step. An older file runs just the steps past its version, lowest version first, and a file
 * already current is left as it is.
 */
#include "core/database/schema.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"

#include <QMap>
#include <algorithm>

namespace brinka {

int schemaVersion(const QList<SchemaPart>& parts) {
    // Starts at 1 because 0 marks a file that has no schema yet. Steps 2, 3 and 5 across the parts
    // give 5.
    int version = 1;
    for (const auto& part : parts) {
        for (const auto& step : part.upgrades)
            version = std::max(version, step.version);
    }
    return version;
}

bool hasColumn(SqliteConnection& connection, const QString& table, const QString& column) {
    // The count gives one row even for an unknown table, which then reads as 0, so false.
    auto& statement = connection.prepare(
        QStringLiteral("SELECT count(*) FROM pragma_table_xinfo(?) WHERE name = ?"));
    statement.bindText(1, table);
    statement.bindText(2, column);
    const bool found = statement.step() && statement.intAt(0) > 0;
    statement.reset();
    return found;
}

QStringList prepareSchema(SqliteConnection& connection, const QList<SchemaPart>& parts) {
    const int current = schemaVersion(parts);
    const int version = connection.userVersion();
    if (version > current)
        throw DatabaseError(
            QStringLiteral("The database file was written by a newer version of Brinka "
                           "(schema version %1; this version reads up to %2). Update Brinka "
                           "to open it.")
                .arg(version)
                .arg(current));
    if (version == current)
        return {};
    if (version == 0) {
        QStringList created;
        connection.transaction([&] {
            for (const auto& part : parts) {
                part.create(connection);
                created += part.tables;
            }
            connection.setUserVersion(current);
        });
        return created;
    }
    // The steps past the file's version, by version, in the order the parts
    // were given within one.
    QMap<int, QList<const SchemaStep*>> pending;
    // From version 2, with steps 3 and 4 in the first part and 3 in the second, both steps 3 run
    // before step 4.
    for (const auto& part : parts) {
        for (const auto& step : part.upgrades) {
            if (step.version > version)
                pending[step.version].append(&step);
        }
    }
    QStringList rebuilt;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        connection.transaction([&] {
            for (const SchemaStep* step : it.value())
                step->apply(connection);
            // Set in the same transaction as the steps: if one throws, the file keeps the last
            // version completed and the next opening resumes there.
            connection.setUserVersion(it.key());
        });
        for (const SchemaStep* step : it.value()) {
            if (!step->rebuilds.isEmpty() && !rebuilt.contains(step->rebuilds))
                rebuilt.append(step->rebuilds);
        }
    }
    return rebuilt;
}

} // namespace brinka
