// The items list cut into rows for the grid: every change of the list
// reaches a view of the rows (one that keeps what it was told, as a list
// view does) without a reset, and a page appended touches only the rows at
// the end.

#include "modules/items/logic/item_rows_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;

namespace {

ItemModel item(QChar id) {
    ItemModel model;
    model.id = QString(id);
    model.title = QStringLiteral("Title ") + id;
    model.url = QStringLiteral("https://www.example.com/") + id;
    return model;
}

QList<ItemModel> items(const QString& ids) {
    QList<ItemModel> list;
    for (const QChar id : ids)
        list.append(item(id));
    return list;
}

// A row's item ids and titles, as its cards read them.
QString rowText(const ItemRowsModel& rows, int row) {
    QString text;
    const auto cards = rows.data(rows.index(row), ItemRowsModel::CardsRole).toList();
    for (const auto& card : cards) {
        const auto map = card.toMap();
        text += map.value(QStringLiteral("id")).toString() + QLatin1Char(':') +
                map.value(QStringLiteral("title")).toString() + QLatin1Char(' ');
    }
    return text;
}

// What a view of the rows shows: rows read when it is told they came or
// changed, and kept otherwise.
struct ShownRows {
    explicit ShownRows(ItemRowsModel& rows) : model(rows) {
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, &rows,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 shown.insert(row, rowText(model, row));
                         });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, &rows,
                         [this](const QModelIndex&, int first, int last) {
                             shown.remove(first, last - first + 1);
                         });
        QObject::connect(&rows, &QAbstractItemModel::dataChanged, &rows,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 shown[row] = rowText(model, row);
                         });
        QObject::connect(&rows, &QAbstractItemModel::modelReset, &rows, [this] { readAll(); });
        readAll();
    }
    void readAll() {
        shown.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(rowText(model, row));
    }
    [[nodiscard]] QStringList truth() const {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.append(rowText(model, row));
        return rows;
    }
    ItemRowsModel& model;
    QStringList shown;
};

// The ids cut into rows of `columns`.
QStringList chunks(const QString& ids, int columns) {
    QStringList rows;
    for (qsizetype i = 0; i < ids.size(); i += columns) {
        QString row;
        for (const QChar id : ids.mid(i, columns))
            row += QString(id) + QStringLiteral(":Title ") + id + QLatin1Char(' ');
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestItemRowsModel : public QObject {
    Q_OBJECT

private slots:
    // New lists (removals, moves, insertions, changed titles) and pages
    // appended, at random: the rows shown are the list's rows every time.
    void randomChangesReachTheShownRows() {
        ItemsListModel list;
        ItemRowsModel rows;
        rows.setColumns(3);
        rows.setSource(&list);
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ShownRows view(rows);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        auto* random = QRandomGenerator::global();
        const QString pool = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (int round = 0; round < 300; ++round) {
            if (random->bounded(3) == 0) {
                QString more;
                for (const QChar id : pool) {
                    if (list.indexOfId(QString(id)) < 0 && random->bounded(4) == 0)
                        more += id;
                }
                list.appendItems(items(more));
            } else {
                QString ids = pool;
                for (qsizetype i = ids.size() - 1; i > 0; --i)
                    std::swap(ids[i], ids[random->bounded(static_cast<int>(i + 1))]);
                ids.truncate(random->bounded(static_cast<int>(pool.size())));
                auto next = items(ids);
                for (auto& entry : next) {
                    if (random->bounded(4) == 0)
                        entry.title = QStringLiteral("changed %1").arg(round);
                }
                list.setItems(next);
            }
            QCOMPARE(rows.rowCount(), (list.count() + 2) / 3);
            QCOMPARE(view.shown, view.truth());
        }
        QCOMPARE(reset.size(), 0);
    }

    // A page after the rows held: the last row, when it was not full,
    // changes; the other rows come as one insertion; nothing else moves.
    void appendedPageTouchesOnlyTheEnd_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("changedRow"); // -1 for none
        QTest::addColumn<int>("firstNew");
        QTest::addColumn<int>("lastNew"); // below firstNew for none

        QTest::newRow("after a full row") << "abc" << "def" << -1 << 1 << 1;
        QTest::newRow("fills the last row") << "abcd" << "ef" << 1 << 2 << 1;
        QTest::newRow("fills it and more rows") << "abcd" << "efghijk" << 1 << 2 << 3;
        QTest::newRow("first page") << "" << "ab" << -1 << 0 << 0;
    }
    void appendedPageTouchesOnlyTheEnd() {
        QFETCH(QString, held);
        QFETCH(QString, page);
        QFETCH(int, changedRow);
        QFETCH(int, firstNew);
        QFETCH(int, lastNew);

        ItemsListModel list;
        list.setItems(items(held));
        ItemRowsModel rows;
        rows.setColumns(3);
        rows.setSource(&list);
        QSignalSpy listInserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy listChanged(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

        list.appendItems(items(page), 40);

        // The list: one insertion at its end.
        QCOMPARE(listInserted.size(), 1);
        QCOMPARE(listInserted.at(0).at(1).toInt(), held.size());
        QCOMPARE(listInserted.at(0).at(2).toInt(), held.size() + page.size() - 1);
        QCOMPARE(listChanged.size(), 0);
        QCOMPARE(list.total(), 40);
        // The rows.
        QCOMPARE(changed.size(), changedRow < 0 ? 0 : 1);
        if (changedRow >= 0) {
            QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), changedRow);
            QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), changedRow);
        }
        QCOMPARE(inserted.size(), lastNew >= firstNew ? 1 : 0);
        if (lastNew >= firstNew) {
            QCOMPARE(inserted.at(0).at(1).toInt(), firstNew);
            QCOMPARE(inserted.at(0).at(2).toInt(), lastNew);
        }
        QCOMPARE(removed.size() + reset.size(), 0);
        QStringList all;
        for (int row = 0; row < rows.rowCount(); ++row)
            all.append(rowText(rows, row));
        QCOMPARE(all, chunks(held + page, 3));
    }

    // Other columns cut the rows anew; the first index of each row follows.
    void columnsCutTheRowsAnew() {
        ItemsListModel list;
        list.setItems(items(QStringLiteral("abcdefg")));
        ItemRowsModel rows;
        rows.setSource(&list);
        rows.setColumns(3);
        ShownRows view(rows);
        QCOMPARE(view.shown, chunks(QStringLiteral("abcdefg"), 3));
        rows.setColumns(5);
        QCOMPARE(view.shown, chunks(QStringLiteral("abcdefg"), 5));
        QCOMPARE(rows.data(rows.index(1), ItemRowsModel::FirstRole).toInt(), 5);
        QCOMPARE(rows.rowOf(6), 1);
        rows.setColumns(0); // at least one
        QCOMPARE(rows.columns(), 1);
        QCOMPARE(rows.rowCount(), 7);
    }
};

QTEST_GUILESS_MAIN(TestItemRowsModel)
#include "tst_item_rows_model.moc"
