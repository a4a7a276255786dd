// The library search over the readable copies: the folding both the index
// and the query go through, the ranking of hits in the item's own fields
// above hits in its copy only, the snippets, a copy found as soon as it is
// written, and the list's totals the triggers keep.

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/helpers/text_folding.h"
#include "items/fake_item_remote.h"
#include "modules/items/data/items_table.h"
#include "shell/mirror_schema.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QTest>
#include <algorithm>
#include <tuple>

using namespace brinka;
using namespace brinka::testing;

namespace {

ItemsFilterModel search(const QString& query, ItemCategory category = ItemCategory::All) {
    ItemsFilterModel filter;
    filter.searchQ = query;
    filter.itemCategory = category;
    return filter;
}

QStringList idsOf(const QList<ItemRow>& rows) {
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace

class TestContentSearch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_storage;

    ItemsTable table() { return ItemsTable(*m_storage->database()); }

    void addItem(int id, qint64 secs, const QString& title, const QString& description = {}) {
        ItemModel item = FakeItemRemote::row(id, secs, title);
        if (!description.isEmpty())
            item.description = description;
        settle(table().upsertItems({toCompanion(item)}));
    }

    // Writes the item's copy as the copy-making pass and the sync do: a new
    // row, or the body of the row there is.
    void writeCopy(const QString& itemId, const std::optional<QString>& body) {
        settle(m_storage->database()->run<void>([itemId, body](SqliteConnection& c) {
            auto& write = c.prepare(QStringLiteral(
                "INSERT INTO item_contents (item_id, body, extracted_at) VALUES (?, ?, 1) "
                "ON CONFLICT (item_id) DO UPDATE SET body = excluded.body"));
            write.bindText(1, itemId);
            if (body)
                write.bindText(2, *body);
            else
                write.bindNull(2);
            write.run();
        }));
    }

    void execute(const QString& sql) {
        settle(m_storage->database()->run<void>([sql](SqliteConnection& c) { c.execute(sql); }));
    }

    int countRows(const QString& where) {
        return settle(m_storage->database()->run<int>([where](SqliteConnection& c) {
            auto& count = c.prepare(
                QStringLiteral("SELECT count(*) FROM items_table WHERE deleted_at IS NULL") +
                where);
            return count.step() ? int(count.intAt(0)) : -1;
        }));
    }

private slots:
    void init() { m_storage = std::make_unique<TempDatabase>(); }
    void cleanup() { m_storage.reset(); }

    void foldsAsTheSearchCompares_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("harakat") << u"مَدْرَسَةٌ"_qs << u"مدرسه"_qs;
        QTest::newRow("tatweel") << u"كتـــاب"_qs << u"كتاب"_qs;
        QTest::newRow("dagger alif") << u"هٰذا"_qs << u"هذا"_qs;
        QTest::newRow("alif with hamza above") << u"أحمد"_qs << u"احمد"_qs;
        QTest::newRow("alif with hamza below") << u"إسلام"_qs << u"اسلام"_qs;
        QTest::newRow("alif with madda") << u"آمن"_qs << u"امن"_qs;
        QTest::newRow("alif wasla") << u"ٱلكتاب"_qs << u"الكتاب"_qs;
        QTest::newRow("alif maqsura") << u"مستشفى"_qs << u"مستشفي"_qs;
        QTest::newRow("ta marbuta") << u"مدرسة"_qs << u"مدرسه"_qs;
        QTest::newRow("waw with hamza") << u"مؤمن"_qs << u"مومن"_qs;
        QTest::newRow("ya with hamza") << u"سائل"_qs << u"سايل"_qs;
        QTest::newRow("presentation form") << u"ﻻ"_qs << u"لا"_qs;
        QTest::newRow("latin accents and case") << u"Café Crème"_qs << u"cafe creme"_qs;
        QTest::newRow("latin others") << u"Ångström Ñandú Łódź"_qs << u"angstrom nandu łodz"_qs;
        QTest::newRow("ligature") << u"ﬁnd"_qs << u"find"_qs;
        QTest::newRow("ascii") << u"Design PATTERNS"_qs << u"design patterns"_qs;
        QTest::newRow("digits and emoji stay") << u"٣ 3 🙂"_qs << u"٣ 3 🙂"_qs;
    }

    void foldsAsTheSearchCompares() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldText(text), folded);
    }

    // Words of the copy are found however the query writes their diacritics
    // and letter variants; other rows are not; a partial word is not a word.
    void findsCopiesByTheirFoldedWords_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("arabic without harakat") << u"مدرسة"_qs << QStringList{"1"};
        QTest::newRow("arabic with other harakat") << u"مَدرسةٍ"_qs << QStringList{"1"};
        QTest::newRow("hamza written or not") << u"احمد"_qs << QStringList{"1"};
        QTest::newRow("with or without the article") << u"المدرسة"_qs << QStringList{"1"};
        QTest::newRow("behind a conjunction") << u"كتاب"_qs << QStringList{"1"};
        QTest::newRow("behind and with the article") << u"والكتاب"_qs << QStringList{"1"};
        QTest::newRow("the article behind a conjunction") << u"الكتاب"_qs << QStringList{"1"};
        QTest::newRow("latin without accent") << "cafe" << QStringList{"2"};
        QTest::newRow("latin with accent, other case") << u"CAFÉ"_qs << QStringList{"2"};
        QTest::newRow("every word, anywhere") << "paris cafe" << QStringList{"2"};
        QTest::newRow("a word of each copy finds neither") << u"cafe مدرسة"_qs << QStringList{};
        QTest::newRow("part of a word") << "caf" << QStringList{};
        QTest::newRow("word in both copies") << "notes" << QStringList{"2", "1"};
    }

    void findsCopiesByTheirFoldedWords() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        addItem(1, 100, "First link");
        addItem(2, 200, "Second link");
        addItem(3, 300, "Third link");
        writeCopy("1", u"زار أحمد المَدْرَسَةَ صباحاً والكتابُ معه. notes"_qs);
        writeCopy("2", u"A small café near Paris — notes on coffee."_qs);
        writeCopy("3", std::nullopt);
        const ItemRowsPage page = settle(table().getFirstItems(search(query), 50));
        QCOMPARE(idsOf(page.rows), found);
        QCOMPARE(page.total, int(found.size()));
    }

    // A hit in the title, description, address or tags lists before a hit
    // in the copy only, whatever their dates; the body-only row carries the
    // words around the match as the copy wrote them, the match marked; the
    // pages go on from one part to the other, each row once.
    void ranksOwnFieldsAboveCopiesAndMarksTheSnippet() {
        addItem(1, 100, "Notes about gardens");
        addItem(2, 200, "Unrelated", "kitchen garden plans");
        addItem(3, 300, "Another page");
        addItem(4, 400, "Newest page");
        addItem(5, 500, "Nothing here");
        writeCopy("3", u"Long text before the word. We planted a Garden in spring."_qs);
        writeCopy("4", u"The garden was <b>green</b>."_qs);
        writeCopy("1", u"garden again"_qs); // found in its title too

        const ItemRowsPage page = settle(table().getFirstItems(search("garden"), 50));
        QCOMPARE(idsOf(page.rows), (QStringList{"2", "1", "4", "3"}));
        QCOMPARE(page.total, 4);
        QVERIFY(!page.rows[0].snippet);
        QVERIFY(!page.rows[1].snippet);
        const QString mark = QString(kSnippetMarkStart) + "Garden" + QString(kSnippetMarkEnd);
        QVERIFY2(page.rows[3].snippet->contains(mark), qPrintable(*page.rows[3].snippet));
        QVERIFY(page.rows[3].snippet->contains("planted"));
        // The copy's text as it is: its markup is text, never taken as markup.
        QVERIFY(page.rows[2].snippet->contains("<b>green</b>"));

        // An Arabic word marked as the copy writes it, article and harakat,
        // found by its plain form; the words before it cut with "…".
        writeCopy("5",
                  u"كلمة أولى ثانية ثالثة رابعة خامسة سادسة سابعة ذهبنا إلى المَدْرَسَةِ الكبيرة"_qs);
        const auto arabic = settle(table().getFirstItems(search(u"مدرسه"_qs), 5)).rows;
        QCOMPARE(idsOf(arabic), QStringList{"5"});
        const QString arabicMark =
            QString(kSnippetMarkStart) + u"المَدْرَسَةِ"_qs + QString(kSnippetMarkEnd);
        QVERIFY2(arabic[0].snippet->contains(arabicMark), qPrintable(*arabic[0].snippet));
        QVERIFY(arabic[0].snippet->startsWith(u"… "_qs));
        QVERIFY(!arabic[0].snippet->contains(u"أولى"_qs));

        // Far into a long copy, past words the index skips (marks alone) and
        // words in other scripts, the mark still lands on the match.
        addItem(6, 50, "Long read");
        writeCopy("6", u"ً ْ 東京 "_qs + QString("filler ").repeated(3000) +
                           u"before the Targét after"_qs);
        const auto far = settle(table().getFirstItems(search("target"), 5)).rows;
        QCOMPARE(idsOf(far), QStringList{"6"});
        QVERIFY2(far[0].snippet->contains(QString(kSnippetMarkStart) + u"Targét"_qs +
                                          QString(kSnippetMarkEnd)),
                 qPrintable(*far[0].snippet));

        // Two rows a page, from the start to the end.
        QStringList paged;
        QList<ItemRow> rows = settle(table().getItems(search("garden"), std::nullopt, 2));
        while (!rows.isEmpty()) {
            paged += idsOf(rows);
            const ItemsKey after = listKeyOf(toItemModel(rows.last()));
            rows = settle(table().getItems(search("garden"), after, 2));
        }
        QCOMPARE(paged, (QStringList{"2", "1", "4", "3"}));
    }

    // A word in more copies than a search gathers walks the list's order:
    // the same rows, in the same order, as the few-copies way would list
    // them (the rows found by their title first), page after page, each once.
    void aWordInManyCopiesPagesInOrder() {
        constexpr int kItems = 2600; // 2,229 copies with the word
        settle(m_storage->database()->run<void>([](SqliteConnection& c) {
            c.transaction([&] {
                auto& copy = c.prepare(QStringLiteral(
                    "INSERT INTO item_contents (item_id, body, extracted_at) VALUES (?, ?, 1)"));
                for (int i = 1; i <= kItems; ++i) {
                    copy.bindText(1, QString::number(i));
                    copy.bindText(2, i % 7 == 0 ? QStringLiteral("nothing here")
                                                : QStringLiteral("a common word"));
                    copy.run();
                }
            });
        }));
        QList<ItemsTableCompanion> rows;
        for (int i = 1; i <= kItems; ++i) {
            ItemModel item =
                FakeItemRemote::row(i, 1000 + i / 3, i % 50 == 0 ? "Common title" : "Plain title");
            item.isPinned = i % 97 == 0;
            rows.append(toCompanion(item));
        }
        settle(table().upsertItems(rows));
        execute("UPDATE items_table SET deleted_at = 1 WHERE id IN ('3', '4')");

        const auto byOrder = [](const ItemRow& a, const ItemRow& b) {
            const ItemsKey x = listKeyOf(toItemModel(a));
            const ItemsKey y = listKeyOf(toItemModel(b));
            return std::tuple(x.isPinned, x.createdOrder, x.idOrder) >
                   std::tuple(y.isPinned, y.createdOrder, y.idOrder);
        };
        QList<ItemRow> all = settle(table().getItems(std::nullopt));
        std::sort(all.begin(), all.end(), byOrder);
        QStringList expected;
        for (const bool inTitle : {true, false}) {
            for (const auto& row : all) {
                const int i = row.id.toInt();
                if ((i % 50 == 0) == inTitle && (inTitle || i % 7 != 0))
                    expected.append(row.id);
            }
        }

        const ItemRowsPage first = settle(table().getFirstItems(search("common"), 200));
        QCOMPARE(first.total, int(expected.size()));
        QStringList paged = idsOf(first.rows);
        QList<ItemRow> page = first.rows;
        while (!page.isEmpty()) {
            page = settle(
                table().getItems(search("common"), listKeyOf(toItemModel(page.last())), 200));
            paged += idsOf(page);
        }
        QCOMPARE(paged, expected);
    }

    // A copy is found from the write that stores it: a new copy, a changed
    // one (its old words gone), a removed one, and one whose item is deleted.
    void aCopyIsFoundFromTheWriteOn() {
        addItem(1, 100, "Plain");
        const auto found = [&](const QString& query) {
            return idsOf(settle(table().getFirstItems(search(query), 10)).rows);
        };
        writeCopy("1", u"زرافة طويلة"_qs);
        QCOMPARE(found(u"زرافه"_qs), QStringList{"1"});
        writeCopy("1", "zebra stripes");
        QCOMPARE(found(u"زرافه"_qs), QStringList{});
        QCOMPARE(found("ZEBRA"), QStringList{"1"});
        execute("UPDATE items_table SET deleted_at = 5 WHERE id = '1'");
        QCOMPARE(found("zebra"), QStringList{});
        execute("UPDATE items_table SET deleted_at = NULL WHERE id = '1'");
        QCOMPARE(found("zebra"), QStringList{"1"});
        execute("DELETE FROM item_contents WHERE item_id = '1'");
        QCOMPARE(found("zebra"), QStringList{});
        // The index still agrees with the copies it covers.
        execute("INSERT INTO content_search (content_search) VALUES ('integrity-check')");
    }

    // A file from before the copies' index and the totals gets both over the
    // copies and rows it keeps.
    void anUpgradedFileIndexesWhatItKept() {
        addItem(1, 100, "One");
        addItem(2, 200, "Two");
        writeCopy("2", u"قهوة عربية"_qs);
        execute(
            "DROP TRIGGER item_contents_search_insert; DROP TRIGGER item_contents_search_delete;"
            "DROP TRIGGER item_contents_search_update; DROP TABLE content_search;"
            "DROP TRIGGER item_counts_insert; DROP TRIGGER item_counts_delete;"
            "DROP TRIGGER item_counts_update; DROP TABLE item_counts;"
            "PRAGMA user_version = 15");
        const QString path = m_storage->databasePath();
        auto reopened = std::make_shared<AppDatabase>(path, mirrorSchema());
        const ItemRowsPage page =
            settle(ItemsTable(*reopened).getFirstItems(search(u"قهوه"_qs), 5));
        QCOMPARE(idsOf(page.rows), QStringList{"2"});
        QCOMPARE(settle(ItemsTable(*reopened).getFirstItems(std::nullopt, 1)).total, 2);
    }

    // The totals the triggers keep agree with the rows after each kind of
    // write, for every tab and a collection.
    void totalsFollowEveryWrite_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("insert") << "";
        QTest::newRow("hard delete") << "DELETE FROM items_table WHERE id IN ('2', '5')";
        QTest::newRow("soft delete") << "UPDATE items_table SET deleted_at = 9 WHERE id = '3'";
        QTest::newRow("undelete") << "UPDATE items_table SET deleted_at = 9 WHERE id = '3';"
                                     "UPDATE items_table SET deleted_at = NULL WHERE id = '3'";
        QTest::newRow("move") << "UPDATE items_table SET collection_id = 8 WHERE id IN ('1', '4')";
        QTest::newRow("to unsorted")
            << "UPDATE items_table SET collection_id = NULL WHERE id = '2'";
        QTest::newRow("pin") << "UPDATE items_table SET is_pinned = 1 WHERE id = '4'";
        QTest::newRow("unpin") << "UPDATE items_table SET is_pinned = 0 WHERE id = '1'";
        QTest::newRow("link gone") << "UPDATE items_table SET link_status = 'gone' WHERE id = '5'";
        QTest::newRow("deleted row changed")
            << "UPDATE items_table SET deleted_at = 9 WHERE id = '3';"
               "UPDATE items_table SET is_pinned = 1, collection_id = 8 WHERE id = '3'";
        QTest::newRow("rekey") << "UPDATE items_table SET id = '99' WHERE id = '6'";
    }

    void totalsFollowEveryWrite() {
        QFETCH(QString, write);
        for (int i = 1; i <= 6; ++i)
            addItem(i, 100 * i, QStringLiteral("Item %1").arg(i));
        execute("UPDATE items_table SET collection_id = 7 WHERE id IN ('1', '2', '3');"
                "UPDATE items_table SET is_pinned = 1 WHERE id IN ('1', '6');"
                "UPDATE items_table SET link_status = 'gone' WHERE id = '6'");
        if (!write.isEmpty())
            execute(write);

        struct Tab {
            ItemsFilterModel filter;
            QString where;
        };
        ItemsFilterModel collection;
        collection.itemCategory = ItemCategory::None;
        collection.parentId = 7;
        ItemsFilterModel other = collection;
        other.parentId = 8;
        const auto category = [](ItemCategory c) {
            ItemsFilterModel f;
            f.itemCategory = c;
            return f;
        };
        const QList<Tab> tabs{
            {category(ItemCategory::All), ""},
            {category(ItemCategory::Pinned), " AND is_pinned = 1"},
            {category(ItemCategory::Unsorted), " AND collection_id IS NULL"},
            {category(ItemCategory::Broken), " AND link_status = 'gone'"},
            {collection, " AND collection_id = 7"},
            {other, " AND collection_id = 8"},
        };
        for (const auto& tab : tabs) {
            const int total = settle(table().getFirstItems(tab.filter, 2)).total;
            QCOMPARE(total, countRows(tab.where));
        }
    }
};

QTEST_GUILESS_MAIN(TestContentSearch)
#include "tst_content_search.moc"
