#include "modules/home/logic/home_logic.h"

#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/logic/auth_cubit.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/transfer/logic/link_enrichment.h"

namespace brinka {

HomeLogic::HomeLogic(QObject* parent)
    : HomeLogic(sl().find<ItemsCubit>().get(), sl().find<CollectionCubit>().get(), parent) {
    // The session check asks the backend's auth service, so it needs the
    // client too.
    if (sl().isRegistered<SupabaseClient>())
        m_authRepo = sl().find<AuthRepo>();
    m_configs = sl().find<ConfigsCubit>();
    m_checks = sl().find<LinkEnrichment>();
}

HomeLogic::HomeLogic(ItemsCubit* items, CollectionCubit* collections, QObject* parent)
    : QObject(parent), m_items(items), m_collections(collections) {}

ItemsCubit* HomeLogic::items() const {
    return m_items.data();
}

CollectionCubit* HomeLogic::collections() const {
    return m_collections.data();
}

void HomeLogic::start() {
    // The session check runs on a sign-in state holder of its own, which lives
    // with the page so that the check may finish after the page is gone.
    if (!m_auth && m_authRepo) {
        m_auth = new AuthCubit(m_authRepo, m_configs, this);
        m_auth->validateSession();
    }
    if (auto* cubit = collections())
        cubit->getPinnedCollections();
}

void HomeLogic::classBegin() {
    const auto& router = AppRouter::instance();
    if (router.routeOf(router.location()).name() == QLatin1String("/home"))
        startLibrary();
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
    // Links an import (or a run cut short) left unchecked are taken up again,
    // once the first rows are read: the walk's count is no part of the open.
    if (!m_checks)
        return;
    if (cubit->listRead()) {
        m_checks->start();
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(cubit, &ItemsCubit::listReadChanged, this, [this, once, cubit] {
        if (!cubit->listRead())
            return;
        disconnect(*once);
        if (m_checks)
            m_checks->start();
    });
}

} // namespace brinka
