/*
 * Wraps one SQLite statement: the constructor compiles the SQL, the bind calls fill its
 * parameters, step() moves from row to row and the column readers read the current row. Column
 * readers are meaningful only after step() has returned true and before the next step() or
 * reset(). Failures become a DatabaseError built from the connection's latest error, so it is read
 * before another call can replace it.
 */
#include "core/database/sqlite_statement.h"

#include "core/database/database_error.h"

#include <sqlite3.h>

namespace brinka {

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db) {
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws. A failed prepare leaves the
        // handle null, and finalizing null does nothing.
        sqlite3_finalize(m_statement);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)),
                            sqlite3_extended_errcode(m_db));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::reset() {
    // The result is ignored because it only repeats the last step's error. Resetting keeps the
    // bindings, so without the clear a parameter left unbound would reuse the previous run's
    // value.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)),
                            sqlite3_extended_errcode(m_db));
}

void SqliteStatement::bind(int index, const SqliteValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                bindNull(index);
            else if constexpr (std::is_same_v<V, qint64>)
                bindInt(index, v);
            else if constexpr (std::is_same_v<V, double>)
                check(sqlite3_bind_double(m_statement, index, v));
            else
                bindText(index, v);
        },
        value);
}

void SqliteStatement::bindNull(int index) {
    check(sqlite3_bind_null(m_statement, index));
}

void SqliteStatement::bindInt(int index, qint64 value) {
    check(sqlite3_bind_int64(m_statement, index, value));
}

void SqliteStatement::bindText(int index, const QString& value) {
    const QByteArray text = value.toUtf8();
    // SQLite copies the bytes, as `text` is gone before the statement runs. A null QString binds
    // as empty text, not as NULL.
    check(sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()),
                            SQLITE_TRANSIENT));
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // Release the statement's hold on the database straight away.
        sqlite3_reset(m_statement);
        // The bindings survive that reset: another step() would run the statement again from the
        // start.
        return false;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_extended_errcode(m_db);
    sqlite3_reset(m_statement);
    throw DatabaseError(message, code);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::intAt(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::realAt(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::textAt(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The text call comes first: it may convert the value to UTF-8, and the byte count is that of
    // the converted text.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::utf8At(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArray(text, sqlite3_column_bytes(m_statement, column));
}

std::optional<qint64> SqliteStatement::optIntAt(int column) const {
    // Without this test NULL would read as 0.
    if (isNull(column))
        return std::nullopt;
    return intAt(column);
}

std::optional<QString> SqliteStatement::optTextAt(int column) const {
    if (isNull(column))
        return std::nullopt;
    return textAt(column);
}

} // namespace brinka
