#include "shell/setup_di.h"

#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/files_service/data/supabase_files_repo.h"
#include "core/services/files_service/ui/image_upload_controller.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/services/sync/outbox.h"
#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "core/ui/image_cache.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/auth/logic/auth_cubit.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_content_repository.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/data/items_outbox.h"
#include "modules/items/data/mirrored_item_content_repository.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"
#include "modules/transfer/logic/bookmark_transfer.h"
#include "modules/transfer/logic/link_enrichment.h"

#include <QCoroTask>

namespace brinka {

void connectAccount() {
    AppRouter::AccountHooks hooks;
    hooks.profileRegistered = [] { return currentProfile().has_value(); };
    hooks.registerProfile = [](const AuthUser& user) {
        registerProfile(profileFromSessionUser(user));
    };
    hooks.clearProfile = [] { clearProfile(); };
    hooks.makeSignInCubit = [](QObject* parent) -> QObject* { return new AuthCubit(parent); };
    AppRouter::setAccountHooks(std::move(hooks));
    ImageUploadController::setQuotaCheck([] {
        const auto profile = currentProfile();
        return profile && profile->usagePercent() >= 1.0;
    });
}

void setupDI(std::shared_ptr<SupabaseClient> client) {
    connectAccount();
    auto& registry = sl();
    // The backend client is the one start-up initialised, not a new one.
    registry.registerLazySingleton<SupabaseClient>([client] { return client; });
    registry.registerLazySingleton<FilesService>(
        [] { return std::make_shared<SupabaseFileService>(sl().getShared<SupabaseClient>()); });
    registry.registerLazySingleton<AuthRepo>(
        [] { return std::make_shared<AuthRepo>(sl().getShared<SupabaseClient>()); });
    registry.registerLazySingleton<CollectionRemoteDataSource>([] {
        return std::make_shared<CollectionRemoteDataSource>(sl().getShared<SupabaseClient>());
    });
    registry.registerLazySingleton<AppDatabase>(
        [] { return std::make_shared<AppDatabase>(mirrorSchema()); });
    registry.registerLazySingleton<Outbox>([] {
        auto outbox = std::make_shared<Outbox>(sl().getShared<AppDatabase>());
        // Changes are sent for the signed-in account only, from the moment
        // it is known (changes kept from an earlier run go out at start,
        // whatever page shows first).
        outbox->setReady([] { return currentUserId().has_value(); });
        QObject::connect(&ProfileStore::instance(), &ProfileStore::changed, outbox.get(),
                         [weak = std::weak_ptr<Outbox>(outbox), sender = QString()]() mutable {
                             const QString user = currentUserId().value_or(QString());
                             if (user == sender)
                                 return;
                             sender = user;
                             if (const auto current = weak.lock(); current && !user.isEmpty())
                                 current->appended();
                         });
        // Known before anyone signs in: the sign-in page tells of changes a
        // refused session left waiting.
        outbox->reload();
        return outbox;
    });
    registry.registerLazySingleton<ItemRemoteDataSource>([] {
        return std::make_shared<ItemRemoteDataSource>(sl().getShared<SupabaseClient>(),
                                                      sl().getShared<FilesService>());
    });
    registry.registerLazySingleton<ItemLocalDataSource>(
        [] { return std::make_shared<ItemLocalDataSource>(sl().getShared<AppDatabase>()); });
    registry.registerLazySingleton<ItemRepository>([] {
        return std::make_shared<ItemRepository>(sl().getShared<ItemRemoteDataSource>(),
                                                sl().getShared<ItemLocalDataSource>(),
                                                sl().getShared<Outbox>());
    });
    registry.registerLazySingleton<ItemContentRemoteDataSource>([] {
        return std::make_shared<ItemContentRemoteDataSource>(sl().getShared<SupabaseClient>());
    });
    registry.registerLazySingleton<MirroredItemContentRepository>([] {
        return std::make_shared<MirroredItemContentRepository>(
            sl().getShared<ItemContentRemoteDataSource>(), sl().getShared<AppDatabase>(),
            sl().getShared<Outbox>());
    });
    // The one door to the copies, for the features that read and make them.
    registry.registerLazySingleton<ItemContentRepository>(
        [] { return std::static_pointer_cast<ItemContentRepository>(
                 sl().getShared<MirroredItemContentRepository>()); });
    registry.registerLazySingleton<ItemsSync>([] {
        auto sync = std::make_shared<ItemsSync>(sl().getShared<ItemRepository>());
        // The copies come in pages of their own once the items are here
        // (every full sync ends with a delta).
        QObject::connect(sync.get(), &ItemsSync::deltaSettled, sync.get(), [] {
            if (currentUserId())
                sl().get<MirroredItemContentRepository>().sync();
        });
        return sync;
    });
    registry.registerLazySingleton<ExtractionProvider>(
        [] { return std::make_shared<LinkMetadataExtractionProvider>(); });
    registry.registerLazySingleton<ItemsCubit>([] {
        auto items = std::make_shared<ItemsCubit>(sl().getShared<ItemRepository>(),
                                                  sl().getShared<ItemsSync>(),
                                                  sl().getShared<ExtractionProvider>());
        items->followCollections(sl().getShared<CollectionCubit>().get());
        // New saves keep their page's readable copy once copies are kept.
        if (sl().isRegistered<ItemContentRepository>())
            items->setContents(sl().getShared<ItemContentRepository>());
        return items;
    });
    registry.registerLazySingleton<CollectionRepository>([] {
        return std::make_shared<CollectionRepository>(sl().getShared<CollectionRemoteDataSource>(),
                                                      sl().getShared<AppDatabase>(),
                                                      sl().getShared<Outbox>());
    });
    registry.registerLazySingleton<CollectionCubit>([] {
        auto collections =
            std::make_shared<CollectionCubit>(sl().getShared<CollectionRepository>());
        // A list that failed for want of a connection, and so shows that
        // failure, loads again as soon as the backend answers (the start-up
        // does the same when the connection is reported back).
        QObject::connect(sl().getShared<SupabaseClient>().get(), &SupabaseClient::reachedAgain,
                         collections.get(), &CollectionCubit::reloadFailed);
        return collections;
    });
    registry.registerLazySingleton<LinkEnrichment>([] {
        auto checks = std::make_shared<LinkEnrichment>(
            sl().getShared<ItemRepository>(), std::make_shared<LinkMetadataExtractionProvider>());
        // The same fetches make the items' readable copies.
        if (sl().isRegistered<ItemContentRepository>())
            checks->setContents(sl().getShared<ItemContentRepository>());
        // "Check links" of a collection's actions.
        QObject::connect(sl().getShared<CollectionCubit>().get(),
                         &CollectionCubit::linkCheckRequested, checks.get(),
                         &LinkEnrichment::checkCollectionTask);
        // An item saved offline gets its page's details once it reached the
        // backend.
        QObject::connect(sl().getShared<Outbox>().get(), &Outbox::sent, checks.get(),
                         [checks = checks.get()](const QString& kind) {
                             if (kind == item_changes::kAdd)
                                 checks->start();
                         });
        return checks;
    });
    registry.registerLazySingleton<BookmarkTransfer>([] {
        return std::make_shared<BookmarkTransfer>(sl().getShared<ItemRepository>(),
                                                  sl().getShared<CollectionRepository>(),
                                                  sl().getShared<MirroredItemContentRepository>());
    });
    registry.registerLazySingleton<ConfigsCubit>([] { return std::make_shared<ConfigsCubit>(); });

    // Keeps the device mirror to one account: wipes it when another user
    // signs in or the user signs out.
    registry.registerLazySingleton<LocalMirrorGuard>([] {
        auto guard = std::make_shared<LocalMirrorGuard>(sl().getShared<AppDatabase>());
        guard->setOnCleared([] {
            // Changes of the previous account went with its rows.
            if (sl().isCreated<Outbox>())
                sl().get<Outbox>().reset();
            if (sl().isCreated<ItemsCubit>())
                sl().get<ItemsCubit>().reset();
            if (sl().isCreated<MirroredItemContentRepository>())
                sl().get<MirroredItemContentRepository>().dropAccountWork();
            if (sl().isCreated<CollectionCubit>())
                sl().get<CollectionCubit>().reset();
            if (sl().isCreated<LinkEnrichment>())
                sl().get<LinkEnrichment>().reset();
            // The previous account's pictures go with its rows.
            ImageCacheFactory::clearCurrent();
        });
        guard->watch(sl().getShared<SupabaseClient>().get());
        return guard;
    });
}

std::shared_ptr<SupabaseClient> startServices() {
    auto client = std::make_shared<SupabaseClient>(
        AppEnv::supabaseUrl(), AppEnv::value(QStringLiteral("SUPABASE_ANON_KEY")),
        makeDefaultSessionStore(AppEnv::supabaseUrl()));
    QCoro::waitFor(client->initialize());
    setupDI(client);
    QCoro::waitFor(LocalMirrorGuard::openMirror(sl().getShared<AppDatabase>()));
    // Before anything reacts to the session: the mirror must belong to its user.
    (void)sl().get<LocalMirrorGuard>();
    // The features register their senders on the outbox, which may hold
    // changes of an earlier run.
    (void)sl().get<CollectionRepository>();
    (void)sl().get<ItemRepository>();
    (void)sl().get<MirroredItemContentRepository>();
    return client;
}

} // namespace brinka
