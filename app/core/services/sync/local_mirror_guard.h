#pragma once

#include "core/supabase/auth_session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class AppDatabase;
class SupabaseClient;

// Keeps the device's mirror of items and collections to one account: on a
// sign-out, and when a user other than the mirror's owner signs in, every
// local row and the last-sync time go, so the next account starts with its
// own full sync. The owner's id is kept in the preferences.
class LocalMirrorGuard : public QObject {
    Q_OBJECT
public:
    // Called after the mirror was emptied, so holders of its rows can let go.
    using ClearedCallback = std::function<void()>;

    explicit LocalMirrorGuard(std::shared_ptr<AppDatabase> database, QObject* parent = nullptr);

    // Follows the client's authentication events and checks its current
    // session at once (the start-up event may have passed already).
    void watch(SupabaseClient* client);
    void setOnCleared(ClearedCallback callback) { m_onCleared = std::move(callback); }

    // Opens the mirror before anything reads it. When the opening created
    // the items table or rebuilt it empty (a new file, a schema upgrade),
    // the sync cursor no longer describes it: it goes, so the next start of
    // the library runs a full sync. Never throws.
    static QCoro::Task<void> openMirror(std::shared_ptr<AppDatabase> database);

    // One authentication event with the session's user id at that moment.
    QCoro::Task<void> handle(AuthChangeEvent event, std::optional<QString> userId);

signals:
    void mirrorCleared();

private:
    QCoro::Task<void> clearMirror(std::optional<QString> newOwner);

    std::shared_ptr<AppDatabase> m_database;
    QPointer<SupabaseClient> m_client;
    ClearedCallback m_onCleared;
};

} // namespace brinka
