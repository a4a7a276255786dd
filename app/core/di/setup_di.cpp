/*
 * Fills the service registry with factories for the app's shared services. Each factory runs on
 * the first lookup of its type, and the registry then keeps the result.
 */
#include "core/database/app_database.h"
#include "core/di/di.h"
#include "core/di/service_registry.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/files_service/data/supabase_files_repo.h"
#include "core/supabase/supabase_client.h"
#include "core/url_extraction/providers/link_metadata_extraction_provider.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/items/data/datasources/item_local_data_source.h"

namespace brinka {

void setupDI(std::shared_ptr<SupabaseClient> client) {
    auto& registry = sl();
    // The backend client is the one start-up initialised, not a new one.
    registry.registerLazySingleton<SupabaseClient>([client] { return client; });
    // Registered under the FilesService type, so callers must look it up by that and not by the
    // concrete class. The client is fetched only when the factory runs, so the order of these
    // registrations does not matter.
    registry.registerLazySingleton<FilesService>(
        [] { return std::make_shared<SupabaseFileService>(sl().getShared<SupabaseClient>()); });
    registry.registerLazySingleton<AuthRepo>([] { return std::make_shared<AuthRepo>(); });
    registry.registerLazySingleton<AppDatabase>([] { return std::make_shared<AppDatabase>(); });
    // The first lookup also creates the AppDatabase if nothing has asked for it yet, and shares
    // that instance.
    registry.registerLazySingleton<ItemLocalDataSource>(
        [] { return std::make_shared<ItemLocalDataSource>(sl().getShared<AppDatabase>()); });
    registry.registerLazySingleton<ExtractionProvider>(
        [] { return std::make_shared<LinkMetadataExtractionProvider>(); });
    registry.registerLazySingleton<ConfigsCubit>([] { return std::make_shared<ConfigsCubit>(); });
}

} // namespace brinka
