/*
 * Keeps one SQLite file behind two job queues, one for all work given to run() and one for reads.
 * The worker opens the file lazily, on the first job that needs it, and prepares the schema before
 * that job's work runs. Jobs of run() are numbered as they are queued, and the number of the last
 * one ended is shared under m_order. A read carries the count issued when it was called and waits
 * for that many to end, so it sees earlier writes without waiting for later ones.
 */
#include "core/database/app_database.h"

#include "core/database/database_worker.h"
#include "core/database/schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brinka {

AppDatabase::AppDatabase(QList<SchemaPart> parts)
    : AppDatabase(defaultFilePath(), std::move(parts)) {}

AppDatabase::AppDatabase(QString filePath, QList<SchemaPart> parts)
    : m_filePath(std::move(filePath)), m_parts(std::move(parts)),
      m_worker(std::make_unique<DatabaseWorker>()) {}

AppDatabase::~AppDatabase() {
    // Each runs what is still queued, then stops its thread; reads may wait
    // for jobs of the other queue, which therefore ends first.
    m_worker.reset();
    m_reader.reset();
}

QString AppDatabase::defaultFilePath() {
    const QString override = qEnvironmentVariable("BRINKA_DATA_DIR");
    const QString folder = override.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : override;
    return QDir(folder).filePath(QStringLiteral("brinka.sqlite"));
}

SqliteConnection& AppDatabase::connection() {
    if (!m_connection) {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        auto connection = std::make_unique<SqliteConnection>(m_filePath);
        // May throw. m_connection is set only afterwards, so a failed opening leaves it null and
        // the next job tries again.
        m_rebuiltTables = prepareSchema(*connection, m_parts);
        m_connection = std::move(connection);
        // Set last: from here on read() may use the second thread, whose read-only connection
        // needs the file and its tables in place.
        m_opened = true;
    }
    return *m_connection;
}

SqliteConnection& AppDatabase::readConnection() {
    if (!m_reading)
        m_reading = std::make_unique<SqliteConnection>(m_filePath,
                                                       SqliteConnection::Access::ReadOnly);
    return *m_reading;
}

// A second connection to such a path would get a database of its own, so reads must share the
// worker's.
bool AppDatabase::inMemory() const {
    return m_filePath.isEmpty() || m_filePath == QLatin1String(":memory:") ||
           m_filePath.startsWith(QLatin1String("file::memory:"));
}

void AppDatabase::post(std::function<void()> job) {
    // Numbered as queued, under one lock: the numbers follow the queue.
    const std::lock_guard lock(m_order);
    const quint64 number = ++m_issued;
    m_worker->post([this, number, job = std::move(job)] {
        job(); // catches what its work throws
        {
            const std::lock_guard done(m_order);
            m_done = number;
        }
        m_jobDone.notify_all();
    });
}

quint64 AppDatabase::issuedJobs() {
    const std::lock_guard lock(m_order);
    return m_issued;
}

void AppDatabase::postRead(std::function<void()> job, quint64 after) {
    // Reads may be called from several threads at once; just one of them makes the worker.
    std::call_once(m_readerMade, [this] { m_reader = std::make_unique<DatabaseWorker>(); });
    m_reader->post([this, after, job = std::move(job)] {
        {
            std::unique_lock lock(m_order);
            // With 3 jobs issued at the call, the read starts once m_done is 3; a job numbered 4
            // doesn't hold it back.
            m_jobDone.wait(lock, [this, after] { return m_done >= after; });
        }
        job();
    });
}

QCoro::Task<> AppDatabase::nothingToDo() {
    co_return;
}

QCoro::Task<QStringList> AppDatabase::open() {
    // run() opens the file before this work, and the exchange leaves the list empty, so a second
    // call returns nothing.
    return run<QStringList>(
        [this](SqliteConnection&) { return std::exchange(m_rebuiltTables, {}); });
}

QCoro::Task<> AppDatabase::clearAll() {
    return run<void>([](SqliteConnection& c) {
        // Every table and search index, never the index's own storage
        // (its "shadow" tables), which would no longer agree with it.
        QStringList tables;
        auto& list = c.prepare(QStringLiteral(
            "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', "
            "'virtual') AND name NOT LIKE 'sqlite_%'"));
        while (list.step())
            tables.append(list.textAt(0));
        // The names are gathered first, so no listing is still being stepped while rows are
        // deleted. One transaction empties all the tables or none.
        c.transaction([&] {
            for (const auto& table : tables)
                c.prepare(QStringLiteral("DELETE FROM \"%1\"").arg(table)).run();
        });
    });
}

} // namespace brinka
