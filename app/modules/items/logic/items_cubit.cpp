/*
 * Keeps the filtered list of items for the views and runs the changes made to them. Reads start in
 * loadFromDb, which asks the repository for the filter's first rows, and end in showList, which
 * marks the rows and publishes them; fetchMoreTask adds further pages at the end. Changes pass
 * through runChange, which reports loading, awaits the repository, reads the list again and then
 * reports the outcome. Signals from the sync, the outbox and the repository lead back to the same
 * reads, so the local database stays the source of what is shown. m_state and m_list must hold the
 * same rows, and code that touches the cubit after a wait must first check that it still exists.
 */
#include "modules/items/logic/items_cubit.h"

#include "core/logging/log_categories.h"
#include "core/logging/startup_phases.h"

#include "modules/items/data/items_outbox.h"

#include "core/helpers/publish_state.h"

#include "core/ui/qml_singleton.h"

#include "modules/collections/logic/collection_cubit.h"

#include "core/di/service_registry.h"
#include "modules/collections/logic/collection_value.h"
#include "modules/items/data/item_content_repository.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/items/extraction/item_extraction.h"
#include "modules/items/logic/item_form.h"
#include "modules/items/logic/items_sync.h"
#include "modules/items/logic/readable_copy.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <array>
#include <type_traits>

namespace brinka {

namespace {

// An invalid or null id (undefined or null from QML) means no collection. Otherwise the model
// carries the id and nothing else: 7 gives a collection with id 7 and no name, so don't take it
// for a loaded one. A value that is not a number becomes id 0.
std::optional<CollectionModel> collectionWithId(const QVariant& id) {
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    CollectionModel collection;
    collection.id = id.toLongLong();
    return collection;
}

} // namespace

ItemsCubit::ItemsCubit(std::shared_ptr<ItemRepository> repository, std::shared_ptr<ItemsSync> sync,
                       std::shared_ptr<ExtractionProvider> pages, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_sync(std::move(sync)),
      m_pages(std::move(pages)), m_list(this) {
    // The list follows the sync page by page.
    connect(m_sync.get(), &ItemsSync::pageStored, this, [this](const QStringList& deleted) {
        // The read is started, not awaited, so itemsRemoved can reach its listeners while the list
        // still holds the deleted rows. Listeners have to go by the ids they are given, not by
        // what the list shows.
        loadFromDb();
        if (!deleted.isEmpty())
            emit itemsRemoved(deleted);
    });
    m_list.setFetchMore([this] { fetchMore(); });
    connect(m_sync.get(), &ItemsSync::progressChanged, this, &ItemsCubit::syncProgressChanged);
    // The clock on a row whose change waits (a bulk change waits for each
    // of its rows), and the rows the backend answered for (a new item has
    // the backend's id now). A row that stops waiting without being sent (a
    // refused change discarded) is read again as the discard put it back.
    Outbox* outbox = &m_repository->outbox();
    // Rebuilds the whole set from the outbox's entries instead of adjusting it, so one row named
    // by two changes keeps its clock until both are gone.
    connect(outbox, &Outbox::changed, this, [this, outbox] {
        QSet<QString> waiting;
        for (const auto& entry : outbox->entries()) {
            if (!entry.kind.startsWith(item_changes::kPrefix))
                continue;
            for (const auto& row : entry.rows())
                waiting.insert(row);
        }
        // The outbox may change without the set of rows changing, as when a second change to a
        // waiting row is queued. Nothing needs publishing then.
        if (waiting == m_waiting)
            return;
        // True when a row waited before and no longer does. From {a, b} to {b} it is true and the
        // rows are read again; from {a} to {a, b} it is false and new marks on the held rows are
        // enough.
        const bool someLeft =
            std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                        [&waiting](const QString& id) { return !waiting.contains(id); });
        // Set before remark(), since showList takes the clocks from m_waiting.
        m_waiting = waiting;
        remark();
        if (someLeft)
            refreshShown();
    });
    connect(outbox, &Outbox::sent, this, [this](const QString& kind) {
        if (!kind.startsWith(item_changes::kPrefix))
            return;
        // Two separate refreshes: this one marks the held rows as soon as the set of conflicted
        // ids is found to differ, while refreshShown reads the rows themselves a moment later.
        readConflictedIds();
        refreshShown();
    });
    // Not narrowed to item changes as the two handlers above are: a dropped change of another kind
    // costs one extra read.
    connect(outbox, &Outbox::dropped, this, [this] { refreshShown(); });
    // Rows an import or a check of links wrote.
    connect(m_repository.get(), &ItemRepository::changed, this, &ItemsCubit::refreshShown);
}

ItemsCubit::~ItemsCubit() = default;

// ---- state -----------------------------------------------------------------

void ItemsCubit::publish(ItemsState next) {
    // The handlers read m_state, as next has been moved away by then. Rows and total each have a
    // handler that hands the list both values, because either may change alone: an item deleted
    // outside the window turns a total of 120 into 119 and leaves the rows as they were.
    publishState(
        this, m_state, std::move(next),
        watch(&ItemsState::itemsRequestStatus,
              [this] {
                  // The list is updated before the signal goes out, so a handler in QML that looks
                  // at the model finds the new rows. A status without data empties the list.
                  m_list.setItems(m_state.itemsRequestStatus.data().value_or(QList<ItemModel>{}),
                                  m_state.total);
                  emit itemsRequestStatusChanged();
              }),
        watch(&ItemsState::total,
              [this] {
                  m_list.setItems(m_state.itemsRequestStatus.data().value_or(QList<ItemModel>{}),
                                  m_state.total);
              }),
        watch(&ItemsState::listRead, &ItemsCubit::listReadChanged),
        watch(&ItemsState::postItemStatus, &ItemsCubit::postItemStatusChanged),
        watch(&ItemsState::filter, &ItemsCubit::filterChanged));
}

QString ItemsCubit::searchQ() const {
    return m_state.filter ? m_state.filter->searchQ.value_or(QString()) : QString();
}

// Without a collection in the filter this is an invalid QVariant, which QML sees as undefined,
// rather than an id of 0.
QVariant ItemsCubit::parentId() const {
    return m_state.filter && m_state.filter->parentId ? QVariant(*m_state.filter->parentId)
                                                      : QVariant();
}

// No filter at all reads as the category All.
int ItemsCubit::itemCategory() const {
    return static_cast<int>(m_state.filter ? m_state.filter->itemCategory : ItemCategory::All);
}

// Progress is read straight from the sync and not kept in ItemsState; syncProgressChanged passes
// on the sync's own signal.
int ItemsCubit::syncDone() const {
    return m_sync->progress().done;
}

int ItemsCubit::syncTotal() const {
    return m_sync->progress().total;
}

// Looks through the held window only, so nullopt means "not among the rows held" and not "no such
// item"; findItem goes on to the database. The result is a copy that later changes of the list
// don't reach.
std::optional<ItemModel> ItemsCubit::shownItem(const QString& id) const {
    const auto& shown = m_state.itemsRequestStatus.data();
    if (!shown)
        return std::nullopt;
    for (const auto& item : *shown) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// Asks the outbox at the moment of the call, so the key tells whether changes are held back now,
// not when the item was saved.
QString ItemsCubit::savedMessageKey() const {
    return m_repository->outbox().holding() ? QStringLiteral("item_saved_offline")
                                            : QStringLiteral("item_saved");
}

// The held row is preferred as it needs no read. The id comes by value because a coroutine may
// outlive the caller's string.
QCoro::Task<std::optional<ItemModel>> ItemsCubit::findItem(QString id) {
    if (auto shown = shownItem(id))
        co_return shown;
    const auto repository = m_repository;
    co_return co_await repository->item(std::move(id));
}

// The local shared pointer keeps the repository alive through the wait, and nothing after it
// touches the cubit, so no QPointer is needed here.
QCoro::Task<std::optional<ItemModel>> ItemsCubit::findSavedAddress(QString url, QString exceptId) {
    const auto repository = m_repository;
    co_return co_await repository->itemWithAddress(std::move(url), std::move(exceptId));
}

QCoro::Task<QList<ItemModel>> ItemsCubit::duplicatesTask() {
    const auto repository = m_repository;
    co_return co_await repository->duplicates();
}

QCoro::Task<QStringList> ItemsCubit::tagSuggestions(QString prefix, QStringList chosen, int limit) {
    const auto repository = m_repository;
    const QList<TagUse> uses = co_await repository->tagUses();
    co_return item_form::suggestTags(uses, prefix, chosen, limit);
}

void ItemsCubit::resetPostStatus() {
    publishPostStatus(UiStatus::initial);
}

// Work in progress is stopped before anything is emptied, so that it does not fill the state
// again. The two id sets are cleared along with the state: showList would otherwise mark the next
// rows from the old ones. The blank state also takes the filter away.
void ItemsCubit::reset() {
    m_sync->stop();
    m_repository->dropAccountWork();
    m_repository->outbox().reset();
    m_waiting.clear();
    m_conflicted.clear();
    publish(ItemsState{});
}

// Stops the same work as reset() but leaves the outbox, the id sets and the published state as
// they are.
void ItemsCubit::close() {
    m_sync->stop();
    m_repository->dropAccountWork();
}

// ---- filter ----------------------------------------------------------------

bool ItemsCubit::applyFilter(const ItemsFilterModel& filter) {
    // An equal filter changes nothing and starts no read; the return value tells the caller which
    // it was.
    if (m_state.filter == filter)
        return false;
    // The filter has to be in m_state before loadFromDb runs, as that is where it takes it from.
    // The old rows stay on show until the new ones are read.
    publish(m_state.copyWith(std::nullopt, std::nullopt, filter));
    // Every page that shows items relies on this: the list follows its
    // filter. It reads the mirror only: sending and deltas happen when the
    // sync scheduler says.
    loadFromDb();
    return true;
}

// Emptying the text takes the search out of the filter instead of searching for an empty string.
// The new value travels inside a function so that copyWith can tell "set to none" from "leave
// alone", which is what the empty {} says for the collection.
void ItemsCubit::setSearchText(const QString& text) {
    const std::optional<QString> search =
        text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(std::nullopt, {}, [search] { return search; }));
    else
        applyFilter(ItemsFilterModel{search, std::nullopt, ItemCategory::All});
}

// The number must be that of an ItemCategory value, since it is cast as it comes. An existing
// filter keeps its search text.
void ItemsCubit::setCategory(int category) {
    const auto value = static_cast<ItemCategory>(category);
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(value));
    else
        applyFilter(ItemsFilterModel{std::nullopt, std::nullopt, value});
}

// Pairs the collection's id with the category None; leaveCollection recognises an open collection
// by that same pair, so change the two together. A search text already set goes on applying inside
// the collection.
void ItemsCubit::openCollection(qint64 collectionId) {
    const std::optional<qint64> id = collectionId;
    if (m_state.filter)
        applyFilter(m_state.filter->copyWith(ItemCategory::None, [id] { return id; }));
    else
        applyFilter(ItemsFilterModel{std::nullopt, id, ItemCategory::None});
}

// May be called again with the same collections: UniqueConnection refuses a second identical
// connection. It can compare member functions but not lambdas, so the slots here have to stay
// member functions.
void ItemsCubit::followCollections(CollectionCubit* collections) {
    connect(collections, &CollectionCubit::collectionOpened, this, &ItemsCubit::openCollection,
            Qt::UniqueConnection);
    // The rows show their collection's name and icon as the mirror's
    // collections have them: a load or rename of the collections (which may
    // land after the rows, as on a new device) shows on the held rows too.
    connect(collections, &CollectionCubit::getCollectionsChanged, this, &ItemsCubit::refreshShown,
            Qt::UniqueConnection);
}

// Goes back to the default filter only if this very collection is open. With the filter at (None,
// 7), leaving 7 resets it, search text included, and leaving 8 does nothing. A start filter on
// collection 7 has the category All and is left alone.
void ItemsCubit::leaveCollection(qint64 collectionId) {
    if (m_state.filter && m_state.filter->itemCategory == ItemCategory::None &&
        m_state.filter->parentId == collectionId)
        applyFilter(ItemsFilterModel{});
}

// Publishes the filter without applyFilter, which would start a read of its own just before the
// one that initTask begins with.
void ItemsCubit::applyStartFilter(const QVariant& collectionOfInterestId) {
    const auto collection = collectionWithId(collectionOfInterestId);
    const ItemsFilterModel filter{std::nullopt, collection ? collection->id : std::nullopt,
                                  ItemCategory::All};
    if (m_state.filter != filter)
        publish(m_state.copyWith(std::nullopt, std::nullopt, filter));
    init();
}

// ---- loading and sync ------------------------------------------------------

void ItemsCubit::showList(QList<ItemModel> rows, int total) {
    // Marks are worked out anew each time from the two id sets, whatever the rows came with. This
    // is what lets remark() pass the held rows through here again.
    for (auto& row : rows) {
        const QString id = row.id.value_or(QString());
        row.waiting = m_waiting.contains(id);
        row.conflicted = m_conflicted.contains(id);
    }
    // Starting from a copy of the state keeps the filter and the post status.
    ItemsState next = m_state;
    // No rows gives initial, not success. It is listRead that tells a list found empty from one
    // not read yet.
    next.itemsRequestStatus = rows.isEmpty() ? RequestStatus<ItemModel>::initial()
                                             : RequestStatus<ItemModel>::success(rows);
    next.total = total;
    next.listRead = true;
    publish(std::move(next));
    markStartupPhase("first page");
}

// The next page goes after the rows held, in place: neither the state's rows
// nor the model's are copied or compared for it.
void ItemsCubit::appendPage(QList<ItemModel> page) {
    // The same marks as in showList; a new kind of mark has to be added in both places.
    for (auto& row : page) {
        const QString id = row.id.value_or(QString());
        row.waiting = m_waiting.contains(id);
        row.conflicted = m_conflicted.contains(id);
    }
    // Changes m_state in place, around publish(), so the list and the signal are seen to by hand
    // below. The status must already hold rows, as its data is dereferenced next; fetchMoreTask
    // checks that first.
    m_state.itemsRequestStatus.appendData(page);
    const int held = static_cast<int>(m_state.itemsRequestStatus.data()->size());
    // The total dates from the last full read, and rows may have come in since. If it says 60 and
    // 70 rows are now held, 70 is used, so the total never falls below the rows on show.
    m_state.total = std::max(m_state.total, held);
    m_list.appendItems(page, m_state.total);
    emit itemsRequestStatusChanged();
}

namespace {

// A missing filter, a missing search and an empty one count as the same text when loadFromDb
// compares them.
QString searchTextOf(const std::optional<ItemsFilterModel>& filter) {
    return filter && filter->searchQ ? *filter->searchQ : QString();
}

} // namespace

// The list holds a window: the filter's first rows, a page more each time the
// view reaches their end. The database answers in the order it was asked, so
// a reload asked while a page is read comes after it and keeps it. A search
// first has its index caught up by the writer, so a reload for another
// search text may answer after the newer one: it is dropped.
QCoro::Task<void> ItemsCubit::loadFromDb() {
    // The filter and the account's token are taken before the wait, so the answer can be judged
    // against what was asked.
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const StopToken account = repository->accountToken();
    const std::optional<ItemsFilterModel> filter = m_state.filter;
    int limit = kListPage;
    // Under the same filter the read covers the rows already held, so a reload doesn't cut short a
    // list someone has scrolled down. If a page were 50 rows, 150 held rows with another page on
    // its way would ask for 200. A new filter starts again at one page.
    if (filter == m_shownFilter)
        limit = std::max(kListPage, m_list.count() + (m_fetching ? kListPage : 0));
    try {
        const auto window = co_await repository->firstItems(filter, limit);
        // The order matters: self must be tested before m_state is touched. A stopped account
        // means the rows belong to a session that has ended.
        if (!self || account.stopped() || searchTextOf(filter) != searchTextOf(m_state.filter))
            co_return;
        // Recorded before the rows are shown, because showing them may make the view ask for more,
        // and fetchMoreTask refuses while the shown filter differs from the current one.
        m_shownFilter = filter;
        showList(window.items, window.total);
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("Reading the local items failed: ") + QString::fromUtf8(error.what());
    }
}

// Publishes the held rows again with fresh marks and no read. Without the check for rows, a
// loading or error status would be turned into initial by showList.
void ItemsCubit::remark() {
    const auto& shown = m_state.itemsRequestStatus.data();
    if (shown && !shown->isEmpty())
        showList(*shown, m_state.total);
}

// Callers that read the list right afterwards pass false for remarkShown, which spares the list a
// separate change for the marks alone.
QCoro::Task<void> ItemsCubit::readConflictedIds(bool remarkShown) {
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    try {
        const auto ids = co_await repository->conflictedIds();
        // An unchanged set ends here, so the rows are not published again for nothing.
        if (!self || ids == m_conflicted)
            co_return;
        m_conflicted = ids;
        if (remarkShown)
            remark();
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("Reading the conflict notes failed: ") +
                                            QString::fromUtf8(error.what());
    }
}

void ItemsCubit::loadConflicts(const QString& id, const QJSValue& done) {
    loadConflictsTask(id, done);
}

namespace {

// Turns a stored value into text for the conflict notes: ["a", "b"] becomes "a, b" and the number
// 12 becomes "12" with no decimals. Null and objects have no text of their own and give an empty
// string.
QString shownValue(const QJsonValue& value) {
    if (value.isArray())
        return value.toVariant().toStringList().join(QStringLiteral(", "));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toVariant().toLongLong());
    return value.toString();
}

} // namespace

// The callback is called after a failed read too, with an empty list, so the caller isn't left
// waiting. It is not called if the cubit has gone meanwhile.
QCoro::Task<void> ItemsCubit::loadConflictsTask(QString id, QJSValue done) {
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    QVariantList notes;
    try {
        const auto conflicts = co_await repository->conflictsOf(std::move(id));
        // A collection is shown by its name, as the mirror knows it.
        QList<qint64> named;
        for (const auto& conflict : conflicts) {
            if (conflict.field != QLatin1String("parent_id"))
                continue;
            // Ids from both sides are gathered first, so that one lookup names them all. A side
            // that is null, meaning no collection, has nothing to look up.
            for (const auto& value : {conflict.mine, conflict.theirs}) {
                if (value.isDouble())
                    named.append(value.toInteger());
            }
        }
        auto naming = repository->collectionNames(std::move(named));
        const QHash<qint64, QString> names = co_await std::move(naming);
        // A parent_id of 7 is shown as the collection's name if the lookup found one and as "7" if
        // not. Other fields go straight to shownValue.
        const auto shown = [&names](const QString& field, const QJsonValue& value) {
            if (field == QLatin1String("parent_id") && value.isDouble() &&
                names.contains(value.toInteger()))
                return names.value(value.toInteger());
            return shownValue(value);
        };
        for (const auto& conflict : conflicts)
            notes.append(
                QVariantMap{{QStringLiteral("field"), conflict.field},
                            {QStringLiteral("mine"), shown(conflict.field, conflict.mine)},
                            {QStringLiteral("theirs"), shown(conflict.field, conflict.theirs)}});
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << QStringLiteral("Reading the conflict notes failed: ") +
                                            QString::fromUtf8(error.what());
    }
    // An object that no QML engine knows has no qjsEngine; the callback then gets undefined in
    // place of the list.
    if (self && done.isCallable())
        done.call({qjsEngine(this) ? qjsEngine(this)->toScriptValue(notes) : QJSValue()});
}

void ItemsCubit::resolveConflict(const QString& id, const QString& field, bool keepMine) {
    resolveConflictTask(id, field, keepMine);
}

QCoro::Task<void> ItemsCubit::resolveConflictTask(QString id, QString field, bool keepMine) {
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const auto resolved =
        co_await repository->resolveConflict(std::move(id), std::move(field), keepMine);
    if (!self)
        co_return;
    // A refusal is logged and the reads below still run, so the list ends up showing what the
    // database holds either way.
    if (!resolved)
        qCWarning(lcItems).noquote() << resolved.error().message;
    // The mark leaves with the value kept, in one change of the list.
    co_await readConflictedIds(false);
    if (self)
        co_await loadFromDb();
}

// Gathers bursts of signals into one read. The first call starts a 300 ms timer and calls during
// that time are absorbed; they don't push it back, so a steady stream of signals still gets its
// reads.
void ItemsCubit::refreshShown() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(300, this, [this] {
        // Cleared before the read starts, so a change arriving while the database is being read
        // schedules another read instead of being lost.
        m_refreshPending = false;
        loadFromDb();
    });
}

QCoro::Task<void> ItemsCubit::fetchMoreTask() {
    const auto& held = m_state.itemsRequestStatus.data();
    // Nothing is fetched while a page is on its way, when no rows are held, or when all are: 50 of
    // 120 goes on, 120 of 120 stops. The last test covers a filter whose own rows are not in yet,
    // when the last held row still belongs to the old one.
    if (m_fetching || !held || held->isEmpty() || held->size() >= m_state.total ||
        m_shownFilter != m_state.filter)
        co_return;
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const StopToken account = repository->accountToken();
    const std::optional<ItemsFilterModel> filter = m_state.filter;
    // The page is asked for by the key of the last row, not by a count, so rows added or removed
    // higher up don't shift it. It is copied now because held refers into m_state, which can
    // change during the wait.
    const ItemsKey after = listKeyOf(held->last());
    m_fetching = true;
    QList<ItemModel> page;
    try {
        // Copies are moved into the call, as filter and after are still needed for the comparison
        // once the page is here.
        std::optional<ItemsFilterModel> asked = filter;
        ItemsKey from = after;
        page = co_await repository->itemsAfter(std::move(asked), std::move(from), kListPage);
    } catch (const std::exception& error) {
        // The page stays empty after a failure, so the check below clears m_fetching and the view
        // can ask again.
        qCWarning(lcItems).noquote()
            << QStringLiteral("Reading the local items failed: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (account.stopped() || page.isEmpty()) {
        m_fetching = false;
        co_return;
    }
    // Looks at the state afresh after the wait. Say 50 rows were held and a reload meanwhile
    // brought 100: the last key is another one, and adding rows 51 to 100 would show them twice.
    const auto& now = m_state.itemsRequestStatus.data();
    if (!now || now->isEmpty() || m_shownFilter != filter || listKeyOf(now->last()) != after) {
        // The rows held changed meanwhile: the page may not follow them.
        m_fetching = false;
        // Starts over from the rows held now. The flag has to be cleared first or the new call
        // would return at once, and queuing it lets the present one finish.
        QMetaObject::invokeMethod(this, &ItemsCubit::fetchMore, Qt::QueuedConnection);
        co_return;
    }
    // Still fetching while the rows go in: a view asking for more from
    // inside the change waits for the next turn.
    appendPage(std::move(page));
    m_fetching = false;
}

QCoro::Task<void> ItemsCubit::initTask() {
    qCDebug(lcItems).noquote() << QStringLiteral("INIT #### ITEMS");
    QPointer<ItemsCubit> self(this);
    // The local rows come first, so the list has something to show before any sync begins.
    co_await loadFromDb();
    if (!self)
        co_return;
    // Changes kept from an earlier run go out now.
    m_repository->outbox().appended();
    // Not awaited: the marks are put on the rows whenever the answer comes, and the sync needn't
    // wait for it.
    readConflictedIds();
    // A device that has never synced waits for a full sync; any other shows what it has and
    // catches up in the background.
    if (!m_sync->lastSyncedAt())
        co_await runInitialSync();
    else
        syncInBackground();
}

QCoro::Task<bool> ItemsCubit::runInitialSync() {
    QPointer<ItemsCubit> self(this);
    const auto sync = m_sync;
    const StopToken account = m_repository->accountToken();
    const auto& shown = m_state.itemsRequestStatus.data();
    // Loading is published only over an empty list; rows already held stay visible during the
    // sync.
    if (!shown || shown->isEmpty())
        publish(m_state.copyWith(RequestStatus<ItemModel>::loading()));
    const auto result = co_await sync->full();
    // An account stopped during the sync publishes neither rows nor an error, so nothing of it
    // lands in the state that follows.
    if (!self || account.stopped())
        co_return false;
    // Only Failed shows an error. Other outcomes read the list, which also replaces the loading
    // status, and the result itself decides what is returned.
    if (result.outcome == ItemsSync::Outcome::Failed) {
        publish(m_state.copyWith(RequestStatus<ItemModel>::error(result.error)));
        co_return false;
    }
    co_await loadFromDb();
    co_return bool(result);
}

QCoro::Task<void> ItemsCubit::syncInBackgroundTask() {
    qCDebug(lcItems).noquote() << QStringLiteral("Sync in background");
    QPointer<ItemsCubit> self(this);
    const auto sync = m_sync;
    // A shared pointer to the outbox, so that it outlives the flush even if the cubit and its
    // repository go away.
    const auto outbox = m_repository->sharedOutbox();
    // This device's changes first: the delta then brings the rows as the
    // backend has them with those changes.
    co_await outbox->flush();
    if (!self)
        co_return;
    // A failed delta is silent: the list stays as the mirror has it.
    const auto result = co_await sync->delta();
    if (self && result)
        co_await loadFromDb();
}

QCoro::Task<void> ItemsCubit::refreshTask() {
    // Before the first sync a refresh shows loading and errors as runInitialSync does; after it, a
    // refresh that fails leaves the list untouched.
    if (!m_sync->lastSyncedAt())
        co_await runInitialSync();
    else
        co_await syncInBackgroundTask();
}

// ---- changes ---------------------------------------------------------------

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class Change>
QCoro::Task<ItemsCubit::ChangeOutcome> ItemsCubit::runChange(Change change) {
    // change is called with the repository and returns a task whose result is false when the
    // change was refused. It is a by-value parameter, so it and its captures live in this
    // coroutine until the wait is over.
    QPointer<ItemsCubit> self(this);
    const auto repository = m_repository;
    const StopToken account = repository->accountToken();
    publishPostStatus(UiStatus::loading);
    try {
        auto result = co_await change(*repository);
        // Dropped publishes no status: either there is no cubit to publish to, or the state now
        // belongs to another session.
        if (!self || account.stopped())
            co_return ChangeOutcome::Dropped;
        // A refused change skips the reread, since the list is taken to be as it was.
        if (!result) {
            publishPostStatus(UiStatus::error);
            co_return ChangeOutcome::Failed;
        }
        // Success is reported after the reread, so whoever reacts to it finds the change in the
        // list. loadFromDb catches its own errors, so a failed read doesn't make a stored change
        // look unsaved.
        co_await loadFromDb();
        if (!self)
            co_return ChangeOutcome::Dropped;
        publishPostStatus(UiStatus::success);
        co_return ChangeOutcome::Saved;
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("Saving an item change failed: ") + QString::fromUtf8(error.what());
        if (self)
            publishPostStatus(UiStatus::error);
    }
    co_return ChangeOutcome::Failed;
}

namespace {

// Why a save's fetch gave no page: the provider keeps no more than that.
const QString kFetchFailed = QStringLiteral("the page could not be fetched");

// The repository's add, keeping the new item's id for the caller.
QCoro::Task<Either<ItemModel>> addNoting(ItemRepository& repo, ItemModel item,
                                         std::shared_ptr<QString> added) {
    // runChange hands back an outcome and not the stored item, so the new id leaves through the
    // shared string. It stays empty if the add is refused.
    auto stored = co_await repo.add(std::move(item));
    if (stored)
        *added = stored->id.value_or(QString());
    co_return stored;
}

} // namespace

void ItemsCubit::setContents(std::shared_ptr<ItemContentRepository> contents) {
    m_contents = std::move(contents);
    emit contentsChanged();
}

QCoro::Task<ItemsCubit::ChangeOutcome> ItemsCubit::addItemTask(ItemModel item) {
    // Named: g++ 12 destroys a temporary argument of an awaited coroutine twice.
    std::optional<ItemExtraction> noPage;
    co_return co_await addItemWithPage(std::move(item), std::move(noPage));
}

QCoro::Task<ItemsCubit::ChangeOutcome> ItemsCubit::addItemTask(ItemModel item,
                                                               ItemExtraction page) {
    std::optional<ItemExtraction> fetched = std::move(page);
    co_return co_await addItemWithPage(std::move(item), std::move(fetched));
}

QCoro::Task<ItemsCubit::ChangeOutcome>
ItemsCubit::addItemWithPage(ItemModel item, std::optional<ItemExtraction> page) {
    QPointer<ItemsCubit> self(this);
    // Held in a local, so a setContents during the wait doesn't alter where this item's copy goes.
    const auto contents = m_contents;
    auto added = std::make_shared<QString>();
    auto change = [item, added](ItemRepository& repo) { return addNoting(repo, item, added); };
    const auto outcome = co_await runChange(std::move(change));
    // A saved item without an id ends here as well: there would be nothing to file the copy under
    // or to announce.
    if (outcome != ChangeOutcome::Saved || added->isEmpty())
        co_return outcome;
    // The copy is dealt with before itemAdded goes out, so a listener that opens the item at once
    // finds that step done. The cubit may go away during it, hence the check that follows.
    if (contents && page)
        co_await keepReadableCopy(contents, *added, std::move(page->article), kFetchFailed);
    if (self)
        emit itemAdded(*added);
    co_return outcome;
}

// Returns true only if the page gave an article. Once the item is found, the rest works on locals,
// so it can finish without the cubit.
QCoro::Task<bool> ItemsCubit::getCopyAgainTask(QString id) {
    const auto contents = m_contents;
    const auto pages = m_pages;
    if (!contents || !pages)
        co_return false;
    QString asked = id;
    const std::optional<ItemModel> item = co_await findItem(std::move(asked));
    if (!item || !item->url || item->url->isEmpty())
        co_return false;
    try {
        QString forgotten = id;
        // The old copy must be forgotten before the page is fetched; if that fails, the fetch is
        // not attempted.
        const auto forgot = co_await contents->forgetCopy(std::move(forgotten));
        if (!forgot) {
            qCWarning(lcItems).noquote()
                << "A readable copy was not forgotten:" << forgot.error().message;
            co_return false;
        }
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << "A readable copy was not forgotten:" << error.what();
        co_return false;
    }
    const ItemExtraction page = co_await pages->extract(*item->url);
    // Called without an article too, with the reason for its absence passed along.
    co_await keepReadableCopy(contents, id, page.article, kFetchFailed);
    co_return page.article.has_value();
}

QCoro::Task<ItemsCubit::ChangeOutcome>
ItemsCubit::addItemFromUrlTask(std::optional<CollectionModel> collection, QString url,
                               QString fallbackTitle) {
    QPointer<ItemsCubit> self(this);
    // Published here already because fetching the page comes before runChange, which would
    // otherwise be the first to show that something is going on.
    publishPostStatus(UiStatus::loading);
    try {
        const auto pages = m_pages;
        // Not in a conditional expression: g++ 12 miscompiles an await
        // inside one.
        std::optional<ItemExtraction> page;
        // Without a provider, page stays empty: the item is built from the address alone and no
        // readable copy is kept.
        if (pages)
            page = co_await pages->extract(url);
        if (!self)
            co_return ChangeOutcome::Dropped;
        // value_or copies the page, which is still needed whole for addItemWithPage below.
        ItemModel item = itemFromExtraction(url, page.value_or(ItemExtraction::empty()));
        item = item.copyWith(collection);
        // The page's own title wins. The fallback is used when the page has none or an empty one.
        if (!fallbackTitle.isEmpty() && (!item.title || item.title->isEmpty()))
            item.title = fallbackTitle;
        co_return co_await addItemWithPage(item, std::move(page));
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote()
            << QStringLiteral("Adding from a link failed: ") + QString::fromUtf8(error.what());
        if (self)
            publishPostStatus(UiStatus::error);
    }
    co_return ChangeOutcome::Failed;
}

QCoro::Task<ItemsCubit::ChangeOutcome>
ItemsCubit::updateItemTask(ItemModel item, std::optional<QString> removedThumbnail) {
    // An item that was never stored has no id to change. This returns before runChange, so the
    // post status doesn't move.
    if (!item.id)
        co_return ChangeOutcome::Failed;
    ItemUpdate changes;
    changes.title = item.title;
    changes.description = item.description;
    changes.tags = item.tags;
    const std::optional<qint64> collectionId = item.collection ? item.collection->id : std::nullopt;
    // Wrapped in a function, as the color is below, so that nullopt can be passed on as a value:
    // the item is in no collection.
    changes.collectionId = [collectionId] { return collectionId; };
    changes.contentType = item.contentType;
    changes.thumbnailUrl = item.thumbnailUrl;
    changes.url = item.url;
    changes.platform = item.platform;
    changes.relatedLinks = item.relatedLinks;
    changes.color = [color = item.color] { return color; };
    changes.removedThumbnail = std::move(removedThumbnail);
    changes.collection = item.collection;
    changes.clearsEmptied = true;
    changes.expectedUpdatedAt = item.updatedAtExact;

    // Copies what it needs, since it runs inside another coroutine. The pin goes along unchanged;
    // togglePinItemTask is the one that flips it.
    auto change = [id = *item.id, pinned = item.isPinned, changes](ItemRepository& repo) {
        return repo.edit(id, pinned, changes);
    };
    co_return co_await runChange(std::move(change));
}

QCoro::Task<ItemsCubit::ChangeOutcome> ItemsCubit::togglePinItemTask(ItemModel item) {
    if (!item.id)
        co_return ChangeOutcome::Failed;
    // The new state is the opposite of the item passed in, not of the stored one: an item with
    // isPinned false asks for true, however often that same copy is sent.
    auto change = [id = *item.id, pinned = !item.isPinned](ItemRepository& repo) {
        return repo.setPinned(id, pinned);
    };
    co_return co_await runChange(std::move(change));
}

QCoro::Task<ItemsCubit::ChangeOutcome>
ItemsCubit::deleteItemTask(QString id, std::optional<QString> thumbnailUrl) {
    auto change = [id, thumbnailUrl](ItemRepository& repo) {
        return repo.remove(id, thumbnailUrl);
    };
    const auto outcome = co_await runChange(std::move(change));
    // By now the reread is done and the row has left the list. Saved is returned only after
    // runChange has found the cubit still there, so it also serves as that check before the
    // signal.
    if (outcome == ChangeOutcome::Saved)
        emit itemsRemoved({id});
    co_return outcome;
}

QCoro::Task<ItemsCubit::ChangeOutcome> ItemsCubit::bulkDeleteItemsTask(QStringList ids) {
    auto change = [ids](ItemRepository& repo) { return repo.removeAll(ids); };
    const auto outcome = co_await runChange(std::move(change));
    // The ids asked for are announced in one signal, so a selection can drop them together.
    if (outcome == ChangeOutcome::Saved)
        emit itemsRemoved(ids);
    co_return outcome;
}

QCoro::Task<ItemsCubit::ChangeOutcome>
ItemsCubit::bulkUpdateCollectionTask(QStringList ids, std::optional<CollectionModel> collection) {
    // Without a collection the items are moved to no parent. The model is passed next to its id,
    // and one from collectionWithId has nothing but that id.
    const std::optional<qint64> parentId = collection ? collection->id : std::nullopt;
    auto change = [ids, parentId, collection](ItemRepository& repo) {
        return repo.moveAll(ids, parentId, collection);
    };
    co_return co_await runChange(std::move(change));
}

// ---- QML entry points ------------------------------------------------------

// By id: the row may be outside the window (the side sheet keeps it open).
void ItemsCubit::togglePinItem(const QString& id) {
    togglePinById(id);
}

void ItemsCubit::deleteItem(const QString& id) {
    deleteById(id);
}

QCoro::Task<void> ItemsCubit::togglePinById(QString id) {
    QPointer<ItemsCubit> self(this);
    // An item found neither in the window nor in the database ends this quietly, as there is no
    // pin state to flip.
    const auto item = co_await findItem(std::move(id));
    if (self && item)
        co_await togglePinItemTask(*item);
}

QCoro::Task<void> ItemsCubit::deleteById(QString id) {
    QPointer<ItemsCubit> self(this);
    QString asked = id;
    const auto item = co_await findItem(std::move(asked));
    if (!self)
        co_return;
    // Unlike the pin, a delete goes ahead even if the item wasn't found; there is just no
    // thumbnail to name with it.
    std::optional<QString> thumbnail = item ? item->thumbnailUrl : std::nullopt;
    co_await deleteItemTask(std::move(id), std::move(thumbnail));
}

void ItemsCubit::bulkUpdateCollection(const QStringList& ids, const QVariant& collectionId,
                                      const QJSValue& done) {
    bulkMoveAndReport(ids, collectionWithId(collectionId), done);
}

QCoro::Task<void> ItemsCubit::bulkMoveAndReport(QStringList ids,
                                                std::optional<CollectionModel> collection,
                                                QJSValue done) {
    QPointer<ItemsCubit> self(this);
    const auto outcome = co_await bulkUpdateCollectionTask(std::move(ids), std::move(collection));
    if (!self)
        co_return;
    // Failed and Dropped both reach the callback as false. It is not called at all once the cubit
    // is gone.
    const bool saved = outcome == ChangeOutcome::Saved;
    if (done.isCallable())
        done.call({QJSValue(saved)});
}

void ItemsCubit::addItemFromUrlIn(const QVariant& collection, const QString& url,
                                  const QString& fallbackTitle) {
    std::optional<CollectionModel> chosen;
    // Anything that isn't a CollectionValue, null and undefined included, adds the item without a
    // collection.
    if (collection.canConvert<CollectionValue>())
        chosen = collection.value<CollectionValue>().toOptional();
    addItemFromUrlTask(chosen, url, fallbackTitle);
}

// QML calls this instead of the constructor, which needs services QML can't supply. The engines
// are not used, as the object comes from the registry.
ItemsCubit* ItemsCubit::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<ItemsCubit>();
}

} // namespace brinka
