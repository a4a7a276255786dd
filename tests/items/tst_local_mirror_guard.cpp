// The local mirror belongs to one account: a scripted sequence of
// authentication events against a real SQLite file and preferences.

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/services/sync/outbox_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"
#include "support/waiting_changes.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

const QString kAda = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString kBob = QStringLiteral("22222222-2222-2222-2222-222222222222");

} // namespace

class TestLocalMirrorGuard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::shared_ptr<AppDatabase> m_database;

    void fillMirror() {
        ItemModel item;
        item.id = QStringLiteral("1");
        item.title = QStringLiteral("Saved");
        CollectionModel collection;
        collection.id = 7;
        collection.name = QStringLiteral("Folder");
        settle(ItemsTable(*m_database).upsertItems({toCompanion(item)}));
        settle(CollectionsTable(*m_database).upsertCollections({toCompanion(collection)}));
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
    }

    bool mirrorIsEmpty() {
        return settle(ItemsTable(*m_database).getItems()).isEmpty() &&
               settle(CollectionsTable(*m_database).getCollections(std::nullopt)).isEmpty();
    }

    void addWaitingChange() { leaveWaitingChange(*m_database); }

    static QString owner() { return CacheHelper::getString(prefs::localOwnerId); }
    static QString ownerEmail() { return CacheHelper::getString(prefs::localOwnerEmail); }
    static bool hasSyncTime() { return CacheHelper::getData(prefs::itemsLastSyncedAt).isValid(); }

private slots:
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        m_database = m_storage->database();
    }

    void cleanup() {
        m_database.reset();
        m_storage.reset();
        m_prefs.reset();
    }

    void scriptedSequence() {
        LocalMirrorGuard guard(m_database);
        int clearedCalls = 0;
        guard.setOnCleared([&] { ++clearedCalls; });
        QSignalSpy cleared(&guard, &LocalMirrorGuard::mirrorCleared);

        // A mirror of unknown owner (written before the guard existed) goes.
        fillMirror();
        settle(guard.handle(AuthChangeEvent::initialSession, kAda));
        QVERIFY(mirrorIsEmpty());
        QVERIFY(!hasSyncTime());
        QCOMPARE(owner(), kAda);
        QCOMPARE(cleared.size(), 1);

        // The owner again, and events that are not about who is signed in: kept.
        fillMirror();
        settle(guard.handle(AuthChangeEvent::signedIn, kAda));
        settle(guard.handle(AuthChangeEvent::tokenRefreshed, kAda));
        settle(guard.handle(AuthChangeEvent::userUpdated, kAda));
        settle(guard.handle(AuthChangeEvent::initialSession, std::nullopt));
        QVERIFY(!mirrorIsEmpty());
        QVERIFY(hasSyncTime());
        QCOMPARE(cleared.size(), 1);

        // Another account signs in: its library starts empty and syncs in full.
        settle(guard.handle(AuthChangeEvent::signedIn, kBob));
        QVERIFY(mirrorIsEmpty());
        QVERIFY(!hasSyncTime());
        QCOMPARE(owner(), kBob);
        QCOMPARE(cleared.size(), 2);

        // Signing out empties the mirror and forgets the owner.
        fillMirror();
        settle(guard.handle(AuthChangeEvent::signedOut, std::nullopt));
        QVERIFY(mirrorIsEmpty());
        QVERIFY(!hasSyncTime());
        QCOMPARE(owner(), QString());
        QCOMPARE(cleared.size(), 3);

        // The same account signing in again after that starts a new mirror.
        settle(guard.handle(AuthChangeEvent::signedIn, kBob));
        QCOMPARE(owner(), kBob);
        QCOMPARE(cleared.size(), 4);
        QCOMPARE(clearedCalls, 4);
    }

    // A sign-out the user did not choose keeps unsent changes for the same
    // account; the user's own sign-out, or another account, empties it.
    void unsentChangesOutliveARefusedSession() {
        LocalMirrorGuard guard(m_database);
        QSignalSpy kept(&guard, &LocalMirrorGuard::changesKept);
        const QString adaMail = QStringLiteral("ada@example.com");
        settle(guard.handle(AuthChangeEvent::signedIn, kAda, adaMail));
        fillMirror();
        addWaitingChange();

        // The owner's e-mail stays with the kept changes: the sign-in page
        // asks before another account discards them.
        settle(guard.handle(AuthChangeEvent::signedOut, std::nullopt));
        QVERIFY(!mirrorIsEmpty());
        QVERIFY(hasSyncTime());
        QCOMPARE(owner(), kAda);
        QCOMPARE(ownerEmail(), adaMail);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().first().toInt(), 1);

        // The same account comes back to its library and its changes; an
        // e-mail it changes is its new one.
        settle(guard.handle(AuthChangeEvent::signedIn, kAda, adaMail));
        QVERIFY(!mirrorIsEmpty());
        settle(guard.handle(AuthChangeEvent::userUpdated, kAda, QStringLiteral("ada@new.org")));
        QCOMPARE(ownerEmail(), QStringLiteral("ada@new.org"));

        // The user's own sign-out (confirmed) takes them with the mirror.
        guard.setSignOutChosen(true);
        settle(guard.handle(AuthChangeEvent::signedOut, std::nullopt));
        QVERIFY(mirrorIsEmpty());
        QCOMPARE(owner(), QString());
        QCOMPARE(ownerEmail(), QString());

        // Kept changes of one account never reach another.
        settle(guard.handle(AuthChangeEvent::signedIn, kAda));
        fillMirror();
        addWaitingChange();
        settle(guard.handle(AuthChangeEvent::signedOut, std::nullopt));
        QVERIFY(!mirrorIsEmpty());
        settle(guard.handle(AuthChangeEvent::signedIn, kBob, QStringLiteral("bob@example.com")));
        QVERIFY(mirrorIsEmpty());
        QCOMPARE(ownerEmail(), QStringLiteral("bob@example.com"));
        QCOMPARE(waitingChanges(*m_database), 0);
        QCOMPARE(kept.size(), 2);
    }

    void followsTheClientsEvents() {
        // No request is made: the events are the client's own signal.
        SupabaseClient client(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"),
                              nullptr);
        LocalMirrorGuard guard(m_database);
        guard.watch(&client);
        CacheHelper::saveData(prefs::localOwnerId, kAda);
        fillMirror();
        QSignalSpy cleared(&guard, &LocalMirrorGuard::mirrorCleared);

        emit client.authStateChanged(AuthChangeEvent::tokenRefreshed);
        // The user's sign-out: the last-sync time goes at once, before the rows.
        guard.setSignOutChosen(true);
        emit client.authStateChanged(AuthChangeEvent::signedOut);
        QVERIFY(!hasSyncTime());
        QVERIFY(cleared.wait(5000));
        QVERIFY(mirrorIsEmpty());
        QCOMPARE(cleared.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLocalMirrorGuard)
#include "tst_local_mirror_guard.moc"
