#pragma once

// The items data flow as the app wires it: the remote source handed in, the
// local source over the database handed in, the repository over both (a
// subclass of it may stand in, to watch what is asked), the delta sync and
// the state holder. This is the one place the tests build it.

#include "core/database/app_database.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"
#include "support/event_loop.h"
#include "support/settle_task.h"

#include <QtGlobal>
#include <memory>

namespace brinka::testing {

template <class Remote, class Repository = ItemRepository> class ItemsFlow {
public:
    // `pages` reads a quick add's page (none: the address only).
    ItemsFlow(std::shared_ptr<Remote> remoteSource, std::shared_ptr<AppDatabase> database,
              std::shared_ptr<ExtractionProvider> pages = nullptr)
        : remote(std::move(remoteSource)),
          local(std::make_shared<ItemLocalDataSource>(std::move(database))),
          repository(std::make_shared<Repository>(remote, local)),
          sync(std::make_shared<ItemsSync>(repository)),
          cubit(std::make_shared<ItemsCubit>(repository, sync, std::move(pages))) {}
    ItemsFlow(const ItemsFlow&) = delete;
    ItemsFlow& operator=(const ItemsFlow&) = delete;

    std::shared_ptr<Remote> remote;
    std::shared_ptr<ItemLocalDataSource> local;
    std::shared_ptr<Repository> repository;
    std::shared_ptr<ItemsSync> sync;
    std::shared_ptr<ItemsCubit> cubit;

    // Sends what the outbox holds, and returns once it tried every entry.
    void sendWaiting() { settle(repository->outbox().flush()); }

    QList<ItemModel> localItems(std::optional<ItemsFilterModel> filter = std::nullopt) {
        return settle(local->getItems(std::move(filter)));
    }

    // Takes the flow down and returns once no run of it is under way, so
    // nothing it started can write into the next test's database or
    // preferences. The state holder is closed and reset first: a run that
    // goes on publishes and writes nothing, and a delta drops its rows.
    // Every run holds the repository (or the sync, which holds it) for as
    // long as it can still reach the database or the backend, and one that
    // holds neither stops once the state holder is gone; so once nothing
    // but this flow holds the repository, every run has ended.
    void finish() {
        if (!cubit)
            return;
        cubit->close();
        cubit->reset();
        std::weak_ptr<ItemRepository> held = repository;
        cubit.reset();
        sync.reset();
        repository.reset();
        if (!runEventsUntil([&held] { return held.expired(); }))
            qWarning("the items flow still had runs under way when it was taken down");
    }
};

} // namespace brinka::testing
