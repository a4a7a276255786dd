#pragma once

#include "modules/capture/extraction/page_extraction.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/logic/items_list_model.h"
#include "modules/items/logic/items_state.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class ItemsSync;
class CollectionCubit;
class ExtractionProvider;
class ItemContentRepository;

// The single state holder for items: shows the list from the local database,
// fills that database from the backend (a paged full sync the first time,
// deltas afterwards) and carries out the user's changes, each on the backend
// first and locally once the backend accepted it.
//
// Each operation has a coroutine (`…Task`) for C++ and tests, and a
// Q_INVOKABLE that starts it for QML.
class ItemsCubit : public QObject {
    Q_OBJECT
public:
    // How a change ended. Dropped: the account was let go meanwhile.
    enum class ChangeOutcome { Saved, Failed, Dropped };

    Q_PROPERTY(brinka::ItemsListModel* items READ items CONSTANT)
    Q_PROPERTY(
        brinka::UiStatusNs::UiStatus itemsStatus READ itemsStatus NOTIFY itemsRequestStatusChanged)
    Q_PROPERTY(QString itemsErrorMessage READ itemsErrorMessage NOTIFY itemsRequestStatusChanged)
    Q_PROPERTY(bool listRead READ listRead NOTIFY listReadChanged)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus postItemStatus READ postItemStatus NOTIFY
                   postItemStatusChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY filterChanged)
    Q_PROPERTY(QString searchQ READ searchQ NOTIFY filterChanged)
    Q_PROPERTY(QVariant parentId READ parentId NOTIFY filterChanged)
    Q_PROPERTY(int itemCategory READ itemCategory NOTIFY filterChanged)
    // The full sync under way: rows stored of the rows to bring (0 of 0 when
    // none runs).
    Q_PROPERTY(int syncDone READ syncDone NOTIFY syncProgressChanged)
    Q_PROPERTY(int syncTotal READ syncTotal NOTIFY syncProgressChanged)
public:
    // The instance QML sees as its singleton.
    static ItemsCubit* create(QQmlEngine*, QJSEngine*);
    // `pages` reads a link's page for a quick add; without one, a quick add
    // keeps only the address.
    ItemsCubit(std::shared_ptr<ItemRepository> repository, std::shared_ptr<ItemsSync> sync,
               std::shared_ptr<ExtractionProvider> pages = nullptr, QObject* parent = nullptr);
    ~ItemsCubit() override;

    [[nodiscard]] const ItemsState& state() const { return m_state; }
    [[nodiscard]] ItemsListModel* items() { return &m_list; }
    [[nodiscard]] UiStatus itemsStatus() const { return m_state.itemsRequestStatus.status(); }
    [[nodiscard]] QString itemsErrorMessage() const {
        return m_state.itemsRequestStatus.errorMessage().value_or(QString());
    }
    [[nodiscard]] bool listRead() const { return m_state.listRead; }
    [[nodiscard]] UiStatus postItemStatus() const { return m_state.postItemStatus; }
    [[nodiscard]] bool hasFilter() const { return m_state.filter.has_value(); }
    [[nodiscard]] QString searchQ() const;
    [[nodiscard]] QVariant parentId() const;
    [[nodiscard]] int itemCategory() const;
    [[nodiscard]] int syncDone() const;
    [[nodiscard]] int syncTotal() const;

    // ---- for QML -------------------------------------------------------
    Q_INVOKABLE void init() { initTask(); }
    // The next page of the list after the rows held (the view scrolled to
    // their end).
    Q_INVOKABLE void fetchMore() { fetchMoreTask(); }
    Q_INVOKABLE void refresh() { refreshTask(); }
    Q_INVOKABLE void syncInBackground() { syncInBackgroundTask(); }
    Q_INVOKABLE void resetPostStatus();
    // The key of the message a saved change gets: "item_saved" when it can
    // go to the backend now, "item_saved_offline" when it stays on the
    // device until the connection is back (Outbox::holding).
    Q_INVOKABLE [[nodiscard]] QString savedMessageKey() const;
    // The filters the views build: a typed search (empty means none), a
    // category tab, opening and leaving a collection, the start-up filter.
    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void setCategory(int category);
    Q_INVOKABLE void openCollection(qint64 collectionId);
    Q_INVOKABLE void leaveCollection(qint64 collectionId);
    // Shows a collection's items whenever the collections' state holder
    // opens one.
    void followCollections(CollectionCubit* collections);
    // The library's start: the filter of the collection of interest (or
    // everything), the mirror's rows, then the first sync or a delta.
    Q_INVOKABLE void applyStartFilter(const QVariant& collectionOfInterestId);
    // Collections are given by id; an invalid QVariant means none.
    Q_INVOKABLE void togglePinItem(const QString& id);
    Q_INVOKABLE void deleteItem(const QString& id);
    Q_INVOKABLE void bulkDeleteItems(const QStringList& ids) { bulkDeleteItemsTask(ids); }
    // `done` (a function, optional) is called with true once the move was
    // saved, with false when it failed.
    Q_INVOKABLE void bulkUpdateCollection(const QStringList& ids, const QVariant& collectionId,
                                          const QJSValue& done = QJSValue());
    // The conflict notes of an item: `done` gets a list of maps with
    // "field", "mine" and "theirs" (the values as text).
    Q_INVOKABLE void loadConflicts(const QString& id, const QJSValue& done);
    // Ends a note: keeps what the item shows, or (keepMine) this device's
    // value, sent as a new edit.
    Q_INVOKABLE void resolveConflict(const QString& id, const QString& field, bool keepMine);
    // Quick add with the chosen collection (a CollectionValue, or nothing).
    // "Get the copy again": forgets the item's readable copy and fetches its
    // page at once for a new one (or a failed fetch, which the pass retries).
    Q_INVOKABLE void getCopyAgain(const QString& id) { getCopyAgainTask(id); }
    QCoro::Task<bool> getCopyAgainTask(QString id);
    // Where the readable copies go; none until one is set (then no copy is
    // made on a save).
    void setContents(std::shared_ptr<ItemContentRepository> contents);
    [[nodiscard]] const std::shared_ptr<ItemContentRepository>& contents() const {
        return m_contents;
    }
    Q_INVOKABLE void addItemFromUrlIn(const QVariant& collection, const QString& url,
                                      const QString& fallbackTitle = QString());
    // The item with this id among the rows held.
    [[nodiscard]] std::optional<ItemModel> shownItem(const QString& id) const;
    // The same, else as the mirror has it (a row outside the window).
    QCoro::Task<std::optional<ItemModel>> findItem(QString id);
    // The item already saved with this address (normalised), other than
    // `exceptId` (the item being edited): what saving it again would repeat.
    QCoro::Task<std::optional<ItemModel>> findSavedAddress(QString url, QString exceptId);
    // The items saved under an address another item has too (see
    // ItemsTable::getDuplicates).
    QCoro::Task<QList<ItemModel>> duplicatesTask();
    // The library's tags to offer for `prefix`, none of `chosen` (see
    // item_form::suggestTags).
    QCoro::Task<QStringList> tagSuggestions(QString prefix, QStringList chosen, int limit);

    // ---- for C++ ---------------------------------------------------------
    // How many rows the list reads at a time.
    static constexpr int kListPage = 200;

    QCoro::Task<void> initTask();
    QCoro::Task<void> fetchMoreTask();
    QCoro::Task<void> refreshTask();
    QCoro::Task<void> syncInBackgroundTask();
    // The full sync, the list following each stored page; true when this
    // run fetched every page and saved the last-sync time, false when it
    // failed (the list shows the error) or a newer run superseded it.
    QCoro::Task<bool> runInitialSync();
    // Publishes the filter and, when it changed, reloads (init) with it.
    // Returns whether it changed.
    bool applyFilter(const ItemsFilterModel& filter);

    // Without a fetch of the item's page (the item form): the copy pass
    // fetches it later for its readable copy.
    QCoro::Task<ChangeOutcome> addItemTask(ItemModel item);
    // `page`: what the fetch of the item's page for this save gave; its
    // readable copy (or, without one, the failed fetch) is kept once the
    // item is stored.
    QCoro::Task<ChangeOutcome> addItemTask(ItemModel item, ItemExtraction page);
    // `fallbackTitle`: the title when the page gives none (a link handed
    // over with its title).
    QCoro::Task<ChangeOutcome> addItemFromUrlTask(std::optional<CollectionModel> collection,
                                                  QString url, QString fallbackTitle = {});
    // Writes what the edit form shows. `removedThumbnail`: the saved
    // thumbnail the user took away in the form (the column is cleared and the
    // stored file deleted).
    QCoro::Task<ChangeOutcome>
    updateItemTask(ItemModel item, std::optional<QString> removedThumbnail = std::nullopt);
    QCoro::Task<ChangeOutcome> togglePinItemTask(ItemModel item);
    QCoro::Task<ChangeOutcome> deleteItemTask(QString id, std::optional<QString> thumbnailUrl);
    // One request for all; the stored thumbnails of the deleted items go too.
    QCoro::Task<ChangeOutcome> bulkDeleteItemsTask(QStringList ids);
    QCoro::Task<ChangeOutcome> bulkUpdateCollectionTask(QStringList ids,
                                                        std::optional<CollectionModel> collection);

    // Rows of the mirror changed outside this state holder (a link check
    // filled them): the rows held are read again, at most a few times a
    // second however many change.
    void refreshShown();

    // Forgets everything shown and stops every sync and change under way:
    // the local mirror was emptied for another account.
    void reset();
    // After close() no run publishes or writes any more.
    void close();

signals:
    void itemsRequestStatusChanged();
    void listReadChanged();
    void postItemStatusChanged();
    void filterChanged();
    void syncProgressChanged();
    // These items left the library (deleted here or by a sync), held in the
    // window or not.
    void itemsRemoved(const QStringList& ids);
    // A new item is stored on this device (and waits in the outbox until
    // the backend has it).
    void itemAdded(const QString& id);
    // The contents repository was set (views reading copies follow it).
    void contentsChanged();

private:
    void publish(ItemsState next);
    void publishPostStatus(UiStatus status) { publish(m_state.copyWith(std::nullopt, status)); }
    // Reads the rows held again (at least a page), with the total.
    QCoro::Task<void> loadFromDb();
    void showList(QList<ItemModel> rows, int total);
    void appendPage(QList<ItemModel> page);
    // The rows held marked again after the outbox or the notes changed.
    void remark();
    // Reads which rows carry conflict notes; marks the rows shown at once
    // unless a reload that follows does it with the rows' new values.
    QCoro::Task<void> readConflictedIds(bool remarkShown = true);
    QCoro::Task<void> loadConflictsTask(QString id, QJSValue done);
    QCoro::Task<void> resolveConflictTask(QString id, QString field, bool keepMine);
    QCoro::Task<void> togglePinById(QString id);
    QCoro::Task<void> deleteById(QString id);
    QCoro::Task<void> bulkMoveAndReport(QStringList ids, std::optional<CollectionModel> collection,
                                        QJSValue done);
    // Runs one change through the repository (the mirror and the outbox):
    // loading, then a reload and success, or error. Nothing is published
    // for an account let go meanwhile.
    template <class Change> QCoro::Task<ChangeOutcome> runChange(Change change);
    // The add, then what the page's fetch gave (when there was one) kept.
    QCoro::Task<ChangeOutcome> addItemWithPage(ItemModel item, std::optional<ItemExtraction> page);

    std::shared_ptr<ItemRepository> m_repository;
    std::shared_ptr<ItemsSync> m_sync;
    std::shared_ptr<ExtractionProvider> m_pages;
    std::shared_ptr<ItemContentRepository> m_contents;
    ItemsState m_state;
    ItemsListModel m_list;
    // The filter of the rows held, and whether a next page is being read.
    std::optional<ItemsFilterModel> m_shownFilter;
    bool m_fetching = false;
    bool m_refreshPending = false;
    // Items with changes waiting to be sent, and with conflict notes.
    QSet<QString> m_waiting;
    QSet<QString> m_conflicted;
};

// QML's singleton "Items": the one instance create() hands out, never
// one the engine constructs itself.
struct ItemsCubitForeign {
    Q_GADGET
    QML_FOREIGN(brinka::ItemsCubit)
    QML_NAMED_ELEMENT(Items)
    QML_SINGLETON
public:
    static ItemsCubit* create(QQmlEngine* qml, QJSEngine* js) {
        return ItemsCubit::create(qml, js);
    }
};

} // namespace brinka
