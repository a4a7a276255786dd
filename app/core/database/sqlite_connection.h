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

    [[nodiscard]] bool isReadOnly() const { return m_readOnly; }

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

    // Removes a database file with its log and shared-memory index (and a
    // rollback journal an older version left): a file removed without its
    // log would come back with the log's commits in it. No connection may
    // hold it open. False when one of them stays.
    static bool removeFiles(const QString& filePath);

    // A bulk load (a full sync's pages): the log is copied back into the
    // file only past 64 MiB rather than every 4 MiB, so its commits do not
    // wait for checkpoints; the end of it copies the log back at once (what
    // no reader elsewhere still needs) and the next write cuts it back.
    // Safe to call either more than once; a connection opened again starts
    // in the usual mode.
    void beginBulkWrites();
    void endBulkWrites();

    // Inside a transaction (of transaction() or of the caller's BEGIN).
    [[nodiscard]] bool inTransaction() const;

    [[nodiscard]] int userVersion();
    void setUserVersion(int version);

private:
    void rollback() noexcept;

    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    std::map<QString, std::unique_ptr<SqliteStatement>> m_statements;
};

} // namespace brinka
