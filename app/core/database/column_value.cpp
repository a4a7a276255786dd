/*
 * Turns C++ values into SQLite values and back, and writes rows as upserts. A row arrives as its
 * present columns only, and the statement text is built from those names, so a column left out
 * keeps its stored value when the id already exists. Rows next to each other with the same columns
 * share one statement, with their values bound in the order the placeholders were written.
 */
#include "core/database/column_value.h"

#include <algorithm>

#include <QStringBuilder>

namespace brinka {

SqliteValue toSql(const std::optional<QDateTime>& value) {
    // An invalid date is stored as NULL, just like a missing one.
    if (!value || !value->isValid())
        return {};
    // Integer division drops the fraction towards zero: 1999 ms becomes 1.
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

namespace {

// "INSERT INTO t (a, b) VALUES (?, ?), (?, ?) ON CONFLICT (id) DO UPDATE SET
// b = excluded.b" for `rowCount` rows of these columns.
QString upsertSql(QLatin1StringView table, const SqlColumns& columns, qsizetype rowCount) {
    // Without columns there is no list to write, so this form inserts a single row of defaults and
    // ignores rowCount.
    if (columns.isEmpty())
        return u"INSERT INTO " % table % u" DEFAULT VALUES";
    QStringList names;
    QStringList updates;
    for (const auto& [name, value] : columns) {
        names.append(name);
        // The id is what the conflict is matched on, so it is not updated; a row with only an id
        // ends in DO NOTHING.
        if (name != QLatin1StringView("id"))
            updates.append(name % u" = excluded." % name);
    }
    // Two columns repeat to "?, ?, ", and chopping the last two characters leaves (?, ?).
    const QString one = u'(' % QStringLiteral("?, ").repeated(columns.size()).chopped(2) % u')';
    QStringList tuples;
    tuples.fill(one, rowCount);
    return u"INSERT INTO " % table % u" (" % names.join(u", ") % u") VALUES " % tuples.join(u", ") %
           u" ON CONFLICT (id) DO " %
           (updates.isEmpty() ? QStringLiteral("NOTHING")
                              : QString(u"UPDATE SET " % updates.join(u", ")));
}

// The order counts too, because values are bound by position: (id, title) and (title, id) do not
// match.
bool sameColumns(const SqlColumns& a, const SqlColumns& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first)
            return false;
    }
    return true;
}

// Values in one statement: below SQLite's default limit of 32,766.
constexpr qsizetype kMaxValues = 30000;
// Rows in one statement, so that few statement texts are cached.
constexpr qsizetype kMaxRows = 500;

} // namespace

// The statement text depends only on which columns are present (and how
// many rows), so the prepared statement is shared by every run of that shape.
void upsertRow(SqliteConnection& connection, QLatin1StringView table, const SqlColumns& columns) {
    auto& statement = connection.prepare(upsertSql(table, columns, 1));
    for (int i = 0; i < columns.size(); ++i)
        statement.bind(i + 1, columns[i].second);
    statement.run();
}

// Rows are written in list order, so for a repeated id the later row's columns win. No transaction
// is opened here; a caller that needs all rows or none must wrap the call.
void upsertRows(SqliteConnection& connection, QLatin1StringView table,
                const QList<SqlColumns>& rows) {
    qsizetype start = 0;
    while (start < rows.size()) {
        const SqlColumns& shape = rows[start];
        // DEFAULT VALUES cannot carry several rows, so rows without columns go one at a time.
        if (shape.isEmpty()) {
            upsertRow(connection, table, shape);
            ++start;
            continue;
        }
        // With 20 columns the values allow 1500 rows, so the cap of 500 applies; with 100 columns
        // it is 300. The minimum of 1 keeps the loop moving.
        const qsizetype perStatement =
            std::max<qsizetype>(1, std::min(kMaxRows, kMaxValues / shape.size()));
        qsizetype end = start + 1;
        // Only neighbours are grouped: 600 rows of 20 equal columns become statements of 500 and
        // 100.
        while (end < rows.size() && end - start < perStatement && sameColumns(rows[end], shape))
            ++end;
        auto& statement = connection.prepare(upsertSql(table, shape, end - start));
        // The index runs on across rows: with three columns, the second row starts at parameter 4.
        int index = 1;
        for (qsizetype row = start; row < end; ++row) {
            for (const auto& [name, value] : rows[row])
                statement.bind(index++, value);
        }
        statement.run();
        start = end;
    }
}

std::optional<QDateTime> dateAt(const SqliteStatement& statement, int column) {
    // Checked first so that NULL does not turn into a date at the epoch.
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
    // Any stored number other than 0 reads as true.
    out = statement.intAt(index) != 0;
}

} // namespace brinka
