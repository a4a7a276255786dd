// The app's own registry: what setupDI registers and what a lookup creates.

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/files_service/data/files_service.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"
#include "shell/setup_di.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brinka;

// Checks which services the app-wide registry holds after setupDI has registered them and after
// single lookups. Qt Test calls init before each test function and cleanup after it, so the
// registry is reset and filled again each time and no function sees another's objects. The test
// functions then look services up and read the creation flags to see what came into being.
class TestAppRegistry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<SupabaseClient> m_client;

    // A snapshot of the creation flags; the callers only use contains, so the order is free. The
    // list is kept by hand: a newly registered service is not covered until it is added here.
    // SupabaseClient is left out because init hands it over ready made.
    static QList<bool> created() {
        auto& r = sl();
        return {r.isCreated<FilesService>(),
                r.isCreated<AuthRepo>(),
                r.isCreated<CollectionRemoteDataSource>(),
                r.isCreated<AppDatabase>(),
                r.isCreated<ItemRemoteDataSource>(),
                r.isCreated<ItemLocalDataSource>(),
                r.isCreated<ItemRepository>(),
                r.isCreated<ItemsSync>(),
                r.isCreated<ExtractionProvider>(),
                r.isCreated<ItemsCubit>(),
                r.isCreated<CollectionCubit>(),
                r.isCreated<ConfigsCubit>()};
    }

private slots:
    void init() {
        // Set before setupDI, so that whatever reads the variable from then on finds the temporary
        // folder.
        qputenv("BRINKA_DATA_DIR", m_dir.path().toUtf8());
        sl().reset();
        m_client = std::make_shared<SupabaseClient>(QStringLiteral("http://127.0.0.1:1"),
                                                    QStringLiteral("anon"), nullptr);
        setupDI(m_client);
    }
    void cleanup() { sl().reset(); }

    void setupCreatesNothing() {
        QVERIFY(!created().contains(true));
        // The backend client is the one start-up made, not a new one.
        QCOMPARE(sl().getShared<SupabaseClient>(), m_client);
    }

    void itemsCubitBringsItsChainOnce() {
        auto& first = sl().get<ItemsCubit>();
        // Comparing addresses shows that a second lookup returns the same object, not an equal
        // copy.
        QCOMPARE(&sl().get<ItemsCubit>(), &first);
        auto& r = sl();
        QVERIFY(r.isCreated<ItemRepository>());
        QVERIFY(r.isCreated<ItemRemoteDataSource>());
        QVERIFY(r.isCreated<ItemLocalDataSource>());
        QVERIFY(r.isCreated<AppDatabase>());
        QVERIFY(r.isCreated<ItemsSync>());
        // The items follow the collection opened in the collections' state
        // holder; nothing unrelated came along.
        QVERIFY(r.isCreated<CollectionCubit>());
        QVERIFY(!r.isCreated<ConfigsCubit>());
        QVERIFY(!r.isCreated<AuthRepo>());
    }

    // Seven lookups are enough for the twelve flags: the database, both item data sources, the
    // repository and ItemsSync come along with ItemsCubit.
    void everyEntryResolves() {
        (void)sl().get<FilesService>();
        (void)sl().get<AuthRepo>();
        (void)sl().get<CollectionRemoteDataSource>();
        (void)sl().get<ExtractionProvider>();
        (void)sl().get<CollectionCubit>();
        (void)sl().get<ConfigsCubit>();
        (void)sl().get<ItemsCubit>();
        QVERIFY(!created().contains(false));
    }
};

QTEST_GUILESS_MAIN(TestAppRegistry)
#include "tst_app_registry.moc"
