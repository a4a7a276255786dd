#include "core/database/sqlite_connection.h"

#include "core/database/database_error.h"

#include <sqlite3.h>

namespace brinka {

namespace {
// How long a statement waits for another process (a second app instance)
// to release the file before it fails as locked.
constexpr int kBusyTimeoutMs = 5000;
} // namespace

SqliteConnection::SqliteConnection(const QString& filePath, Access access)
    : m_readOnly(access == Access::ReadOnly) {
    const int flags = (m_readOnly ? SQLITE_OPEN_READONLY
                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(filePath, message), rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    m_statements.clear(); // every statement must be finalized before closing
    sqlite3_close(m_db);
}

void SqliteConnection::execute(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(m_db));
    }
}

SqliteStatement& SqliteConnection::prepare(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<SqliteStatement>(m_db, sql)).first;
    it->second->reset();
    return *it->second;
}

void SqliteConnection::rollback() noexcept {
    // Some failures (for example a full disk) already end the transaction.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

int SqliteConnection::userVersion() {
    auto& statement = prepare(QStringLiteral("PRAGMA user_version"));
    const int version = statement.step() ? int(statement.intAt(0)) : 0;
    statement.reset();
    return version;
}

void SqliteConnection::setUserVersion(int version) {
    // A pragma takes no parameters; the version is our own constant.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace brinka
