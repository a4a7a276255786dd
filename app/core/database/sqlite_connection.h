#pragma once

#include "core/database/sqlite_statement.h"

#include <QString>
#include <map>
#include <memory>

struct sqlite3;

namespace brinka {

// One SQLite connection with a cache of prepared statements. Not thread-safe:
// it is used by one thread at a time.
class SqliteConnection {
public:
    enum class Access { ReadWrite, ReadOnly };

    // Opens (creating if needed) the file; a read-only connection opens a
    // file that exists and never writes it. Throws DatabaseError.
    explicit SqliteConnection(const QString& filePath, Access access = Access::ReadWrite);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements without parameters (schema changes, pragmas).
    void execute(const QString& sql);
    // A cached prepared statement, reset and with no parameters bound.
    SqliteStatement& prepare(const QString& sql);

    // Runs body inside one transaction: committed when it returns, rolled
    // back when it throws (and the exception passed on). On a read-only
    // connection it is a read transaction: what body reads is one snapshot.
    template <typename Body> void transaction(Body&& body) {
        prepare(m_readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")).run();
        try {
            body();
        } catch (...) {
            rollback();
            throw;
        }
        try {
            prepare(QStringLiteral("COMMIT")).run();
        } catch (...) {
            // A refused commit (a deferred constraint, a full disk, a busy
            // file) leaves the transaction open: every later BEGIN would fail.
            rollback();
            throw;
        }
    }

    [[nodiscard]] int userVersion();
    void setUserVersion(int version);

private:
    void rollback() noexcept;

    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    std::map<QString, std::unique_ptr<SqliteStatement>> m_statements;
};

} // namespace brinka
