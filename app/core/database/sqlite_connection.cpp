#include "core/database/sqlite_connection.h"

#include "core/database/database_error.h"
#include "core/database/folding_tokenizer.h"

#include <QFile>
#include <sqlite3.h>

namespace brinka {

namespace {
// How long a statement waits for another process (a second app instance)
// to release the file before it fails as locked.
constexpr int kBusyTimeoutMs = 5000;

// The write-ahead log: a commit appends to "<file>-wal" (no journal written,
// synced and removed per transaction), readers of other connections see the
// last commit while a write runs. With it, NORMAL syncs at checkpoints only:
// a power cut may lose the last commits, never the file. A checkpoint
// copies the log back every 1000 pages (see beginBulkWrites for a bulk
// load); the log is then cut back to 4 MiB rather than keeping the size of
// the largest write.
const char* const kJournalSettings = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                                     "PRAGMA journal_size_limit = 4194304";
} // namespace

SqliteConnection::SqliteConnection(const QString& filePath, Access access)
    : m_readOnly(access == Access::ReadOnly) {
    const int flags =
        (m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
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
    // The readable copies' index folds its words through it on every write.
    if (!registerFoldingTokenizer(m_db)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(
            QStringLiteral("Cannot open %1: SQLite has no full-text search").arg(filePath),
            SQLITE_ERROR);
    }
    // The writer chose the journal; a reader only follows it.
    try {
        if (!m_readOnly)
            execute(QString::fromLatin1(kJournalSettings));
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

bool SqliteConnection::removeFiles(const QString& filePath) {
    bool removed = true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = filePath + QLatin1String(suffix);
        if (QFile::exists(path) && !QFile::remove(path))
            removed = false;
    }
    return removed;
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

void SqliteConnection::beginBulkWrites() {
    execute(QStringLiteral("PRAGMA wal_autocheckpoint = 16384"));
}

void SqliteConnection::endBulkWrites() {
    execute(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    if (inTransaction())
        return; // the next commit past 1000 pages copies it back
    // Without waiting: what a reader elsewhere still needs is copied back
    // by a later checkpoint.
    auto& checkpoint = prepare(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    while (checkpoint.step()) {
    }
}

bool SqliteConnection::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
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
