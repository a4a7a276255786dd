// The ordering rules of collection lists and the keyed list model that
// carries them to QML.

#include "collection_fixtures.h"
#include "modules/collections/data/collection_ordering.h"
#include "modules/collections/logic/collection_list_model.h"
#include "modules/collections/logic/collection_value.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;
using DropNeighbours = collection_ordering::DropNeighbours;

// Test data columns store their values as meta types, and this makes the optional usable as one.
// The macro has to stand outside any namespace and before the first addColumn or QFETCH that names
// the type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// "A B C D" as collections 1..4 (in that order), positions 1..4.
QList<CollectionModel> lettered(const QString& letters) {
    // Id and position both come from the letter, not from its place in the string: D is 'D' - 'A'
    // + 1 = 4 wherever it stands. So "D A B C" gives positions 4, 1, 2, 3, and the same letter
    // means the same collection in two different lists.
    QList<CollectionModel> list;
    // Skipping empty parts makes "" give an empty list. Without it the split would yield one empty
    // string, and at(0) would read past its end.
    for (const auto& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qint64 id = letter.at(0).unicode() - 'A' + 1;
        list.append(collection(id, letter, double(id)));
    }
    return list;
}

// Must use the same formula as lettered(), since the tests match these ids against its records.
// 'Z' gives 26, an id that none of the lists here contain.
qint64 idOf(char letter) {
    return letter - 'A' + 1;
}

QList<qint64> idsOf(const QList<CollectionModel>& list) {
    QList<qint64> ids;
    // Every record must have an id, because the optional is dereferenced without a check.
    for (const auto& c : list)
        ids.append(*c.id);
    return ids;
}

// Reads the names back through the model's NameRole, so a comparison covers what a view would be
// given and not just the list that was passed in.
QStringList modelNames(const CollectionListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row), CollectionListModel::NameRole).toString());
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class TestCollectionLists : public QObject {
    Q_OBJECT

private slots:
    void displayOrderPutsPinnedFirstThenPosition() {
        // A pinned record at position 5 still comes before an unpinned one at position 1. "early"
        // and "tie" share position 1 and are expected in the order they were passed in.
        const QList<CollectionModel> input{collection(1, QStringLiteral("late"), 9),
                                           collection(2, QStringLiteral("pinLate"), 5, true),
                                           collection(3, QStringLiteral("early"), 1),
                                           collection(4, QStringLiteral("pinEarly"), 2, true),
                                           collection(5, QStringLiteral("tie"), 1)};
        QCOMPARE(
            namesOf(collection_ordering::sortedForDisplay(input)),
            (QStringList{QStringLiteral("pinEarly"), QStringLiteral("pinLate"),
                         QStringLiteral("early"), QStringLiteral("tie"), QStringLiteral("late")}));
    }

    void rootsAreThoseWithoutASavedParent() {
        // This parent never gets an id, so "c" has a parent but still counts as a root. "b" has a
        // parent with id 1 and is left out.
        CollectionModel unsavedParent;
        unsavedParent.name = QStringLiteral("draft");
        auto orphanOfDraft = collection(3, QStringLiteral("c"));
        orphanOfDraft.parent = unsavedParent;
        const QList<CollectionModel> input{
            collection(1, QStringLiteral("a")),
            collection(2, QStringLiteral("b"), 0, false, collection(1, QStringLiteral("a"))),
            orphanOfDraft};
        QCOMPARE(namesOf(collection_ordering::rootsOf(input)),
                 (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    void placedBetween_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<char>("moved");
        QTest::addColumn<std::optional<qint64>>("nextId");
        QTest::addColumn<std::optional<qint64>>("prevId");
        QTest::addColumn<QString>("after");
        // The empty case needs a typed variable: the type streamed into a row must match its
        // column exactly, which a bare std::nullopt would not.
        const std::optional<qint64> none;
        // With A taken out, B C D remain, and A goes in after C and before D.
        QTest::newRow("A between C and D") << "A B C D" << 'A' << std::optional(idOf('D'))
                                           << std::optional(idOf('C')) << "B C A D";
        QTest::newRow("D to the top")
            << "A B C D" << 'D' << std::optional(idOf('A')) << none << "D A B C";
        QTest::newRow("B to the end")
            << "A B C D" << 'B' << none << std::optional(idOf('D')) << "A C D B";
        // With neither neighbour given, the record goes to the front. The two rows after this one
        // expect the same result when the single given id, 99, is not in the list.
        QTest::newRow("no neighbours goes first") << "A B C" << 'C' << none << none << "C A B";
        QTest::newRow("unknown previous counts as -1")
            << "A B C" << 'C' << none << std::optional<qint64>(99) << "C A B";
        QTest::newRow("unknown next counts as -1")
            << "A B C" << 'B' << std::optional<qint64>(99) << none << "B A C";
        QTest::newRow("not in the list: unchanged")
            << "A B C" << 'Z' << none << std::optional(idOf('A')) << "A B C";
    }

    void placedBetween() {
        QFETCH(QString, before);
        QFETCH(char, moved);
        QFETCH(std::optional<qint64>, nextId);
        QFETCH(std::optional<qint64>, prevId);
        QFETCH(QString, after);
        // The next id is passed before the previous one, the reverse of the column order in
        // dropNeighbours_data. Both have the same type, so the compiler would not notice a swap.
        const auto result =
            collection_ordering::placedBetween(lettered(before), idOf(moved), nextId, prevId);
        QCOMPARE(namesOf(result).join(QLatin1Char(' ')), after);
    }

    void dropNeighbours_data() {
        // For four rows the old index runs from 0 to 3, while the new index names a gap and runs
        // from 0 to 4, where 4 is below the last row.
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<std::optional<qint64>>("prevId");
        QTest::addColumn<std::optional<qint64>>("nextId");
        const std::optional<qint64> none;
        // Rows A B C D; the new index counts the dragged row still in place.
        QTest::newRow("second to the end") << 1 << 4 << true << std::optional(idOf('D')) << none;
        QTest::newRow("fourth to the top") << 3 << 0 << true << none << std::optional(idOf('A'));
        // Gap 3 lies between C in row 2 and D in row 3. Once A has left row 0 the result is B C A
        // D, so A ends up in row 2, not 3.
        QTest::newRow("first between C and D")
            << 0 << 3 << true << std::optional(idOf('C')) << std::optional(idOf('D'));
        QTest::newRow("third up one")
            << 2 << 1 << true << std::optional(idOf('A')) << std::optional(idOf('B'));
        // Gaps 2 and 3 are the upper and lower edges of row 2, so neither drop changes the order
        // and there is nothing to send.
        QTest::newRow("dropped where it was") << 2 << 2 << false << none << none;
        QTest::newRow("dropped just below itself") << 2 << 3 << false << none << none;
        QTest::newRow("old index out of range") << 4 << 0 << false << none << none;
        QTest::newRow("new index out of range") << 0 << 5 << false << none << none;
    }

    void dropNeighbours() {
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(bool, sends);
        QFETCH(std::optional<qint64>, prevId);
        QFETCH(std::optional<qint64>, nextId);
        const auto ids = idsOf(lettered(QStringLiteral("A B C D")));
        const auto neighbours = collection_ordering::dropNeighbours(ids, oldIndex, newIndex);
        QCOMPARE(neighbours.has_value(), sends);
        // The rejected drops end here, as the lines below dereference the optional.
        if (!sends)
            return;
        QCOMPARE(neighbours->prevId, prevId);
        QCOMPARE(neighbours->nextId, nextId);

        // The neighbours are the rows around the dragged one after the move.
        const auto moved =
            collection_ordering::movedRow(lettered(QStringLiteral("A B C D")), oldIndex, newIndex);
        // The row is looked up by id because it need not land at newIndex: a move from 0 to 3 ends
        // in row 2.
        const auto at = idsOf(moved).indexOf(ids.at(oldIndex));
        // For that move the order is B C A D, so the rows around A are C and D, ids 3 and 4. At
        // either end of the list the missing neighbour must be empty.
        QCOMPARE(at > 0 ? std::optional(*moved.at(at - 1).id) : std::nullopt, prevId);
        QCOMPARE(at + 1 < moved.size() ? std::optional(*moved.at(at + 1).id) : std::nullopt,
                 nextId);
    }

    void firstOfThreeChildrenBelowTheThird() {
        const auto moved = collection_ordering::movedRow(lettered(QStringLiteral("A B C")), 0, 3);
        QCOMPARE(namesOf(moved).join(QLatin1Char(' ')), QStringLiteral("B C A"));
    }

    void modelAppliesChangesWithoutReset_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("insert in the middle") << "A C"
                                              << "A B C";
        QTest::newRow("append") << "A B"
                                << "A B C";
        QTest::newRow("remove") << "A B C"
                                << "A C";
        QTest::newRow("remove all") << "A B C"
                                    << "";
        QTest::newRow("fill an empty list") << ""
                                            << "A B";
        QTest::newRow("move down") << "A B C D"
                                   << "B C A D";
        QTest::newRow("move up") << "A B C D"
                                 << "D A B C";
        QTest::newRow("reverse") << "A B C D"
                                 << "D C B A";
        // A and C go, E is new, and D passes B, which stays. The count drops from four to three.
        QTest::newRow("move, insert and remove at once") << "A B C D"
                                                         << "D E B";
    }

    void modelAppliesChangesWithoutReset() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        CollectionListModel model;
        // Attached before the first fill, so the tester checks the model's signals and row
        // bookkeeping during both setCollections calls and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCollections(lettered(before));

        // Delegates are keyed by their row: a persistent index must follow its
        // collection wherever it moves.
        QList<QPersistentModelIndex> persistent;
        for (int row = 0; row < model.rowCount(); ++row)
            persistent.append(QPersistentModelIndex(model.index(row)));
        // Both spies start after the first fill, so they record only what the second
        // setCollections emits.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &CollectionListModel::countChanged);

        model.setCollections(lettered(after));

        QCOMPARE(modelNames(model).join(QLatin1Char(' ')), after);
        QCOMPARE(resets.count(), 0);
        // countChanged must fire exactly when the sizes differ: reversing four rows stays silent,
        // while going from three rows to two does not.
        QCOMPARE(counts.isEmpty(), before.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() ==
                                       after.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        const auto wanted = after.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Entry i was taken from row i of the first list, so it belongs to letter i of "before".
        // In the mixed case A and C must become invalid while B and D stay valid. A move done as a
        // remove and an insert would invalidate the index and fail here.
        for (int i = 0; i < persistent.size(); ++i) {
            const QString name = before.split(QLatin1Char(' '), Qt::SkipEmptyParts).at(i);
            if (!wanted.contains(name)) {
                QVERIFY(!persistent.at(i).isValid());
                continue;
            }
            QVERIFY(persistent.at(i).isValid());
            QCOMPARE(persistent.at(i).data(CollectionListModel::NameRole).toString(), name);
        }
    }

    void changedRecordEmitsDataChangedForItsRowOnly() {
        CollectionListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto list = lettered(QStringLiteral("A B C"));
        model.setCollections(list);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Two fields of one record change, yet a single dataChanged is expected for the row.
        list[1].name = QStringLiteral("Renamed");
        list[1].icon = QStringLiteral("📚");
        model.setCollections(list);
        QCOMPARE(changes.count(), 1);
        // The first argument of dataChanged is the top left index of the changed range.
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), CollectionListModel::DisplayNameRole).toString(),
                 QStringLiteral("Renamed"));
        QCOMPARE(model.data(model.index(1), CollectionListModel::IconRole).toString(),
                 QStringLiteral("📚"));

        // Applying the same list again changes nothing.
        changes.clear();
        model.setCollections(list);
        QVERIFY(changes.isEmpty());
    }

    void rolesDescribeTheRecord() {
        CollectionListModel model;
        auto parent = collection(1, QStringLiteral("Root"));
        auto unnamed = collection(2, QString(), 3.5, true, parent);
        // The name is now absent rather than empty. NameRole then gives an empty string, and
        // DisplayNameRole the placeholder text.
        unnamed.name = std::nullopt;
        unnamed.breadCrumb = QStringList{QStringLiteral("Root"), QStringLiteral("x")};
        model.setCollections({unnamed});
        const auto index = model.index(0);
        QCOMPARE(model.data(index, CollectionListModel::CollectionIdRole).toLongLong(), qint64(2));
        QCOMPARE(model.data(index, CollectionListModel::NameRole).toString(), QString());
        QCOMPARE(model.data(index, CollectionListModel::DisplayNameRole).toString(),
                 QStringLiteral("Unnamed Collection"));
        QCOMPARE(model.data(index, CollectionListModel::ParentIdRole).toLongLong(), qint64(1));
        QCOMPARE(model.data(index, CollectionListModel::IsRootRole).toBool(), false);
        QCOMPARE(model.data(index, CollectionListModel::PinnedRole).toBool(), true);
        QCOMPARE(model.data(index, CollectionListModel::PositionRole).toDouble(), 3.5);
        QCOMPARE(model.data(index, CollectionListModel::BreadCrumbRole).toStringList(),
                 *unnamed.breadCrumb);
        // The record itself goes to QML and back unchanged.
        const auto value =
            model.data(index, CollectionListModel::CollectionRole).value<CollectionValue>();
        QVERIFY(value.valid());
        QCOMPARE(value.model(), unnamed);
        // Row 5 does not exist in this one-row model, and get() must answer with something that
        // does not convert to a valid record.
        QVERIFY(!model.get(5).value<CollectionValue>().valid());
    }

    void duplicateIdsFallBackToAReset() {
        CollectionListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCollections(lettered(QStringLiteral("A B")));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Two records share id 1, so the id cannot tell the rows apart. The model is expected to
        // reset once and still show both, in the order given.
        const QList<CollectionModel> twice{collection(1, QStringLiteral("x")),
                                           collection(1, QStringLiteral("y"))};
        model.setCollections(twice);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(modelNames(model), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCollectionLists)
#include "tst_collection_lists.moc"
