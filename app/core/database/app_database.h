#pragma once

#include "core/database/schema.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace brinka {

class DatabaseWorker;
class SqliteConnection;

// The device-local SQLite mirror file. The features keep their own tables
// in it (their queries live beside their records) and reach the file
// through run().
//
// Every operation runs on one background thread in the order it was called
// (the job is queued when the function is called, not when it is awaited).
// A failure (a SQLite error, a constraint, a file from a newer version)
// surfaces as a DatabaseError thrown by the awaited operation. Each batch
// write is one transaction.
class AppDatabase {
public:
    // The file "brinka.sqlite" in BRINKA_DATA_DIR when that is set, otherwise
    // in the application's data folder.
    // The file holds the tables of `parts` (each feature's), created or
    // upgraded when it is first opened.
    explicit AppDatabase(QList<SchemaPart> parts);
    AppDatabase(QString filePath, QList<SchemaPart> parts);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    [[nodiscard]] static QString defaultFilePath();
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // Opens the file (if no operation has yet) and tells which tables the
    // opening created or rebuilt empty; each is told once.
    QCoro::Task<QStringList> open();

    // Empties every table of the mirror (it belongs to one account).
    QCoro::Task<> clearAll();

    // Queues work for the worker thread, which opens the file and brings it
    // to the current schema on first use. The work must capture what it
    // needs by value: it runs after the caller may have gone.
    template <typename Result>
    QCoro::Task<Result> run(std::function<Result(SqliteConnection&)> work) {
        return queue<Result>(false, std::move(work));
    }

    // Queues a read for a second thread with its own read-only connection to
    // the file. A read sees every job queued by run() before it (it waits
    // for those), and no job queued after it waits for it nor delays it: a
    // list page is read while a sync stores the next one or a scan runs.
    // Reads run in the order they were called. Until the file has been
    // opened, and for a database only in memory, a read runs in the queue of
    // run().
    template <typename Result>
    QCoro::Task<Result> read(std::function<Result(SqliteConnection&)> work) {
        return queue<Result>(m_opened.load() && !inMemory(), std::move(work));
    }

    // A task that is already done, for writes with nothing to write.
    [[nodiscard]] static QCoro::Task<> nothingToDo();

private:
    template <typename Result>
    QCoro::Task<Result> queue(bool reading, std::function<Result(SqliteConnection&)> work) {
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        auto job = [this, reading, promise, work = std::move(work)] {
            try {
                SqliteConnection& c = reading ? readConnection() : connection();
                if constexpr (std::is_void_v<Result>)
                    work(c);
                else
                    promise->addResult(work(c));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        if (reading)
            postRead(std::move(job), issuedJobs());
        else
            post(std::move(job));
        return awaitFuture(std::move(future));
    }
    template <typename Result> static QCoro::Task<Result> awaitFuture(QFuture<Result> future) {
        co_return co_await future;
    }
    void post(std::function<void()> job);
    // The number of jobs run() has queued so far.
    [[nodiscard]] quint64 issuedJobs();
    // Runs `job` on the reading thread once the first `after` jobs of run()
    // are done.
    void postRead(std::function<void()> job, quint64 after);
    [[nodiscard]] bool inMemory() const;
    // The open connection. Only called on the worker thread.
    SqliteConnection& connection();
    // The read-only connection. Only called on the reading thread.
    SqliteConnection& readConnection();

    QString m_filePath;
    QList<SchemaPart> m_parts;
    QStringList m_rebuiltTables;                    // worker thread only
    std::unique_ptr<SqliteConnection> m_connection; // owned by the worker thread
    std::unique_ptr<SqliteConnection> m_reading;    // owned by the reading thread
    std::atomic<bool> m_opened{false};              // the schema is in place
    std::mutex m_order;                 // guards the two counts
    std::condition_variable m_jobDone;  // each time a job of run() ends
    quint64 m_issued = 0;               // jobs of run() queued
    quint64 m_done = 0;                 // jobs of run() ended, in order
    std::once_flag m_readerMade;
    std::unique_ptr<DatabaseWorker> m_reader;       // made on the first read
    std::unique_ptr<DatabaseWorker> m_worker;       // destroyed first: drains the queue
};

} // namespace brinka
