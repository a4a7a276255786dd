#pragma once

// Throwaway storage of one test: a folder with a fresh local database file
// in it, and a folder holding the app's preferences.

#include "core/database/app_database.h"
#include "core/services/cache/cache_helper.h"
#include "shell/mirror_schema.h"
#include "support/settle_task.h"

#include <QTemporaryDir>
#include <memory>

namespace brinka::testing {

class TempDatabase {
public:
    TempDatabase() {
        if (!m_dir.isValid())
            qFatal("no temporary folder: %s", qPrintable(m_dir.errorString()));
        m_database = std::make_shared<AppDatabase>(databasePath(), mirrorSchema());
    }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    [[nodiscard]] const std::shared_ptr<AppDatabase>& database() const { return m_database; }
    [[nodiscard]] QString databasePath() const { return filePath(QStringLiteral("brinka.sqlite")); }
    [[nodiscard]] QString folder() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Returns once every job handed to the database before has run and the
    // code that awaited it has gone on: the database runs its jobs in order,
    // one at a time, and its reads in order on their own thread.
    void settleDatabase() const {
        const std::function<void(SqliteConnection&)> nothing = [](SqliteConnection&) {};
        settle(m_database->run<void>(nothing));
        settle(m_database->read<void>(nothing));
    }

private:
    QTemporaryDir m_dir; // made first, removed last
    std::shared_ptr<AppDatabase> m_database;
};

// The app's preferences in a fresh file of their own until the next ones.
class TempPreferences {
public:
    TempPreferences() { CacheHelper::initAt(m_dir.filePath(QStringLiteral("preferences.json"))); }
    TempPreferences(const TempPreferences&) = delete;
    TempPreferences& operator=(const TempPreferences&) = delete;

    [[nodiscard]] QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace brinka::testing
