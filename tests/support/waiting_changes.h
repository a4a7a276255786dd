#pragma once

// A change left waiting in a mirror's outbox, as a feature leaves one when
// the backend cannot be reached.

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/services/sync/outbox_store.h"
#include "support/settle_task.h"

#include <functional>

namespace brinka::testing {

inline void leaveWaitingChange(AppDatabase& database) {
    const std::function<void(SqliteConnection&)> append = [](SqliteConnection& c) {
        OutboxEntry entry;
        entry.kind = QStringLiteral("items.edit");
        entry.target = QStringLiteral("1");
        entry.createdAt = QDateTime::currentDateTimeUtc();
        outbox_store::append(c, entry);
    };
    settle(database.run<void>(append));
}

inline int waitingChanges(AppDatabase& database) {
    const std::function<int(SqliteConnection&)> count = [](SqliteConnection& c) {
        return static_cast<int>(outbox_store::entries(c).size());
    };
    return settle(database.run<int>(count));
}

} // namespace brinka::testing
