#include "modules/home/logic/home_logic.h"

#include "core/di/service_registry.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/logic/auth_cubit.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/transfer/logic/link_enrichment.h"

namespace brinka {

HomeLogic::HomeLogic(QObject* parent) : QObject(parent) {}

HomeLogic::HomeLogic(ItemsCubit* items, CollectionCubit* collections, QObject* parent)
    : QObject(parent), m_items(items), m_collections(collections) {}

ItemsCubit* HomeLogic::items() const {
    if (m_items)
        return m_items;
    return sl().isRegistered<ItemsCubit>() ? sl().getShared<ItemsCubit>().get() : nullptr;
}

CollectionCubit* HomeLogic::collections() const {
    if (m_collections)
        return m_collections;
    return sl().isRegistered<CollectionCubit>() ? sl().getShared<CollectionCubit>().get() : nullptr;
}

void HomeLogic::start() {
    // The session check runs on a sign-in state holder of its own, which lives
    // with the page so that the check may finish after the page is gone.
    // The check asks the backend's auth service, so it needs the client.
    if (!m_auth && sl().isRegistered<AuthRepo>() && sl().isRegistered<SupabaseClient>()) {
        auto configs = sl().isRegistered<ConfigsCubit>() ? sl().getShared<ConfigsCubit>() : nullptr;
        m_auth = new AuthCubit(sl().getShared<AuthRepo>(), std::move(configs), this);
        m_auth->validateSession();
    }
    if (auto* cubit = collections())
        cubit->getPinnedCollections();
}

void HomeLogic::startLibrary() {
    auto* cubit = items();
    if (!cubit || m_libraryStarted)
        return;
    const auto* collectionsCubit = collections();
    const auto& interest =
        collectionsCubit ? collectionsCubit->state().collectionOfInterest : std::nullopt;
    cubit->applyStartFilter(interest && interest->id ? QVariant(*interest->id) : QVariant());
    m_libraryStarted = true;
    emit libraryStartedChanged();
    // Links an import (or a run cut short) left unchecked are taken up again.
    if (sl().isRegistered<LinkEnrichment>())
        sl().get<LinkEnrichment>().start();
}

} // namespace brinka
