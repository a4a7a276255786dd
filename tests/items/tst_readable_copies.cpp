// The readable copies of new saves and "Get the copy again": the copy
// comes from the fetch that fills the item (one GET), a failed fetch is
// recorded, and the details sheet's state follows the copy. Pages served
// over loopback, the items over a real mirror, the copies in a double.

#include "items/fake_item_contents.h"
#include "items/fake_item_remote.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "modules/items/logic/item_copy.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"
#include "url_extraction/loopback_http_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;
using namespace std::chrono_literals;

namespace {

QByteArray articlePage() {
    QByteArray page = "<html><head><meta property=\"og:title\" content=\"The flood\">"
                      "<meta property=\"og:type\" content=\"article\"></head><body><article>";
    for (int i = 0; i < 4; ++i)
        page += "<p>The river rose through the night, and by morning the lower streets of the "
                "town were under water, the shops shuttered and the bridges closed.</p>";
    return page + "</article></body></html>";
}

} // namespace

class TestReadableCopies : public QObject {
    Q_OBJECT

    LoopbackHttpServer m_server;
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemsFlow<FakeItemRemote>> m_flow;
    std::shared_ptr<FakeItemContents> m_contents;

    ItemsCubit& cubit() { return *m_flow->cubit; }

    // The id of the one item in the mirror.
    QString onlyId() {
        const auto items = m_flow->localItems();
        if (items.size() != 1)
            qFatal("expected one item, the mirror has %d", int(items.size()));
        return items.first().id.value_or(QString());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.isListening());
        m_server.answer("/article", 200, articlePage());
        m_server.answer("/paper.pdf", 200, "%PDF-1.7\n" + articlePage(), "application/pdf");
        m_server.answer("/missing", 404, articlePage());
    }
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        auto pages = std::make_shared<LinkMetadataExtractionProvider>();
        pages->setTimeout(5s);
        // Offline: the items keep the ids the device gave them, as the copies'
        // double (unlike the mirror's repository) does not follow an item
        // the backend numbers.
        auto remote = std::make_shared<FakeItemRemote>();
        remote->unreachable = true;
        m_flow = std::make_unique<ItemsFlow<FakeItemRemote>>(remote, m_storage->database(), pages);
        m_contents = std::make_shared<FakeItemContents>();
        cubit().setContents(m_contents);
    }
    void cleanup() {
        m_flow->finish();
        m_flow.reset();
        m_storage.reset();
        m_prefs.reset();
    }

    // A link added from its address: details and copy from one GET, kept
    // under the new item's id once it is stored.
    void aQuickAddKeepsTheCopyOfItsOneFetch_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::newRow("article") << "/article" << int(ItemContent::State::Ready);
        QTest::newRow("PDF") << "/paper.pdf" << int(ItemContent::State::NoArticle);
        QTest::newRow("404") << "/missing" << int(ItemContent::State::Missing);
    }
    void aQuickAddKeepsTheCopyOfItsOneFetch() {
        QFETCH(QString, path);
        QFETCH(int, state);
        const qsizetype before = m_server.requests().size();
        const auto outcome = settle(cubit().addItemFromUrlTask(std::nullopt, m_server.url(path)));
        QCOMPARE(outcome, ItemsCubit::ChangeOutcome::Saved);
        QCOMPARE(m_server.requests().size() - before, 1);
        const QString id = onlyId();
        QVERIFY(!id.isEmpty());
        QVERIFY(m_contents->rows.contains(id));
        const ItemContent row = m_contents->row(id);
        QCOMPARE(int(row.state()), state);
        if (row.state() == ItemContent::State::Ready)
            QCOMPARE(row.article.wordCount, 100);
        if (row.state() == ItemContent::State::Missing)
            QCOMPARE(m_contents->failures, QStringList{id});
    }

    // The item form fetches nothing: no copy is made at the save (the pass
    // fetches the page later), and none is claimed.
    void aSaveWithoutAFetchLeavesTheCopyToThePass() {
        ItemModel item;
        item.url = m_server.url("/article");
        item.title = QStringLiteral("Typed");
        const qsizetype before = m_server.requests().size();
        QCOMPARE(settle(cubit().addItemTask(item)), ItemsCubit::ChangeOutcome::Saved);
        QCOMPARE(m_server.requests().size(), before);
        QVERIFY(m_contents->rows.isEmpty());
    }

    // "Get the copy again" forgets the copy and fetches at once; the sheet's
    // state follows.
    void getTheCopyAgain() {
        QCOMPARE(settle(cubit().addItemFromUrlTask(std::nullopt, m_server.url("/missing"))),
                 ItemsCubit::ChangeOutcome::Saved);
        const QString id = onlyId();
        ItemCopy copy;
        copy.setItems(&cubit());
        copy.setItemId(id);
        QTRY_COMPARE(copy.stateKey(), QStringLiteral("readable_copy_failed"));
        QVERIFY(copy.available());

        m_server.answer("/missing", 200, articlePage()); // the page is back
        QSignalSpy changed(&copy, &ItemCopy::changed);
        settle(copy.getAgainTask());
        QCOMPARE(m_contents->forgotten, QStringList{id});
        QCOMPARE(m_contents->row(id).state(), ItemContent::State::Ready);
        QCOMPARE(copy.stateKey(), QStringLiteral("readable_copy_ready"));
        QCOMPARE(copy.wordCount(), 100);
        QCOMPARE(copy.readingMinutes(), articleReadingMinutes(100));
        QVERIFY(!copy.fetching());
        m_server.answer("/missing", 404, articlePage());
    }

    // What the sheet says for each state the mirror can hold.
    void theSheetsWordForEachState() {
        const auto key = [](std::optional<ItemContent> content) {
            return ItemCopy::stateKeyOf(content);
        };
        ItemContent missing;
        missing.itemId = QStringLiteral("1");
        QCOMPARE(key(std::nullopt), QStringLiteral("readable_copy_waiting"));
        QCOMPARE(key(missing), QStringLiteral("readable_copy_waiting"));
        missing.attempts = 1;
        QCOMPARE(key(missing), QStringLiteral("readable_copy_failed"));
        missing.attempts = ItemContentRepository::kMaxAttempts;
        QCOMPARE(key(missing), QStringLiteral("readable_copy_given_up"));
        ItemContent none = missing;
        none.extractedAt = QDateTime::currentDateTimeUtc();
        QCOMPARE(key(none), QStringLiteral("readable_copy_none"));
        ItemContent ready = none;
        ready.article.blocks.append(ArticleBlock{});
        QCOMPARE(key(ready), QStringLiteral("readable_copy_ready"));
    }
};

QTEST_GUILESS_MAIN(TestReadableCopies)
#include "tst_readable_copies.moc"
