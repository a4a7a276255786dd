#include "core/database/column_value.h"

#include <QStringBuilder>

namespace brinka {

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

// The statement text depends only on which columns are present, so the
// prepared statement is shared by every row of that shape.
void upsertRow(SqliteConnection& connection, QLatin1StringView table, const SqlColumns& columns) {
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

void readColumn(const SqliteStatement& statement, int index, QString& out) {
    out = statement.textAt(index);
}
void readColumn(const SqliteStatement& statement, int index, std::optional<QString>& out) {
    out = statement.optTextAt(index);
}
void readColumn(const SqliteStatement& statement, int index, std::optional<QDateTime>& out) {
    out = dateAt(statement, index);
}
void readColumn(const SqliteStatement& statement, int index, std::optional<qint64>& out) {
    out = statement.optIntAt(index);
}
void readColumn(const SqliteStatement& statement, int index, qint64& out) {
    out = statement.intAt(index);
}
void readColumn(const SqliteStatement& statement, int index, double& out) {
    out = statement.realAt(index);
}
void readColumn(const SqliteStatement& statement, int index, bool& out) {
    out = statement.intAt(index) != 0;
}

} // namespace brinka
