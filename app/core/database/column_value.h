#pragma once

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <concepts>
#include <optional>
#include <tuple>
#include <type_traits>

namespace brinka {

// One column of a write record: present (written) or absent (left alone).
// For a nullable column T is itself optional, so "present and NULL" differs
// from "absent".
template <typename T> class ColumnValue {
public:
    ColumnValue() = default; // absent
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, ColumnValue> && std::constructible_from<T, U&&>)
        ColumnValue(U&& value)
        : m_value(std::in_place, std::forward<U>(value)) {}

    static ColumnValue absent() { return {}; }

    [[nodiscard]] bool isPresent() const { return m_value.has_value(); }
    [[nodiscard]] const T& value() const { return *m_value; }

    bool operator==(const ColumnValue&) const = default;

private:
    std::optional<T> m_value;
};

// The present columns of a write record, by name, in the order written.
using SqlColumns = QList<std::pair<QLatin1StringView, SqliteValue>>;

// Date-times are stored as whole seconds since the epoch; the fraction is dropped.
[[nodiscard]] SqliteValue toSql(const std::optional<QDateTime>& value);
[[nodiscard]] SqliteValue toSql(const std::optional<QString>& value);
[[nodiscard]] SqliteValue toSql(const std::optional<qint64>& value);
[[nodiscard]] SqliteValue toSql(const QString& value);
[[nodiscard]] SqliteValue toSql(qint64 value);
[[nodiscard]] SqliteValue toSql(double value);
[[nodiscard]] SqliteValue toSql(bool value);

template <typename T>
void addColumn(SqlColumns& columns, const char* name, const ColumnValue<T>& column) {
    if (column.isPresent())
        columns.append({QLatin1StringView(name), toSql(column.value())});
}

// Inserts the present columns; on a clash of ids, overwrites those columns.
void upsertRow(SqliteConnection& connection, QLatin1StringView table, const SqlColumns& columns);
// The same for many rows: each run of rows with the same columns goes in as
// few statements as SQLite's limit on values allows. A statement is the unit
// a table's triggers and a full-text index flush in, so this is many times
// faster than a statement per row.
void upsertRows(SqliteConnection& connection, QLatin1StringView table,
                const QList<SqlColumns>& rows);

// A stored date-time (whole seconds) in local time, or nothing for NULL.
[[nodiscard]] std::optional<QDateTime> dateAt(const SqliteStatement& statement, int column);

// What a read row holds, from the statement's column `index`.
void readColumn(const SqliteStatement& statement, int index, QString& out);
void readColumn(const SqliteStatement& statement, int index, std::optional<QString>& out);
void readColumn(const SqliteStatement& statement, int index, std::optional<QDateTime>& out);
void readColumn(const SqliteStatement& statement, int index, std::optional<qint64>& out);
void readColumn(const SqliteStatement& statement, int index, qint64& out);
void readColumn(const SqliteStatement& statement, int index, double& out);
void readColumn(const SqliteStatement& statement, int index, bool& out);

// One column of a table: its name, where a read row keeps it and where a
// write record carries it.
template <class Row, class Write, class T> struct TableColumn {
    const char* name;
    T Row::*read;
    ColumnValue<T> Write::*write;
};

template <class Row, class Write, class T>
constexpr TableColumn<Row, Write, T> column(const char* name, T Row::*read,
                                            ColumnValue<T> Write::*write) {
    return {name, read, write};
}

// A table as the code knows it: each column named once, and from that one
// list the select list, the written columns and the reads by position.
template <class Row, class Write, class... Types> struct TableDescription {
    QLatin1StringView name;
    std::tuple<TableColumn<Row, Write, Types>...> columns;

    // "id, created_at, …" in the table's order.
    [[nodiscard]] QString selectList() const {
        QStringList names;
        std::apply([&](const auto&... c) { (names.append(QLatin1String(c.name)), ...); }, columns);
        return names.join(QLatin1String(", "));
    }
    // The present columns of a write record, by name.
    [[nodiscard]] SqlColumns present(const Write& write) const {
        SqlColumns out;
        std::apply([&](const auto&... c) { (addColumn(out, c.name, write.*(c.write)), ...); },
                   columns);
        return out;
    }
    // A row read from a statement that selected selectList().
    [[nodiscard]] Row read(const SqliteStatement& statement) const {
        Row row;
        int index = 0;
        std::apply([&](const auto&... c) { (readColumn(statement, index++, row.*(c.read)), ...); },
                   columns);
        return row;
    }
    // Inserts the present columns of each record; on a clash of ids,
    // overwrites those columns.
    void upsert(SqliteConnection& connection, const Write& write) const {
        upsertRow(connection, name, present(write));
    }
    void upsertAll(SqliteConnection& connection, const QList<Write>& writes) const {
        QList<SqlColumns> rows;
        rows.reserve(writes.size());
        for (const auto& write : writes)
            rows.append(present(write));
        upsertRows(connection, name, rows);
    }
};

template <class Row, class Write, class... Types>
constexpr TableDescription<Row, Write, Types...>
describeTable(const char* name, TableColumn<Row, Write, Types>... columns) {
    return {QLatin1StringView(name), std::tuple{columns...}};
}

} // namespace brinka
