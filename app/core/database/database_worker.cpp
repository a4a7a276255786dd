/*
 * Runs posted jobs on one thread from a queue guarded by a mutex; post() wakes the loop, which
 * sleeps while there is nothing to do.
 */
#include "core/database/database_worker.h"

namespace brinka {

// m_thread is declared last, so the mutex, queue and flag exist before run() uses them.
DatabaseWorker::DatabaseWorker() : m_thread([this] { run(); }) {}

DatabaseWorker::~DatabaseWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DatabaseWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DatabaseWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The lock is released here, so a job may itself call post().
        job(); // jobs report their own failures
    }
}

} // namespace brinka
