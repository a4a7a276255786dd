#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace brinka {

// A value bound to a statement parameter; monostate is SQL NULL.
using SqliteValue = std::variant<std::monostate, qint64, double, QString>;

// One prepared statement. Parameters are 1-based, result columns 0-based.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Makes the statement ready for another run with fresh parameters.
    void reset();

    void bind(int index, const SqliteValue& value);
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindText(int index, const QString& value);

    // Runs to the next row: true when a row is available, false when done.
    // Throws DatabaseError on failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 intAt(int column) const;
    [[nodiscard]] double realAt(int column) const;
    [[nodiscard]] QString textAt(int column) const;
    // The text as SQLite keeps it (UTF-8), not converted.
    [[nodiscard]] QByteArray utf8At(int column) const;
    [[nodiscard]] std::optional<qint64> optIntAt(int column) const;
    [[nodiscard]] std::optional<QString> optTextAt(int column) const;

private:
    void check(int rc) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace brinka
