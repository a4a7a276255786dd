// The mirror's readable copies: which copies each setting keeps, what a sync
// page may overwrite, and that a copy goes and moves with its item.

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "modules/items/data/item_contents_table.h"
#include "modules/items/data/items_table.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

// The id is `n` as text and the creation time grows by one second per `n`, so a higher number is a
// newer item: of items 1 to 1003, item 1 is the oldest. The tests rely on this to know which
// copies fall outside the newest 1,000.
ItemModel itemAt(int n, bool pinned = false) {
    ItemModel item;
    item.id = QString::number(n);
    item.url = QStringLiteral("https://example.com/%1").arg(n);
    item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + n, Qt::UTC);
    item.isPinned = pinned;
    return item;
}

// The same text goes into the single paragraph block and into the article's plain text, with the
// word count taken from it. The tests compare only the plain text, so "mine" and "theirs" are
// enough to tell whose copy was stored.
ItemContent copyOf(const QString& itemId, const QString& text) {
    ItemContent content;
    content.itemId = itemId;
    ArticleBlock paragraph;
    ArticleSpan span;
    span.text = text;
    paragraph.content = {span};
    content.article.blocks = {paragraph};
    content.article.text = text;
    content.article.wordCount = articleWordCount(text);
    content.extractedAt = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    content.extractorVersion = 1;
    return content;
}

// Runs `work` on the database's connection and waits for its result. Callers must name `R`, since
// it can't be deduced from a lambda passed as a `std::function`.
template <typename R> R onMirror(TempDatabase& db, std::function<R(SqliteConnection&)> work) {
    return settle(db.database()->run<R>(std::move(work)));
}

} // namespace

// Each test, and each data row, makes its own `TempDatabase`, so nothing carries over and they can
// run in any order.
class TestItemContentsMirror : public QObject {
    Q_OBJECT

private slots:
    // 1,003 items, the oldest pinned: the newest 1,000 and the pinned keep
    // their text, the two others keep only the note that the backend has it.
    void eachSettingKeepsItsCopies_data() {
        QTest::addColumn<int>("kept");
        // Counts the copies the setting alone would prune, item 2 included, although item 2 is
        // later spared as unsent.
        QTest::addColumn<int>("pruned");
        QTest::addColumn<QList<int>>("textLeft"); // items whose text stays
        QTest::newRow("all") << int(CopiesKept::All) << 0 << QList<int>{1, 3, 1003};
        // The newest 1,000 are items 4 to 1003 and item 1 stays as pinned, which leaves items 2
        // and 3 to prune.
        QTest::newRow("newest and pinned") << int(CopiesKept::NewestAndPinned) << 2
                                           << QList<int>{1, 4, 1003};
        QTest::newRow("none") << int(CopiesKept::None) << 1003 << QList<int>{};
    }

    void eachSettingKeepsItsCopies() {
        QFETCH(int, kept);
        QFETCH(int, pruned);
        QFETCH(QList<int>, textLeft);
        TempDatabase db;
        const CopiesKept setting = CopiesKept(kept);
        const auto changed = onMirror<int>(db, [setting](SqliteConnection& c) {
            QList<ItemsTableCompanion> rows;
            for (int n = 1; n <= 1003; ++n)
                rows.append(toCompanion(itemAt(n, n == 1)));
            ItemsTable::writeRows(c, rows);
            for (int n = 1; n <= 1003; ++n)
                item_contents_mirror::write(c, copyOf(QString::number(n), QStringLiteral("text")),
                                            false);
            // A copy still waiting to be sent keeps its text whatever the setting.
            item_contents_mirror::write(c, copyOf(QStringLiteral("2"), QStringLiteral("mine")),
                                        true);
            // Must come after the second write of item 2, whose `true` marks the copy as waiting
            // to be sent; that mark is what spares it here.
            return item_contents_mirror::prune(c, setting);
        });
        // Item 2 is counted in `pruned` but keeps its text, hence one fewer: 2 gives 1 and 1003
        // gives 1002. With nothing to prune the result stays 0, not -1.
        QCOMPARE(changed, pruned == 0 ? 0 : pruned - 1);
        const auto left = onMirror<QList<int>>(db, [](SqliteConnection& c) {
            QList<int> found;
            for (int n = 1; n <= 1003; ++n) {
                // Item 2 is left out because its text stays under every setting; it is checked by
                // itself at the end.
                if (n != 2 && item_contents_mirror::read(c, QString::number(n)))
                    found.append(n);
            }
            return found;
        });
        for (int n : textLeft)
            QVERIFY2(left.contains(n), qPrintable(QString::number(n)));
        // Starts from 1,002 because item 2 was skipped: 1,002 left for all, 1,001 for newest and
        // pinned, 0 for none. Together with the ids above, this catches a copy pruned in excess.
        QCOMPARE(left.size(), 1002 - (pruned == 0 ? 0 : pruned - 1));
        // The pruned ones are not asked for again; nor is the pending one.
        QCOMPARE(onMirror<int>(db,
                               [setting](SqliteConnection& c) {
                                   return item_contents_mirror::countWithoutCopy(
                                       c, setting, QDateTime::currentDateTimeUtc());
                               }),
                 0);
        QCOMPARE(onMirror<QString>(db,
                                   [](SqliteConnection& c) {
                                       // Also shows that the second write replaced the "text"
                                       // stored by the loop.
                                       return item_contents_mirror::read(c, QStringLiteral("2"))
                                           ->article.text;
                                   }),
                 QStringLiteral("mine"));
    }

    // A sync page writes the backend's copies except over a copy of this
    // device not sent yet, and never for an item the mirror lacks.
    void aSyncPageSparesWhatWaitsToBeSent() {
        TempDatabase db;
        const auto written = onMirror<QStringList>(db, [](SqliteConnection& c) {
            // Item 9 gets no row, so its copy below is the orphan.
            ItemsTable::writeRows(c, {toCompanion(itemAt(1)), toCompanion(itemAt(2))});
            item_contents_mirror::write(c, copyOf(QStringLiteral("1"), QStringLiteral("mine")),
                                        true);
            // Returns the ids it stored, which leaves out both the unsent copy of item 1 and the
            // orphan.
            return item_contents_mirror::storeSynced(
                c,
                {copyOf(QStringLiteral("1"), QStringLiteral("theirs")),
                 copyOf(QStringLiteral("2"), QStringLiteral("theirs")),
                 copyOf(QStringLiteral("9"), QStringLiteral("orphan"))},
                CopiesKept::All);
        });
        QCOMPARE(written, QStringList{QStringLiteral("2")});
        const auto texts = onMirror<QStringList>(db, [](SqliteConnection& c) {
            QStringList found;
            for (const char* id : {"1", "2", "9"}) {
                const auto copy = item_contents_mirror::read(c, QString::fromLatin1(id));
                // A dash stands for no copy, keeping one entry per id so that positions match the
                // expected list.
                found.append(copy ? copy->article.text : QStringLiteral("-"));
            }
            return found;
        });
        QCOMPARE(texts, (QStringList{"mine", "theirs", "-"}));
    }

    // The copy goes with its item and follows it when the backend numbers it.
    void aCopyFollowsItsItem() {
        TempDatabase db;
        const auto found = onMirror<QStringList>(db, [](SqliteConnection& c) {
            ItemModel local = itemAt(0);
            // An id that is not a number, as an item has before the backend numbers it.
            local.id = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000000");
            ItemsTable::writeRows(c, {toCompanion(local), toCompanion(itemAt(5))});
            item_contents_mirror::write(c, copyOf(*local.id, QStringLiteral("made here")), true);
            item_contents_mirror::write(c, copyOf(QStringLiteral("5"), QStringLiteral("gone")),
                                        false);
            ItemsTable::rekey(c, *local.id, QStringLiteral("77"));
            ItemsTable::removeRows(c, {QStringLiteral("5")});
            QStringList ids;
            // Reads the table itself rather than asking by id, so a row left behind under the old
            // id or under item 5 would show up too.
            auto& all = c.prepare(QStringLiteral("SELECT item_id FROM item_contents"));
            while (all.step())
                ids.append(all.textAt(0));
            all.reset();
            return ids;
        });
        // One entry proves both halves: the copy moved to 77 without leaving a second row, and
        // item 5's copy went with its item.
        QCOMPARE(found, QStringList{QStringLiteral("77")});
    }
};

QTEST_GUILESS_MAIN(TestItemContentsMirror)
#include "tst_item_contents_mirror.moc"
