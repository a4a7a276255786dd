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
// own full sync. The owner's id and e-mail are kept in the preferences.
//
// A sign-out the user did not choose (the backend refused the session)
// keeps a mirror whose changes have not been sent yet: they are the user's
// work, and go out once the same account signs in again.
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

    // One authentication event with the session's user id and e-mail at
    // that moment.
    QCoro::Task<void> handle(AuthChangeEvent event, std::optional<QString> userId,
                             std::optional<QString> email = std::nullopt);

    // Signing in as `email`, or registering a new account, while `waiting`
    // changes of the mirror's owner wait to be sent would discard them: the
    // owner's e-mail then, else "". An owner whose e-mail is not known (kept
    // by an older version) is not guessed at.
    [[nodiscard]] static QString ownerWhoseChangesWouldGo(int waiting, const QString& email,
                                                          bool newAccount);

    // The sign-out that follows is the user's own (asked for, and confirmed
    // when changes were waiting): it empties the mirror whatever it holds.
    // Set back to false when that sign-out failed.
    void setSignOutChosen(bool chosen) { m_signOutChosen = chosen; }

signals:
    void mirrorCleared();
    // A sign-out the user did not choose kept `waiting` unsent changes.
    void changesKept(int waiting);

private:
    static QCoro::Task<int> waitingChanges(std::shared_ptr<AppDatabase> database);
    QCoro::Task<void> clearMirror(std::optional<QString> newOwner, QString newOwnerEmail = {});

    std::shared_ptr<AppDatabase> m_database;
    QPointer<SupabaseClient> m_client;
    ClearedCallback m_onCleared;
    bool m_signOutChosen = false;
};

} // namespace brinka
