// Readable copies against the local backend: a copy made offline waits for
// its item and follows the item's backend id, another device reads it
// offline after its sync, a deleted item's copy goes everywhere, the
// setting keeps what it says, and an export carries the copies into
// another account.

#include "core/services/cache/cache_helper.h"
#include "core/services/sync/outbox_store.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/items/data/datasources/item_content_remote_data_source.h"
#include "modules/items/data/mirrored_item_content_repository.h"
#include "modules/transfer/logic/bookmark_transfer.h"
#include "support/backend_fixture.h"

#include <QJsonDocument>

using namespace brinka;
using namespace brinka::testing;

namespace {

Article articleOf(const QString& title, const QString& text, Qt::LayoutDirection direction) {
    Article article;
    article.title = title;
    article.direction = direction;
    article.language = direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en");
    ArticleBlock heading;
    heading.kind = ArticleBlock::Kind::Heading;
    heading.level = 2;
    ArticleSpan words;
    words.text = title;
    heading.content = {words};
    ArticleBlock paragraph;
    ArticleSpan plain;
    plain.text = text;
    ArticleSpan emphasis;
    emphasis.text = QStringLiteral(" more");
    emphasis.italic = true;
    paragraph.content = {plain, emphasis};
    article.blocks = {heading, paragraph};
    article.text = articlePlainText(article.blocks);
    article.wordCount = articleWordCount(article.text);
    article.readingMinutes = articleReadingMinutes(article.wordCount);
    return article;
}

// The copies of a device, over its database, outbox and client.
std::shared_ptr<MirroredItemContentRepository> contentsOf(ItemsDevice& device) {
    return std::make_shared<MirroredItemContentRepository>(
        std::make_shared<ItemContentRemoteDataSource>(device.test.client), device.database(),
        device.repository->sharedOutbox());
}

QJsonArray backendCopies(ItemsDevice& device) {
    return settle(device.test.client->from(QStringLiteral("item_contents"))
                      .select(QStringLiteral("item_id,text,updated_at"))
                      .execute())
        .toArray();
}

// The mirror's row as stored, pending flag and all.
std::optional<std::pair<QString, bool>> mirrorRow(ItemsDevice& device, const QString& itemId) {
    const std::function<std::optional<std::pair<QString, bool>>(SqliteConnection&)> read =
        [itemId](SqliteConnection& c) -> std::optional<std::pair<QString, bool>> {
        auto& s = c.prepare(
            QStringLiteral("SELECT ifnull(body, ''), pending FROM item_contents WHERE item_id = ?"));
        s.bindText(1, itemId);
        std::optional<std::pair<QString, bool>> found;
        if (s.step())
            found = std::pair{s.textAt(0), s.intAt(1) != 0};
        s.reset();
        return found;
    };
    return settle(device.database()->run<std::optional<std::pair<QString, bool>>>(read));
}

} // namespace

class TestItemContentsSync : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_env = backendEnv(); }
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup() { clearProfile(); }

    void aCopyMadeOfflineOnOneDeviceIsReadOfflineOnTheOther() {
        QString email;
        auto laptop = firstDevice(m_env, &email);
        auto laptopCopies = contentsOf(laptop);
        Outbox& outbox = laptop.repository->outbox();
        outbox.setOnline(false);

        ItemModel fresh;
        fresh.url = QStringLiteral("https://example.org/essay");
        fresh.title = QStringLiteral("An essay");
        const auto added = settle(laptop.repository->add(fresh));
        QVERIFY(added);
        const QString deviceId = *added->id; // the device's UUID until sent
        const Article article = articleOf(QStringLiteral("مقالة"), QStringLiteral("نص المقالة هنا"),
                                          Qt::RightToLeft);
        QVERIFY(settle(laptopCopies->saveCopy(deviceId, article)));
        QCOMPARE(mirrorRow(laptop, deviceId)->second, true);
        QCOMPARE(settle(laptopCopies->content(deviceId))->article, article);

        // Back online: the item goes first, its copy follows its new id.
        outbox.setOnline(true);
        laptop.sendWaiting();
        QCOMPARE(outbox.waiting(), 0);
        const auto items = laptop.localItems();
        QCOMPARE(items.size(), 1);
        const QString backendId = *items.first().id;
        QVERIFY(backendId != deviceId);
        QVERIFY(!mirrorRow(laptop, deviceId));
        QCOMPARE(mirrorRow(laptop, backendId)->second, false);
        const QJsonArray onBackend = backendCopies(laptop);
        QCOMPARE(onBackend.size(), 1);
        QCOMPARE(onBackend.first()[QStringLiteral("item_id")].toVariant().toString(), backendId);
        // A view holding the old id still finds the copy.
        QCOMPARE(settle(laptopCopies->content(deviceId))->article.text, article.text);

        // The other device: the items' sync, then the copies' pages.
        auto phone = secondDevice(m_env, email);
        auto phoneCopies = contentsOf(phone);
        QSignalSpy changed(phoneCopies.get(), &ItemContentRepository::contentsChanged);
        QVERIFY(settle(phone.cubit->runInitialSync()));
        // A sync asked for while one runs (the items' sync starts one)
        // returns once that one stored the copies.
        auto running = phoneCopies->sync();
        QVERIFY(settle(phoneCopies->sync()));
        // It went once more for the second call; each round told its page.
        QCOMPARE(changed.size(), 2);
        QVERIFY(settle(phoneCopies->content(backendId)));
        QVERIFY(settle(std::move(running)));
        // Offline now: the copy is the mirror's.
        phone.repository->outbox().setOnline(false);
        const auto read = settle(phoneCopies->content(backendId));
        QVERIFY(read);
        QCOMPARE(read->state(), ItemContent::State::Ready);
        QCOMPARE(read->article.blocks, article.blocks);
        QCOMPARE(read->article.direction, Qt::RightToLeft);
        QCOMPARE(read->pending, false);
        // Nothing left for the copy-making pass there.
        QCOMPARE(settle(phoneCopies->withoutCopyCount()), 0);

        // A copy made again on the laptop reaches the phone by the next page
        // only (the cursor moved past the first).
        QVERIFY(settle(laptopCopies->saveCopy(
            backendId, articleOf(QStringLiteral("Again"), QStringLiteral("new words"),
                                 Qt::LeftToRight))));
        laptop.sendWaiting();
        changed.clear();
        // The saved cursor holds the backend's time less the overlap, so the
        // second page run still sees the first row; it is written the same.
        QVERIFY(settle(phoneCopies->sync()));
        QCOMPARE(settle(phoneCopies->content(backendId))->article.title, QStringLiteral("Again"));

        // The item deleted on the laptop: its copy goes on the backend, and
        // on the phone with the item's delta.
        settle(laptop.cubit->deleteItemTask(backendId, std::nullopt));
        laptop.sendWaiting();
        QVERIFY(!mirrorRow(laptop, backendId));
        QCOMPARE(backendCopies(laptop).size(), 0);
        phone.repository->outbox().setOnline(true);
        QVERIFY(settle(phone.sync->delta()));
        QVERIFY(!mirrorRow(phone, backendId));
    }

    // A copy larger than the backend takes stays on this device: it does
    // not hold back the changes made after it.
    void aCopyTooLargeForTheBackendStaysHere() {
        auto device = firstDevice(m_env);
        auto copies = contentsOf(device);
        const auto rows = device.insertRows(2);
        QVERIFY(settle(device.cubit->runInitialSync()));
        const QString big = *rows.at(0).id;
        const Article huge = articleOf(QStringLiteral("Book"),
                                       QStringLiteral("word ").repeated(150000), Qt::LeftToRight);
        QVERIFY(settle(copies->saveCopy(big, huge)));
        QVERIFY(settle(copies->saveCopy(
            *rows.at(1).id, articleOf(QStringLiteral("Short"), QStringLiteral("a few words"),
                                      Qt::LeftToRight))));
        device.sendWaiting();
        QCOMPARE(device.repository->outbox().waiting(), 0);
        const QJsonArray onBackend = backendCopies(device);
        QCOMPARE(onBackend.size(), 1);
        QCOMPARE(onBackend.first()[QStringLiteral("item_id")].toVariant().toString(),
                 *rows.at(1).id);
        const auto kept = settle(copies->content(big));
        QCOMPARE(kept->article.text, huge.text);
        QCOMPARE(kept->pending, false);
    }

    // What each setting keeps on the device, and what the copy-making pass
    // is then asked to fetch.
    void theSettingKeepsWhatItSays() {
        auto device = firstDevice(m_env);
        auto copies = contentsOf(device);
        const auto rows = device.insertRows(3);
        QVERIFY(settle(device.cubit->runInitialSync()));
        // Two copies made (the pass asks for the newest first), one item waits.
        const auto waiting = settle(copies->itemsWithoutCopy(10));
        QCOMPARE(waiting.size(), 3);
        const QString pinned = *rows.at(0).id;
        settle(device.cubit->togglePinItemTask(*settle(device.repository->item(pinned))));
        for (const QString& id : {pinned, *rows.at(1).id})
            QVERIFY(settle(copies->saveCopy(
                id, articleOf(QStringLiteral("T"), QStringLiteral("words ") + id,
                              Qt::LeftToRight))));
        device.sendWaiting();
        QCOMPARE(settle(copies->withoutCopyCount()), 1);

        settle(copies->setCopiesKept(CopiesKept::None));
        QCOMPARE(copies->copiesKept(), CopiesKept::None);
        // The text is gone from the mirror, the row says the backend has it.
        QCOMPARE(mirrorRow(device, pinned)->first, QString());
        QCOMPARE(settle(copies->withoutCopyCount()), 0);
        QVERIFY(settle(copies->itemsWithoutCopy(10)).isEmpty());
        // Online, the reader still gets it, from the backend.
        QCOMPARE(settle(copies->content(pinned))->article.text,
                 settle(copies->content(pinned))->article.text);
        QVERIFY(settle(copies->content(pinned))->article.text.contains(pinned));

        // Kept again: the sync from the start brings the texts back.
        settle(copies->setCopiesKept(CopiesKept::All));
        QVERIFY(mirrorRow(device, pinned)->first.contains(pinned));
        QVERIFY(mirrorRow(device, *rows.at(1).id)->first.contains(*rows.at(1).id));
        QCOMPARE(settle(copies->withoutCopyCount()), 1);
    }

    // A failed fetch is counted and put off; after the last attempt the
    // item waits for "Get the copy again".
    void failedFetchesAreTriedAFewTimes() {
        auto device = firstDevice(m_env);
        auto copies = contentsOf(device);
        const auto rows = device.insertRows(1);
        QVERIFY(settle(device.cubit->runInitialSync()));
        const QString id = *rows.first().id;
        QDateTime now = QDateTime::currentDateTimeUtc();
        copies->setClock([&now] { return now; });
        for (int attempt = 1; attempt <= ItemContentRepository::kMaxAttempts; ++attempt) {
            QCOMPARE(settle(copies->withoutCopyCount()), 1);
            settle(copies->recordFailedFetch(id, QStringLiteral("timed out")));
            QCOMPARE(settle(copies->withoutCopyCount()), 0); // put off
            const auto row = settle(copies->content(id));
            QCOMPARE(row->state(), ItemContent::State::Missing);
            QCOMPARE(row->attempts, attempt);
            now = row->retryAt.addSecs(1);
        }
        QCOMPARE(settle(copies->withoutCopyCount()), 0); // given up
        QVERIFY(settle(copies->forgetCopy(id)));
        QCOMPARE(settle(copies->withoutCopyCount()), 1);
    }

    // Our JSON export carries each link's copy; importing it into another
    // account restores the copies there, on the device and the backend.
    void anExportCarriesTheCopiesIntoAnotherAccount() {
        auto source = firstDevice(m_env);
        auto sourceCopies = contentsOf(source);
        const auto rows = source.insertRows(2);
        QVERIFY(settle(source.cubit->runInitialSync()));
        const Article article =
            articleOf(QStringLiteral("Kept"), QStringLiteral("café words"), Qt::LeftToRight);
        QVERIFY(settle(sourceCopies->saveCopy(*rows.at(0).id, article)));
        QVERIFY(settle(sourceCopies->saveCopy(*rows.at(1).id, Article{}))); // no article
        source.sendWaiting();
        auto sourceCollections = std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(source.test.client), source.database(),
            source.repository->sharedOutbox());
        BookmarkTransfer out(source.repository, sourceCollections, sourceCopies);
        const QByteArray written = bookmark_file::writeJson(settle(out.exportTree()));
        const QJsonObject link = QJsonDocument::fromJson(written)
                                     .object()[QStringLiteral("root")][QStringLiteral("links")]
                                     .toArray()
                                     .first()
                                     .toObject();
        QVERIFY(link.contains(QStringLiteral("readable_copy")));
        QVERIFY(!link[QStringLiteral("readable_copy")].toObject().contains(QStringLiteral("item_id")));

        clearProfile();
        auto target = firstDevice(m_env);
        auto targetCopies = contentsOf(target);
        auto targetCollections = std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(target.test.client), target.database(),
            target.repository->sharedOutbox());
        BookmarkTransfer in(target.repository, targetCollections, targetCopies);
        const auto summary = settle(in.importFile(bookmark_file::parse(written)));
        QVERIFY(summary);
        QCOMPARE(summary->added, 2);
        target.sendWaiting();
        QCOMPARE(target.repository->outbox().waiting(), 0);
        QMap<QString, ItemContent::State> states;
        for (const auto& item : target.localItems()) {
            const auto copy = settle(targetCopies->content(*item.id));
            QVERIFY(copy);
            states.insert(*item.url, copy->state());
            if (copy->state() == ItemContent::State::Ready)
                QCOMPARE(copy->article.blocks, article.blocks);
        }
        QCOMPARE(states.value(QStringLiteral("https://example.com/1")),
                 ItemContent::State::Ready);
        QCOMPARE(states.value(QStringLiteral("https://example.com/2")),
                 ItemContent::State::NoArticle);
        QCOMPARE(backendCopies(target).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestItemContentsSync)
#include "tst_item_contents_sync.moc"
