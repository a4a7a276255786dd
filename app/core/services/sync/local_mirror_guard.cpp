#include "core/services/sync/local_mirror_guard.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/outbox_store.h"
#include "core/supabase/supabase_client.h"

#include <utility>

namespace brinka {

LocalMirrorGuard::LocalMirrorGuard(std::shared_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent), m_database(std::move(database)) {}

void LocalMirrorGuard::watch(SupabaseClient* client) {
    m_client = client;
    connect(client, &SupabaseClient::authStateChanged, this, [this](AuthChangeEvent event) {
        std::optional<QString> userId;
        std::optional<QString> email;
        if (m_client) {
            if (const auto user = m_client->currentUser()) {
                userId = user->id;
                email = user->email;
            }
        }
        handle(event, userId, email);
    });
    if (const auto user = client->currentUser())
        handle(AuthChangeEvent::initialSession, user->id, user->email);
}

QCoro::Task<void> LocalMirrorGuard::openMirror(std::shared_ptr<AppDatabase> database) {
    QStringList rebuilt;
    try {
        rebuilt = co_await database->open();
    } catch (const std::exception& error) {
        // Every later read reports it again; the start goes on.
        qCWarning(lcSync).noquote() << QStringLiteral("Opening the local mirror failed: ") +
                                           QString::fromUtf8(error.what());
        co_return;
    }
    // The copies' cursor goes with their table, or with the items they belong to.
    if ((rebuilt.contains(QLatin1String("item_contents")) ||
         rebuilt.contains(QLatin1String("items_table"))) &&
        CacheHelper::getData(prefs::contentsLastSyncedAt).isValid())
        CacheHelper::removeData(prefs::contentsLastSyncedAt);
    if (!rebuilt.contains(QLatin1String("items_table")))
        co_return;
    // Only what is there is removed: a first start writes no preferences.
    for (const auto& key : {prefs::itemsLastSyncedAt, prefs::itemsFullSyncProgress}) {
        if (CacheHelper::getData(key).isValid())
            CacheHelper::removeData(key);
    }
}

QCoro::Task<void> LocalMirrorGuard::handle(AuthChangeEvent event, std::optional<QString> userId,
                                           std::optional<QString> email) {
    switch (event) {
    case AuthChangeEvent::signedOut: {
        const bool chosen = std::exchange(m_signOutChosen, false);
        if (!chosen) {
            QPointer<LocalMirrorGuard> self(this);
            const int waiting = co_await waitingChanges(m_database);
            if (!self)
                co_return;
            if (waiting > 0) {
                // The owner, the rows and the sync time stay as they are:
                // the same account signing in again finds its library and
                // sends the changes; another account empties it then.
                qCWarning(lcSync).noquote()
                    << QStringLiteral("Signed out by the backend: %1 unsent changes are kept "
                                      "for the next sign-in of this account")
                           .arg(waiting);
                emit changesKept(waiting);
                break;
            }
        }
        co_await clearMirror(std::nullopt);
        break;
    }
    case AuthChangeEvent::signedIn:
    case AuthChangeEvent::initialSession: {
        if (!userId || userId->isEmpty())
            break;
        const QString owner = CacheHelper::getString(prefs::localOwnerId);
        const QString ownerEmail = email.value_or(QString());
        if (owner != *userId)
            co_await clearMirror(userId, ownerEmail);
        else if (!ownerEmail.isEmpty() &&
                 CacheHelper::getString(prefs::localOwnerEmail) != ownerEmail)
            CacheHelper::saveData(prefs::localOwnerEmail, ownerEmail);
        break;
    }
    case AuthChangeEvent::userUpdated:
        // A changed e-mail is the owner's new one.
        if (userId && email && !email->isEmpty() &&
            CacheHelper::getString(prefs::localOwnerId) == *userId)
            CacheHelper::saveData(prefs::localOwnerEmail, *email);
        break;
    case AuthChangeEvent::tokenRefreshed:
        break;
    }
}

QString LocalMirrorGuard::ownerWhoseChangesWouldGo(int waiting, const QString& email,
                                                   bool newAccount) {
    if (waiting <= 0)
        return {};
    const QString owner = CacheHelper::getString(prefs::localOwnerEmail);
    if (owner.isEmpty())
        return {};
    if (!newAccount && owner.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
        return {};
    return owner;
}

QCoro::Task<int> LocalMirrorGuard::waitingChanges(std::shared_ptr<AppDatabase> database) {
    // Named before the await (see AppDatabase::run).
    const std::function<int(SqliteConnection&)> count = [](SqliteConnection& connection) {
        return static_cast<int>(outbox_store::entries(connection).size());
    };
    try {
        co_return co_await database->run<int>(count);
    } catch (const std::exception& error) {
        // A mirror that cannot be read keeps nothing worth the wait.
        qCWarning(lcSync).noquote() << QStringLiteral("Reading the unsent changes failed: ") +
                                           QString::fromUtf8(error.what());
        co_return 0;
    }
}

QCoro::Task<void> LocalMirrorGuard::clearMirror(std::optional<QString> newOwner,
                                                QString newOwnerEmail) {
    QPointer<LocalMirrorGuard> self(this);
    // The sync time goes first, synchronously: whatever reads it from now on
    // runs a full sync. The owner is written only once the rows are gone, so
    // a failed clear is tried again at the next sign-in.
    CacheHelper::removeData(prefs::itemsLastSyncedAt);
    CacheHelper::removeData(prefs::itemsFullSyncProgress);
    CacheHelper::removeData(prefs::contentsLastSyncedAt);
    CacheHelper::removeData(prefs::localOwnerId);
    CacheHelper::removeData(prefs::localOwnerEmail);
    const auto database = m_database;
    // Holders of the old rows stop before the database job is queued, so no
    // late write of theirs lands after it.
    if (m_onCleared)
        m_onCleared();
    try {
        co_await database->clearAll();
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << QStringLiteral("Clearing the local mirror failed: ") +
                                           QString::fromUtf8(error.what());
        co_return;
    }
    if (newOwner) {
        CacheHelper::saveData(prefs::localOwnerId, *newOwner);
        if (!newOwnerEmail.isEmpty())
            CacheHelper::saveData(prefs::localOwnerEmail, newOwnerEmail);
    }
    if (self)
        emit self->mirrorCleared();
}

} // namespace brinka
