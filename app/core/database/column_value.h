#pragma once

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"

#include <QDateTime>
#include <QString>
#include <concepts>
#include <optional>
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

// A stored date-time (whole seconds) in local time, or nothing for NULL.
[[nodiscard]] std::optional<QDateTime> dateAt(const SqliteStatement& statement, int column);

} // namespace brinka
