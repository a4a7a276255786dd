// The items list as a window over a large mirror: pages read once as the
// view scrolls, changes outside the window, and ids that outlive it.

#include "core/services/cache/cache_helper.h"
#include "items/fake_item_remote.h"
#include "modules/items/logic/item_selection.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <algorithm>

using namespace brinka;
using namespace brinka::testing;

namespace {

constexpr int kRows = 10000;

// Records where each next page of the list began and how long it was.
class WatchedRepository : public ItemRepository {
public:
    using ItemRepository::ItemRepository;

    QStringList pagesAfter;
    int rowsRead = 0;

    QCoro::Task<QList<ItemModel>> itemsAfter(std::optional<ItemsFilterModel> filter, ItemsKey after,
                                             int limit) override {
        pagesAfter.append(after.idOrder);
        const auto rows =
            co_await ItemRepository::itemsAfter(std::move(filter), std::move(after), limit);
        rowsRead += int(rows.size());
        co_return rows;
    }
};

using Flow = ItemsFlow<FakeItemRemote, WatchedRepository>;

// Row i of the library: created at second i, so the list shows the highest
// id first; every hundredth is pinned.
ItemModel libraryRow(int i) {
    ItemModel item = FakeItemRemote::row(i, 1000 + i);
    item.isPinned = i % 100 == 0;
    return item;
}

} // namespace

class TestItemsWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<Flow> m_flow;

    ItemsCubit& cubit() { return *m_flow->cubit; }
    ItemsListModel& list() { return *m_flow->cubit->items(); }

    // Asks for the next page as a view at the end of the rows would, and
    // waits for it.
    bool scrollOnePage() {
        const int before = list().count();
        if (!list().canFetchMore({}))
            return false;
        list().fetchMore({});
        return QTest::qWaitFor([&] { return list().count() > before; }, 5000);
    }

    int rowOf(const QString& id) { return list().indexOfId(id); }

private slots:
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        m_flow = std::make_unique<Flow>(std::make_shared<FakeItemRemote>(), m_storage->database());
        QList<ItemModel> rows;
        for (int i = 1; i <= kRows; ++i)
            rows.append(libraryRow(i));
        settle(m_flow->local->upsertItems(rows));
        m_flow->remote->rows = rows;
        // A synced library: opening it reads the mirror and runs a delta.
        CacheHelper::saveData(prefs::itemsLastSyncedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));
        settle(cubit().initTask());
    }

    void cleanup() {
        m_flow->finish();
        m_flow.reset();
        m_storage.reset();
        m_prefs.reset();
    }

    void opensOnOnePageAndScrollsToTheEndReadingEachPageOnce() {
        QCOMPARE(list().count(), ItemsCubit::kListPage);
        QCOMPARE(list().total(), kRows);
        // Pinned first, then newest first.
        QCOMPARE(list().items().at(0).id, QStringLiteral("10000"));
        QCOMPARE(list().items().at(100).id, QStringLiteral("9999"));
        // The tester asks for more rows itself, as a view would.
        QAbstractItemModelTester tester(&list(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Each page goes in after the rows held as one insertion: the rows
        // held are neither walked again nor signalled.
        QSignalSpy inserted(&list(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&list(), &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&list(), &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(&list(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&list(), &QAbstractItemModel::modelReset);
        while (scrollOnePage()) {
            QCOMPARE(cubit().state().itemsRequestStatus.data()->size(), list().count());
        }
        QCOMPARE(inserted.size(), kRows / ItemsCubit::kListPage - 1);
        for (int page = 1; page <= inserted.size(); ++page) {
            QCOMPARE(inserted.at(page - 1).at(1).toInt(), page * ItemsCubit::kListPage);
            QCOMPARE(inserted.at(page - 1).at(2).toInt(), (page + 1) * ItemsCubit::kListPage - 1);
        }
        QCOMPARE(changed.size() + moved.size() + removed.size() + reset.size(), 0);
        QCOMPARE(cubit().state().itemsRequestStatus.data().value(), list().items());
        QCOMPARE(list().count(), kRows);
        QVERIFY(!list().canFetchMore({}));
        const auto& watched = *m_flow->repository;
        QCOMPARE(watched.pagesAfter.size(), kRows / ItemsCubit::kListPage - 1);
        QCOMPARE(watched.rowsRead, kRows - ItemsCubit::kListPage);
        // Each page began after the last row of the one before, never twice.
        QCOMPARE(QSet<QString>(watched.pagesAfter.begin(), watched.pagesAfter.end()).size(),
                 watched.pagesAfter.size());
        QStringList ids;
        for (const auto& item : list().items())
            ids.append(*item.id);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kRows);
        QCOMPARE(ids.last(), QStringLiteral("1"));
    }

    // A change the sync brings for a row the window does not hold moves
    // nothing on screen; the row shows it once scrolled to.
    void aChangeOutsideTheWindowIsThereWhenScrolledTo() {
        auto edited = libraryRow(42);
        edited.title = QStringLiteral("Edited elsewhere");
        m_flow->remote->delta = {edited};
        QSignalSpy inserted(&list(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&list(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&list(), &QAbstractItemModel::modelReset);

        settle(cubit().syncInBackgroundTask());
        QCOMPARE(inserted.count() + removed.count() + changed.count() + reset.count(), 0);
        QCOMPARE(rowOf(QStringLiteral("42")), -1);

        while (rowOf(QStringLiteral("42")) < 0 && scrollOnePage()) {
        }
        QCOMPARE(list().items().at(rowOf(QStringLiteral("42"))).title,
                 QStringLiteral("Edited elsewhere"));
    }

    // A change inside the window shows at once, and the rows read further
    // on follow on from the window as it is now.
    void aLocalChangeKeepsTheWindowWhole() {
        QVERIFY(scrollOnePage());
        QCOMPARE(list().count(), 2 * ItemsCubit::kListPage);
        const QString last = *list().items().last().id;

        // A pin moves a row from deep in the library to the top.
        QCOMPARE(settle(cubit().togglePinItemTask(libraryRow(7))),
                 ItemsCubit::ChangeOutcome::Saved);
        QCOMPARE(list().count(), 2 * ItemsCubit::kListPage);
        QCOMPARE(list().total(), kRows);
        QVERIFY(list().items().at(rowOf(QStringLiteral("7"))).isPinned);
        QVERIFY(rowOf(QStringLiteral("7")) < 101);
        QVERIFY(rowOf(last) < 0); // pushed out by the row that came in

        QVERIFY(scrollOnePage());
        QVERIFY(rowOf(last) >= 0);
        QStringList ids;
        for (const auto& item : list().items())
            ids.append(*item.id);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    }

    // A search that finds most of the library walks the list's order; one
    // that finds few sorts what it found. Both page in list order.
    void searchesPageInListOrder_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("broad") << "ITEM" << kRows;
        // "Item 1", "Item 10" to "Item 19", … "Item 1000" to "Item 1999", "Item 10000"
        QTest::newRow("narrow") << "item 1" << 1112;
    }

    void searchesPageInListOrder() {
        QFETCH(QString, query);
        QFETCH(int, found);
        ItemsFilterModel filter;
        filter.searchQ = query;
        const auto expected = m_flow->localItems(filter);
        QCOMPARE(expected.size(), found);
        cubit().setSearchText(query);
        QVERIFY(QTest::qWaitFor([&] { return list().total() == found; }, 5000));
        while (list().count() < 3 * ItemsCubit::kListPage && scrollOnePage()) {
        }
        for (int i = 0; i < list().count(); ++i)
            QCOMPARE(list().items().at(i).id, expected.at(i).id);
    }

    // The rows of one second (an import's batch) list by the backend's id as
    // a number, across a change of digit count, with a row made on the
    // device and not sent yet first; the pages go on inside that second,
    // every row once.
    void rowsOfOneSecondListInIdOrder() {
        QList<ItemModel> batch;
        QStringList expected;
        ItemModel made = FakeItemRemote::row(1, 20000);
        made.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        batch.append(made);
        expected.append(*made.id);
        for (int id = 100149; id >= 99900; --id) {
            batch.append(FakeItemRemote::row(id, 20000));
            expected.append(QString::number(id));
        }
        std::reverse(batch.begin() + 1, batch.end()); // stored in no helpful order
        settle(m_flow->local->upsertItems(batch));

        auto& repository = *m_flow->repository;
        constexpr int kPage = 60;
        QList<ItemModel> walked = settle(repository.firstItems(std::nullopt, kPage)).items;
        for (qsizetype read = walked.size(); read == kPage;) {
            const auto page =
                settle(repository.itemsAfter(std::nullopt, listKeyOf(walked.last()), kPage));
            walked += page;
            read = page.size();
        }
        QStringList ids;
        QStringList ofThatSecond;
        for (const auto& item : walked) {
            ids.append(*item.id);
            if (item.createdAt->toSecsSinceEpoch() == 20000)
                ofThatSecond.append(*item.id);
        }
        QCOMPARE(ids.size(), kRows + batch.size());
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QCOMPARE(ofThatSecond, expected);
    }

    // The selection, the side sheet and the bulk actions hold ids: a row
    // outside the window can be acted on, and one that leaves the library
    // leaves the selection.
    void idsOutsideTheWindowStayUsable() {
        ItemSelection selection;
        selection.setItems(&cubit());
        selection.select(QStringLiteral("10"));   // outside the window
        selection.select(QStringLiteral("9999")); // inside
        selection.select(QStringLiteral("20"));   // outside
        QCOMPARE(rowOf(QStringLiteral("10")), -1);

        auto gone = libraryRow(10);
        gone.deletedAt = m_flow->remote->serverNow;
        m_flow->remote->delta = {gone};
        settle(cubit().syncInBackgroundTask());
        QCOMPARE(selection.count(), 2);
        QCOMPARE(list().total(), kRows - 1);

        // Deleting by id (as the side sheet does) a row the window lacks.
        cubit().deleteItem(QStringLiteral("20"));
        QVERIFY(QTest::qWaitFor([&] { return selection.count() == 1; }, 5000));
        m_flow->sendWaiting();
        QCOMPARE(m_flow->remote->deletes.size(), 1);
        QCOMPARE(m_flow->remote->deletes.at(0).first, QStringLiteral("20"));
        QCOMPARE(list().total(), kRows - 2);
        QCOMPARE(selection.ids(), QStringList{QStringLiteral("9999")});
    }
};

QTEST_GUILESS_MAIN(TestItemsWindow)
#include "tst_items_window.moc"
