// The items list model: a new list reaches the view as row removals, moves,
// insertions and changes keyed by id, never as a reset.

#include "modules/items/logic/items_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;

namespace {

// An empty title argument counts as a missing one, so item("a") and item("a", "") both give "Title
// a". A test that needs a row without a title has to clear the field afterwards. Two calls with
// the same id give equal rows, which the update counts below depend on.
ItemModel item(const QString& id, const QString& title = {}) {
    ItemModel model;
    model.id = id;
    model.title = title.isEmpty() ? QStringLiteral("Title ") + id : title;
    model.url = QStringLiteral("https://www.example.com/") + id;
    return model;
}

// Makes one row per character: "abc" becomes three rows with the ids a, b and c, and an empty
// string an empty list. Ids of two characters can't be written this way.
QList<ItemModel> items(const QString& ids) {
    QList<ItemModel> list;
    for (const QChar id : ids)
        list.append(item(QString(id)));
    return list;
}

// Reads the ids through data() and IdRole, as a view would. With ids of one character, comparing
// the result with the input string checks row count and order at once.
QString idsOf(const ItemsListModel& model) {
    QString ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids += model.data(model.index(row), ItemsListModel::IdRole).toString();
    return ids;
}

// Counts the structural signals of one update.
struct Signals {
    // The spies record from construction on, so this has to be built after the first setItems().
    // Built earlier, it would count the first fill as well.
    explicit Signals(ItemsListModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          moved(&model, &QAbstractItemModel::rowsMoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset),
          layout(&model, &QAbstractItemModel::layoutChanged) {}
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

} // namespace

// Most tests fill a model, attach spies, call setItems() again and then check both the resulting
// rows and the signals that led there. Checking rows alone would let a reset pass, and checking
// signals alone would let a wrong order pass.
class TestItemsListModel : public QObject {
    Q_OBJECT

private slots:
    // The three numbers count signals, not rows: a run of neighbouring rows that is inserted or
    // removed together counts as one.
    void diffs_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");

        QTest::newRow("first fill") << ""
                                    << "abc" << 1 << 0 << 0;
        QTest::newRow("insert at top") << "abc"
                                       << "xabc" << 1 << 0 << 0;
        // Two signals, because b and c stand between x and y, so the new rows are not one run.
        QTest::newRow("insert in middle and end") << "abc"
                                                  << "axbcy" << 2 << 0 << 0;
        QTest::newRow("run of inserts is one signal") << "ab"
                                                      << "axyzb" << 1 << 0 << 0;
        QTest::newRow("remove one") << "abcd"
                                    << "abd" << 0 << 1 << 0;
        // b and c are neighbours and go in one removal; e is cut off from them by d and needs a
        // second.
        QTest::newRow("remove a run and a single") << "abcdef"
                                                   << "adf" << 0 << 2 << 0;
        QTest::newRow("clear") << "abc"
                               << "" << 0 << 1 << 0;
        // One move of d is expected, not three moves that shift a, b and c down.
        QTest::newRow("pinned moves to top") << "abcd"
                                             << "dabc" << 0 << 0 << 1;
        QTest::newRow("swap") << "ab"
                              << "ba" << 0 << 0 << 1;
        // Removing b leaves "acde", moving e to the front gives "eacd", and inserting x after e
        // gives "exacd": one signal of each kind.
        QTest::newRow("insert, remove and move") << "abcde"
                                                 << "exacd" << 1 << 1 << 1;
        QTest::newRow("same list") << "abc"
                                   << "abc" << 0 << 0 << 0;
    }

    void diffs() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);

        ItemsListModel model;
        // Attached while the model is still empty, so the first fill is checked too. In QtTest
        // mode a broken model rule is reported as a failure of the running test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(items(before));
        QCOMPARE(idsOf(model), before);

        // Created between the two calls, so the counts below belong to the second list alone.
        Signals spy(model);
        model.setItems(items(after));
        QCOMPARE(idsOf(model), after);
        QCOMPARE(spy.inserted.size(), inserts);
        QCOMPARE(spy.removed.size(), removes);
        QCOMPARE(spy.moved.size(), moves);
        // item() derives title and url from the id, so a row found in both lists has equal
        // content. Even a row that moved must not report a change.
        QCOMPARE(spy.changed.size(), 0);
        QCOMPARE(spy.reset.size(), 0);
        QCOMPARE(spy.layout.size(), 0);
    }

    void changedItemIsOneDataChanged() {
        ItemsListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(items(QStringLiteral("abc")));

        Signals spy(model);
        // Built from the same ids, so a and c equal their old rows. Two fields of b differ, and
        // they must still arrive as one signal.
        auto next = items(QStringLiteral("abc"));
        next[1].title = QStringLiteral("Renamed");
        next[1].isPinned = true;
        model.setItems(next);

        QCOMPARE(spy.changed.size(), 1);
        // The first index picks the emission, the second its argument; the first argument of
        // dataChanged is the top left index.
        const auto topLeft = spy.changed.at(0).at(0).value<QModelIndex>();
        QCOMPARE(topLeft.row(), 1);
        QCOMPARE(model.data(model.index(1), ItemsListModel::TitleRole).toString(),
                 QStringLiteral("Renamed"));
        QCOMPARE(model.data(model.index(1), ItemsListModel::IsPinnedRole).toBool(), true);
        // Sizes can't be negative, so a sum of zero means that none of the four signals was sent.
        QCOMPARE(spy.inserted.size() + spy.removed.size() + spy.moved.size() + spy.reset.size(), 0);
    }

    void movedAndChangedItem() {
        ItemsListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(items(QStringLiteral("abc")));
        // Pinning c moves it to the top and changes it.
        auto next = items(QStringLiteral("cab"));
        // In the new order c is already at row 0.
        next[0].isPinned = true;

        Signals spy(model);
        model.setItems(next);
        QCOMPARE(idsOf(model), QStringLiteral("cab"));
        // One move plus one change shows that c was recognised by its id. Handled as a removal and
        // an insertion, it would lose its persistent indexes.
        QCOMPARE(spy.moved.size(), 1);
        QCOMPARE(spy.changed.size(), 1);
        QCOMPARE(model.data(model.index(0), ItemsListModel::IsPinnedRole).toBool(), true);
    }

    // Persistent indexes follow their rows, which is what keeps a delegate
    // (its selection, its hover state) with its item.
    void persistentIndexesFollowTheirItems() {
        ItemsListModel model;
        model.setItems(items(QStringLiteral("abcdef")));
        // Taken before the update, at row 3. The next list drops c and e, adds x and reorders the
        // rest, which brings d to row 1.
        const QPersistentModelIndex d(model.index(3));
        model.setItems(items(QStringLiteral("xdfab")));
        QVERIFY(d.isValid());
        QCOMPARE(d.row(), 1);
        QCOMPARE(d.data(ItemsListModel::IdRole).toString(), QStringLiteral("d"));
    }

    void randomListsKeepTheModelConsistent() {
        ItemsListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The global generator is seeded differently for each process, so every run tries other
        // lists.
        auto* random = QRandomGenerator::global();
        // The 36 characters are all different, so no list holds the same id twice.
        const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (int round = 0; round < 300; ++round) {
            QString ids = pool;
            // A Fisher-Yates shuffle from the end. bounded() excludes its upper limit, hence i +
            // 1: a character may also stay where it is.
            for (qsizetype i = ids.size() - 1; i > 0; --i)
                std::swap(ids[i], ids[random->bounded(static_cast<int>(i + 1))]);
            // Keeps 0 to 35 ids, so a round may also empty the list.
            ids.truncate(random->bounded(static_cast<int>(pool.size())));
            auto next = items(ids);
            // About one row in four gets a title unique to this round; the others have the default
            // title, which also changes back rows altered earlier.
            for (auto& entry : next) {
                if (random->bounded(4) == 0)
                    entry.title = QStringLiteral("changed %1").arg(round);
            }
            model.setItems(next);
            QCOMPARE(idsOf(model), ids);
            // Compares whole rows, which catches one that is in the right place but still has its
            // old title.
            QCOMPARE(model.items(), next);
        }
        QCOMPARE(reset.size(), 0);
    }

    void rolesAndCount() {
        ItemsListModel model;
        QSignalSpy count(&model, &ItemsListModel::countChanged);
        ItemModel full = item(QStringLiteral("7"));
        // item() has filled in a title, so it is cleared here to reach the fallback.
        full.title.reset();
        full.platform = QStringLiteral("YouTube");
        full.tags = QStringList{QStringLiteral("one")};
        CollectionModel collection;
        collection.id = 42;
        collection.name = QStringLiteral("Reading");
        full.collection = collection;
        full.color = QStringLiteral("#FF6B6B");
        model.setItems({full});
        QCOMPARE(count.size(), 1);
        QCOMPARE(model.count(), 1);

        const auto index = model.index(0);
        const auto roles = model.roleNames();
        QCOMPARE(roles.value(ItemsListModel::ThumbnailUrlRole), QByteArray("thumbnailUrl"));
        QCOMPARE(roles.value(ItemsListModel::CollectionNameRole), QByteArray("collectionName"));
        QVERIFY(!model.data(index, ItemsListModel::TitleRole).isValid());
        QCOMPARE(model.data(index, ItemsListModel::TitleFallbackRole).toString(),
                 QStringLiteral("example.com"));
        QCOMPARE(model.data(index, ItemsListModel::PlatformIconRole).toString(),
                 QStringLiteral("assets/icons/youtube-color-svgrepo-com.svg"));
        QCOMPARE(model.data(index, ItemsListModel::CollectionIdRole).toLongLong(), 42);
        QCOMPARE(model.data(index, ItemsListModel::CollectionNameRole).toString(),
                 QStringLiteral("Reading"));
        QCOMPARE(model.data(index, ItemsListModel::TagsRole).toStringList(),
                 QStringList{QStringLiteral("one")});
        QCOMPARE(model.data(index, ItemsListModel::ColorRole).toString(),
                 QStringLiteral("#FF6B6B"));
        QCOMPARE(model.indexOfId(QStringLiteral("7")), 0);
        QCOMPARE(model.indexOfId(QStringLiteral("8")), -1);

        // The same list again changes nothing.
        model.setItems({full});
        // Still the one signal from the first fill.
        QCOMPARE(count.size(), 1);
    }

    // What a card shows as its title, and the direction its font follows.
    void displayTitle_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("rtl");
        const auto none = std::optional<QString>();
        QTest::newRow("title") << std::optional<QString>(QStringLiteral("Hello")) << none
                               << QStringLiteral("Hello") << false;
        QTest::newRow("no title: the address")
            << none << std::optional<QString>(QStringLiteral("https://a.test/x"))
            << QStringLiteral("https://a.test/x") << false;
        // This optional holds a value, an empty string, unlike none. Both must lead to the
        // address.
        QTest::newRow("empty title: the address")
            << std::optional<QString>(QString())
            << std::optional<QString>(QStringLiteral("https://a.test"))
            << QStringLiteral("https://a.test") << false;
        // With nothing to show, the card gets a dash, which reads left to right.
        QTest::newRow("neither") << none << none << QStringLiteral("—") << false;
        QTest::newRow("arabic title") << std::optional<QString>(QStringLiteral("مرحبا")) << none
                                      << QStringLiteral("مرحبا") << true;
    }
    void displayTitle() {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, url);
        QFETCH(QString, shown);
        QFETCH(bool, rtl);
        ItemsListModel model;
        ItemModel one = item(QStringLiteral("1"));
        // Replaces what item() filled in, including with nullopt.
        one.title = title;
        one.url = url;
        model.setItems({one});
        QCOMPARE(model.data(model.index(0), ItemsListModel::DisplayTitleRole).toString(), shown);
        QCOMPARE(model.data(model.index(0), ItemsListModel::TitleIsRtlRole).toBool(), rtl);
        // The side sheet reads the same values by name.
        const QVariantMap byName = model.get(QStringLiteral("1"));
        QCOMPARE(byName.value(QStringLiteral("displayTitle")).toString(), shown);
        // An unknown id gives an empty map.
        QVERIFY(model.get(QStringLiteral("2")).isEmpty());
    }
};

// Runs under QCoreApplication, so no display is needed. The include below it brings in the moc
// output, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(TestItemsListModel)
#include "tst_items_list_model.moc"
