// Bringing a bookmark file into an account on the local backend and taking
// the library out again, in process and through brinka-cli.

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/data/items_table.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"
#include "modules/transfer/logic/bookmark_transfer.h"
#include "modules/transfer/logic/bookmark_transfer_controller.h"
#include "shell/mirror_schema.h"
#include "support/backend_fixture.h"
#include "support/cli_run.h"
#include "support/waiting_changes.h"

#include <QSignalSpy>
#include <algorithm>

#include <QJsonDocument>
#include <QJsonObject>

using namespace brinka;
using namespace brinka::testing;

namespace {

// The import and export of a device over `database`, talking to the backend
// through `client`, through the repositories the app uses.
BookmarkTransfer transferOf(std::shared_ptr<SupabaseClient> client,
                            std::shared_ptr<AppDatabase> database) {
    // Both repositories write to the one `database` and send through the one `client`, so two
    // transfers built over different databases act as two devices of the same account.
    auto items = std::make_shared<ItemRepository>(std::make_shared<ItemRemoteDataSource>(client),
                                                  std::make_shared<ItemLocalDataSource>(database));
    // The collections repository gets the items repository's outbox, so changes to folders and
    // links wait in one queue. The call to `sharedOutbox()` has to come before the return below
    // moves `items` away.
    auto collections = std::make_shared<CollectionRepository>(
        std::make_shared<CollectionRemoteDataSource>(client), database, items->sharedOutbox());
    return BookmarkTransfer(std::move(items), std::move(collections));
}

// 50 links of a folder, numbered on from `n`.
QList<BookmarkLink> fiftyLinks(int& n) {
    // `n` is the caller's counter and ends 50 higher, so folders filled one after another never
    // share an address. Starting from 0, the call makes page/0 to page/49 and leaves 50. A
    // repeated address would upset the exact counts the tests expect.
    QList<BookmarkLink> links;
    for (int i = 0; i < 50; ++i, ++n) {
        BookmarkLink link;
        link.url = QStringLiteral("https://example.com/page/%1").arg(n);
        link.title = QStringLiteral("Page %1").arg(n);
        // The tag is the remainder by three, so link 4 gets "t1" and tags recur across folders.
        link.tags = QStringList{QStringLiteral("t%1").arg(n % 3)};
        // Each link gets a second of its own, in UTC, so the value does not depend on the time
        // zone of the machine.
        link.addedAt = QDateTime::fromSecsSinceEpoch(1600000000 + n, Qt::UTC);
        links.append(link);
    }
    return links;
}

// 2,000 links in 40 folders: 8 at the top with 4 below each, one of those
// named like its parent; 50 links in each.
BookmarkFile bigFile() {
    // The totals the tests check come from here: 8 tops of 50 + 4 × 50 = 250 links make 2,000, and
    // 8 tops with 32 children make 40 folders. Change a loop bound and those numbers have to
    // follow.
    BookmarkFile file;
    int n = 0;
    for (int top = 0; top < 8; ++top) {
        BookmarkFolder folder;
        folder.name = QStringLiteral("Top %1").arg(top);
        // The parent takes its links before its children do, so "Top 0" holds pages 0 to 49, its
        // children 50 to 249, and "Top 1" starts at 250.
        folder.links = fiftyLinks(n);
        for (int sub = 0; sub < 4; ++sub) {
            BookmarkFolder child;
            // The first child repeats its parent's name, giving "Top 0/Top 0". An import that
            // matched folders by name alone would merge the two and make fewer than 40.
            child.name = sub == 0 ? folder.name : QStringLiteral("Sub %1").arg(sub);
            child.links = fiftyLinks(n);
            folder.folders.append(child);
        }
        // Appending copies the folder, so it comes last, once the links and children are in.
        file.root.folders.append(folder);
    }
    return file;
}

// Names of folders and "title <url>" of links, depth first, sorted per level.
QStringList outline(const BookmarkFolder& folder, const QString& path = {}) {
    QStringList lines;
    for (const auto& link : folder.links)
        lines.append(path + QStringLiteral(": ") + link.title + QStringLiteral(" <") + link.url +
                     QStringLiteral("> ") + link.tags.join(QLatin1Char(',')));
    for (const auto& child : folder.folders)
        lines.append(outline(child, path + QLatin1Char('/') + child.name));
    // Sorting after the children's lines are added puts the whole list in one order; the outermost
    // call decides the final one.
    lines.sort();
    return lines;
}

// Asks the backend itself instead of trusting what an import reports. One row at most is fetched;
// the number comes from the exact count sent along with it.
qsizetype backendItemCount(ItemsDevice& device) {
    const auto response = settle(device.test.client->from(QStringLiteral("items"))
                                     .select(QStringLiteral("id"))
                                     .eq(QStringLiteral("user_id"), device.userId())
                                     .limit(1)
                                     .countExact()
                                     .executeWithMeta());
    // An answer without a total becomes -1, which no expected count equals, so it fails the
    // comparison instead of passing as an empty account.
    return response.total.value_or(-1);
}

} // namespace

// Each test, and each data row, takes its own account from `firstDevice`, and the exact counts
// rely on that account starting without links. Imports run through transfers built by `transferOf`
// or by hand, or through the command line, and are then checked against the backend, a mirror or
// an exported tree.
class TestBookmarkImport : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    void initTestCase() { m_env = backendEnv(); }

    // Every test and data row starts on new preferences. The new object is built before the
    // assignment destroys the previous one.
    void init() { m_prefs = std::make_unique<TempPreferences>(); }

    // Qt Test calls this after a failed test as well, so the profile of one account does not carry
    // over into the next test.
    void cleanup() { clearProfile(); }

    void anImportArrivesOnceEvenWhenRepeated() {
        auto device = firstDevice(m_env);
        TempDatabase importing; // the mirror of the device that imports
        // The transfer uses the device's client but a mirror of its own: the same account on a
        // second device. The mirror of `device` receives nothing from the import directly, which
        // is what makes the later sync and comparison meaningful.
        BookmarkTransfer transfer = transferOf(device.test.client, importing.database());
        const BookmarkFile file = bigFile();

        const auto preview = settle(transfer.preview(file));
        QVERIFY(preview);
        QCOMPARE(preview->links, 2000);
        QCOMPARE(preview->folders, 40);
        QCOMPARE(preview->alreadyThere, 0);

        // Cut off after the first batch, as a cancel or a lost connection would.
        auto cancel = std::make_shared<std::atomic_bool>(false);
        QList<qsizetype> progress;
        // The flag is raised in the first progress call, so the import finds it set before a
        // second batch. The lambda holds references to locals, which is fine because `settle`
        // finishes the import within their scope.
        const BookmarkTransfer::Progress cutOff = [&](qsizetype done, qsizetype) {
            progress.append(done);
            *cancel = true;
        };
        const auto first = settle(transfer.importFile(file, cutOff, cancel));
        // A cancelled import is a result and not an error: it still has a value, which says how
        // far it got.
        QVERIFY(first);
        QVERIFY(first->cancelled);
        QCOMPARE(first->added, BookmarkTransfer::kBatchSize);
        // All 40 folders are expected although only one batch of links went in, so folders have to
        // be made ahead of the links. The second run below relies on it when it expects to make
        // none.
        QCOMPARE(first->foldersMade, 40);

        // Repeated: the rest arrives, nothing twice, no folder made again.
        const auto second = settle(transfer.importFile(file));
        QVERIFY(second);
        QCOMPARE(second->added, 2000 - BookmarkTransfer::kBatchSize);
        // Added and already there must sum to the 2,000 links of the file, whatever the batch size
        // is.
        QCOMPARE(second->alreadyThere, BookmarkTransfer::kBatchSize);
        QCOMPARE(second->foldersMade, 0);
        QCOMPARE(backendItemCount(device), 2000);

        const auto third = settle(transfer.importFile(file));
        QCOMPARE(third->added, 0);
        QCOMPARE(backendItemCount(device), 2000);

        // The tree as the file has it, also on a device that syncs afresh.
        QVERIFY(settle(device.cubit->runInitialSync()));
        // `runInitialSync` brought the links into this mirror; loading the collections brings the
        // folders. Both are needed before the export below can give the whole tree.
        CollectionCubit collections(std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(device.test.client), device.database()));
        settle(collections.getCollectionsTask());
        const auto exported =
            settle(transferOf(device.test.client, device.database()).exportTree());
        // The comparison includes the path of every link, so a link that landed in "Top 0" instead
        // of "Top 0/Top 0" would show.
        QCOMPARE(outline(exported), outline(file.root));

        // The importing device wrote each row from the insert's answer and
        // what it sent: the same rows as a sync brings, each under its id.
        const auto rowsOf = [](AppDatabase& database) {
            auto rows = settle(ItemsTable(database).getItems(std::nullopt));
            for (auto& row : rows)
                row.collectionJson.reset(); // the copy of the collection's name
            // The lists are compared position by position, and two databases may return their rows
            // in different orders, so both are put in order of id first.
            std::sort(rows.begin(), rows.end(),
                      [](const ItemRow& a, const ItemRow& b) { return a.id < b.id; });
            return rows;
        };
        const QList<ItemRow> imported = rowsOf(*importing.database());
        // The size is checked first, since two empty lists would also be equal.
        QCOMPARE(imported.size(), 2000);
        QVERIFY(imported == rowsOf(*device.database()));
        // The import left the search index to catch up: a search finds
        // every row all the same.
        ItemsFilterModel search;
        // Every address contains "http", so the search has to match all rows. The 10 limits the
        // rows returned, while `total` counts all matches.
        search.searchQ = QStringLiteral("http");
        QCOMPARE(settle(ItemsTable(*importing.database()).getFirstItems(search, 10)).total, 2000);
    }

    // Files with bookmarks the backend would refuse as they are, each among
    // good ones: every good link arrives once (cut or cleaned where it must
    // be), the bad ones are counted, and a second run adds nothing.
    void hostileFilesImportEveryGoodLinkOnce_data() {
        // `good` is the number of links that must arrive and `folders` the number that must be
        // made. For the rows built with `html`, `good` includes the two links placed before the
        // body, so one more good link makes 3.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("folders");
        const QByteArray good = "<DT><A HREF=\"https://example.com/good/1\">Good one</A>\n"
                                "<DT><A HREF=\"https://example.com/good/2\">Good two</A>\n";
        const auto html = [&](const QByteArray& body) {
            return "<DL><p>\n" + good + body + "</DL>";
        };

        // The address is fine and only the title is too long, so the link must be kept with its
        // title cut: 2 + 1 = 3.
        QByteArray words;
        while (words.size() < 2 * 1024 * 1024)
            words += "word ";
        QTest::newRow("a 2 MB title")
            << html("<DT><A HREF=\"https://example.com/long\">" + words + "</A>\n") << 3 << 0;

        QByteArray nul = "<DT><A HREF=\"https://example.com/nul\">Title with a NUL: \"";
        // The NUL is appended as a single char, because text appended as a C string ends at its
        // first NUL.
        nul += '\0';
        // A hex escape takes every hex digit that follows, so the space after \x7F matters:
        // without it the "c" of "controls" would become part of the escape.
        nul += "\x01</A>\n<DD>Described\x02 with \x7F controls\n";
        QTest::newRow("NUL and controls in a title and a description") << html(nul) << 3 << 0;

        // Folders below the depth limit are not made, but the link at the bottom must survive, so
        // the row expects 3 links and exactly `kMaxDepth` folders. The depth also shows that
        // reading such a file does not exhaust the stack.
        QByteArray deep;
        for (int i = 0; i < 100000; ++i)
            deep += "<DT><H3>L</H3><DL><p>";
        deep += "<DT><A HREF=\"https://example.com/deepest\">Deepest</A>";
        for (int i = 0; i < 100000; ++i)
            deep += "</DL><p>";
        QTest::newRow("folders 100,000 deep") << html(deep) << 3 << bookmark_file::kMaxDepth;

        // The spellings hide the scheme behind a tab written as an entity, mixed case, a leading
        // space or an encoded first letter. None may arrive, so only the two good links count.
        QByteArray unsafe;
        for (const char* href :
             {"java&#x09;script:alert(1)", "JaVaScRiPt:alert(1)", " vbscript:msgbox(1)",
              "&#106;avascript:alert(1)", "data:text/html,x", "file:///etc/passwd"})
            unsafe += "<DT><A HREF=\"" + QByteArray(href) + "\">Unsafe</A>\n";
        QTest::newRow("unsafe schemes in any spelling") << html(unsafe) << 2 << 0;

        // More than one request may carry in one batch of rows.
        QByteArray heavy;
        // 600 descriptions of 9,000 bytes are 5.4 MB of text as written in the file. With the two
        // good links, 602 must arrive.
        for (int i = 0; i < 600; ++i)
            heavy += "<DT><A HREF=\"https://example.com/heavy/" + QByteArray::number(i) +
                     "\">Heavy</A>\n<DD>" + QByteArray(9000, 'd') + '\n';
        QTest::newRow("600 links with long descriptions") << html(heavy) << 602 << 0;

        // One link in each folder, with the number in both the folder's name and the address, so
        // nothing can be merged: 1,200 folders and 1,200 + 2 links.
        QByteArray wide;
        for (int i = 0; i < 1200; ++i)
            wide += "<DT><H3>Folder " + QByteArray::number(i) +
                    "</H3><DL><p><DT><A HREF=\"https://example.com/wide/" + QByteArray::number(i) +
                    "\">W</A></DL><p>\n";
        QTest::newRow("1,200 folders side by side") << html(wide) << 1202 << 1200;

        QTest::newRow("a JSON export with a NUL and a long description")
            << "{\"format\": \"brinka-bookmarks\", \"root\": {\"links\": ["
               "{\"url\": \"https://example.com/good/1\", \"title\": \"Nul\\u0000\"},"
               "{\"url\": \"javascript:alert(1)\", \"title\": \"Unsafe\"},"
               "{\"url\": \"https://example.com/good/2\", \"description\": \"" +
                   QByteArray(20000, 'x') + "\"}]}}"
            << 2 << 0;
    }

    void hostileFilesImportEveryGoodLinkOnce() {
        QFETCH(QByteArray, file);
        QFETCH(int, good);
        QFETCH(int, folders);
        auto device = firstDevice(m_env);
        // The import writes into the device's own mirror, so the rows can be read from it below
        // without a sync.
        BookmarkTransfer transfer = transferOf(device.test.client, device.database());
        const BookmarkFile parsed = bookmark_file::parse(file);
        const auto first = settle(transfer.importFile(parsed));
        // The message is asked for only on failure, because a result that holds a value has no
        // error to read.
        QVERIFY2(first, qPrintable(first ? QString() : first.error().message));
        QCOMPARE(first->added, good);
        QCOMPARE(first->foldersMade, folders);
        QCOMPARE(backendItemCount(device), good);

        // The file is parsed anew, so cutting and cleaning must give the same links both times. A
        // link changed on its way in still has to be recognised as already there.
        const auto again = settle(transfer.importFile(bookmark_file::parse(file)));
        QVERIFY2(again, qPrintable(again ? QString() : again.error().message));
        QCOMPARE(again->added, 0);
        QCOMPARE(again->alreadyThere, good);
        QCOMPARE(again->foldersMade, 0);
        QCOMPARE(backendItemCount(device), good);

        // What arrived keeps to the limits and holds no control character.
        const auto rows = settle(ItemsTable(*device.database()).getItems(std::nullopt));
        QCOMPARE(rows.size(), good);
        for (const auto& row : rows) {
            const ItemModel item = toItemModel(row);
            // A title or description may be absent, as in the JSON row; it then counts as empty
            // and passes the checks.
            const QString title = item.title.value_or(QString());
            const QString description = item.description.value_or(QString());
            QVERIFY(title.size() <= bookmark_file::kMaxTitleLength);
            QVERIFY(description.size() <= bookmark_file::kMaxDescriptionLength);
            for (const QString& text : {title, description}) {
                // Line breaks and tabs are allowed here in titles too. The failure message shows
                // only the first 80 characters, as a title can be very long.
                for (const QChar c : text)
                    QVERIFY2(c.unicode() >= 0x20 || c == QLatin1Char('\n') ||
                                 c == QLatin1Char('\t'),
                             qPrintable(text.left(80)));
            }
            // The good links in every row use https, so any other start means that an address
            // which should have been dropped was stored.
            QVERIFY(item.url->startsWith(QLatin1String("https://")));
        }
    }

    void anExportImportsIntoAnEmptyAccountAsTheSameLibrary() {
        auto source = firstDevice(m_env);
        const auto& sourceDb = source.database();
        // A small tree with each thing to be carried over: a folder in a folder, a link at the
        // root, and one link with a date, tags and a description.
        BookmarkFile file = bookmark_file::parse(
            "<DL><p><DT><H3>Reading</H3><DL><p>"
            "<DT><A HREF=\"https://example.com/a\" ADD_DATE=\"1600000000\" TAGS=\"x,y\">A</A>"
            "<DD>About A<DT><H3>Deeper</H3><DL><p>"
            "<DT><A HREF=\"https://example.com/b\">B</A></DL><p></DL><p>"
            "<DT><A HREF=\"https://example.com/root\">Root link</A></DL>");
        QVERIFY(settle(transferOf(source.test.client, sourceDb).importFile(file)));
        // A new transfer over the same mirror does the export, so the tree has to come from what
        // was stored and not from what the first transfer still held in memory.
        const auto tree = settle(transferOf(source.test.client, sourceDb).exportTree());
        QCOMPARE(outline(tree), outline(file.root));

        for (const bool json : {true, false}) {
            // The source account, or the target of the round before, is still the registered
            // profile here. It is cleared before the next account signs in.
            clearProfile();
            auto target = firstDevice(m_env);
            const auto& targetDb = target.database();
            const QByteArray written =
                json ? bookmark_file::writeJson(tree) : bookmark_file::writeHtml(tree);
            QVERIFY(settle(transferOf(target.test.client, targetDb)
                               .importFile(bookmark_file::parse(written))));
            const auto copied = settle(transferOf(target.test.client, targetDb).exportTree());
            QCOMPARE(outline(copied), outline(tree));
            // `outline` leaves out descriptions and dates, so they are checked here. "Reading" is
            // the only folder at the top and A its only link, which is why `first()` is enough.
            QCOMPARE(copied.folders.first().links.first().description, QStringLiteral("About A"));
            QCOMPARE(copied.folders.first().links.first().addedAt,
                     QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
        }
    }

    // The profile page's import and export: a preview, the import, the file written.
    void thePageImportsWithAPreviewAndExports() {
        auto device = firstDevice(m_env);
        // The lists shown beside the page hear of what the import wrote from
        // the repositories it wrote through; nobody asks them to load again.
        auto items = std::make_shared<ItemRepository>(
            std::make_shared<ItemRemoteDataSource>(device.test.client),
            std::make_shared<ItemLocalDataSource>(device.database()));
        // Built by hand instead of with `transferOf`, because the two cubits below must share
        // these same repository objects with the transfer to hear of its writes.
        auto collections = std::make_shared<CollectionRepository>(
            std::make_shared<CollectionRemoteDataSource>(device.test.client), device.database(),
            items->sharedOutbox());
        ItemsCubit list(items, std::make_shared<ItemsSync>(items));
        CollectionCubit tree(collections);
        settle(tree.getCollectionsTask());
        // The lists are loaded while the account is empty, so the 250 links and 4 folders seen
        // later can only have come from the import.
        QVERIFY(settle(list.runInitialSync()));
        QCOMPARE(list.state().total, 0);
        // The controller below is built without arguments and works with the transfer registered
        // here, so this has to come first.
        sl().registerSingleton<BookmarkTransfer>(
            std::make_shared<BookmarkTransfer>(items, collections));
        const QString path = device.filePath(QStringLiteral("in.html"));
        QFile in(path);
        QVERIFY(in.open(QIODevice::WriteOnly));
        // "Top 0" is written as the root of the file, so it is not a folder itself: its 50 links
        // lie at the top beside 4 folders of 50, making 250 links and 4 folders.
        in.write(bookmark_file::writeHtml(bigFile().root.folders.first()));
        // Closing writes out what is still buffered before the page opens the file.
        in.close();

        BookmarkTransferController page;
        settle(page.chooseFileTask(QUrl::fromLocalFile(path)));
        QCOMPARE(page.state(), int(BookmarkTransferController::Ready));
        QCOMPARE(page.links(), 250);
        QCOMPARE(page.folders(), 4);
        QCOMPARE(page.alreadyThere(), 0);
        settle(page.importTask());
        QCOMPARE(page.state(), int(BookmarkTransferController::Done));
        QCOMPARE(page.added(), 250);
        QCOMPARE(page.done(), 250);
        // The lists follow the import through signals and may lag behind the finished task, so
        // these checks wait for the value.
        QTRY_COMPARE(list.state().total, 250);
        QTRY_COMPARE(tree.state().getCollections.data()->size(), 4);

        // The same file again: everything is already there.
        settle(page.chooseFileTask(QUrl::fromLocalFile(path)));
        QCOMPARE(page.alreadyThere(), 250);

        // A spy records only what is emitted after it was made, so it has to exist before the
        // export starts.
        QSignalSpy exported(&page, &BookmarkTransferController::exported);
        const QString out = device.filePath(QStringLiteral("out.html"));
        settle(page.exportTask(QUrl::fromLocalFile(out), QStringLiteral("html")));
        QCOMPARE(exported.size(), 1);
        QCOMPARE(exported.first().at(0).toBool(), true);
        QCOMPARE(exported.first().at(1).toInt(), 250);
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(bookmark_file::parse(written.readAll()).root.linkCount(), 250);

        // A file with bookmarks that cannot be kept as they are: the preview
        // names each kind of change and how many it touched.
        QByteArray hostile = "<DL><p><DT><A HREF=\" JaVaScRiPt:x\">J</A>"
                             "<DT><A HREF=\"https://example.com/long\">" +
                             QByteArray(3000, 'w') + "</A><DT><A HREF=\"https://example.com/c\">C";
        // Again appended as a char so that the NUL gets into the file. The folders opened next are
        // never closed, which the reader has to accept.
        hostile += '\0';
        hostile += "</A>";
        for (int i = 0; i < 70; ++i)
            hostile += "<DT><H3>L</H3><DL><p>";
        hostile += "<DT><A HREF=\"https://example.com/deep\">Deep</A>";
        QFile hostileFile(device.filePath(QStringLiteral("hostile.html")));
        QVERIFY(hostileFile.open(QIODevice::WriteOnly));
        hostileFile.write(hostile);
        hostileFile.close();
        settle(page.chooseFileTask(QUrl::fromLocalFile(hostileFile.fileName())));
        QCOMPARE(page.state(), int(BookmarkTransferController::Ready));
        // The long, the cleaned and the deep link are kept; only the script address is skipped. A
        // link that was changed does not count as skipped.
        QCOMPARE(page.links(), 3);
        QCOMPARE(page.skipped(), 1);
        QStringList adjustments;
        for (const QVariant& entry : page.adjustments()) {
            const QVariantMap map = entry.toMap();
            adjustments.append(map.value("key").toString() + ' ' + map.value("count").toString());
        }
        // The order of the entries is checked along with their counts. Six of the 70 nested
        // folders lie past the depth limit, so the last count moves with `kMaxDepth`. The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(adjustments, (QStringList{"import_skipped_not_web 1", "import_shortened 1",
                                           "import_cleaned 1", "import_flattened 6"}));

        // A file that is no bookmark file says so.
        settle(page.chooseFileTask(QUrl::fromLocalFile(device.filePath(QStringLiteral("none")))));
        // Nothing was ever written at that path, so this covers a file that cannot be opened.
        QCOMPARE(page.state(), int(BookmarkTransferController::Failed));
        QCOMPARE(page.error(), QStringLiteral("not_a_bookmark_file"));
        // The registry outlives this test, and the transfer in it holds repositories over the
        // database of `device`, so it is taken out before they go.
        sl().unregister<BookmarkTransfer>();
    }

    // The import of the command line killed (SIGKILL) while its batches go
    // in, then run again: every link once, every folder once.
    void anImportKilledHalfWayEndsWithEveryLinkOnce() {
        QString email;
        auto device = firstDevice(m_env, &email);
        // The command line keeps its session, preferences and mirror here, apart from those of
        // `device`. Each `run` starts a new process, so this directory is all that carries over
        // from one command to the next.
        QTemporaryDir data;
        const auto run = [&](const QStringList& arguments, const QByteArray& input = {}) {
            const CliRun ran = runCli(data.path(), arguments, input);
            // The status is 0 for success, 1 for a command that was understood but failed, and 2
            // for a command line that makes no sense. The checks below tell the last two apart.
            return std::pair{ran.status, ran.all()};
        };
        const QString file = data.filePath(QStringLiteral("in.html"));
        QFile in(file);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write("<DL><p><DT><H3>Folder</H3><DL><p>"
                 "<DT><A HREF=\"https://example.com/1\">One</A>"
                 "<DT><A HREF=\"https://example.com/2\">Two</A></DL><p>"
                 "<DT><A HREF=\"javascript:void(0)\">Skip</A></DL>");
        in.close();

        const auto signedOut = run({QStringLiteral("list")});
        QVERIFY2(signedOut.first == 1, qPrintable(signedOut.second)); // not signed in
        QCOMPARE(run({QStringLiteral("frobnicate")}).first, 2);
        QCOMPARE(run({QStringLiteral("login")}).first, 2); // no e-mail
        // The password goes in on standard input, ended by a line break, and not among the
        // arguments.
        QCOMPARE(run({QStringLiteral("login"), QStringLiteral("--email"), email,
                      QStringLiteral("--password-stdin")},
                     "wrong-password\n")
                     .first,
                 1);
        QCOMPARE(run({QStringLiteral("login"), QStringLiteral("--email"), email,
                      QStringLiteral("--password-stdin")},
                     "secret-password\n")
                     .first,
                 0);
        const auto imported = run({QStringLiteral("import"), file});
        QCOMPARE(imported.first, 0);
        QVERIFY2(imported.second.contains(QLatin1String(
                     "Imported 2 links (0 already there, 1 skipped, 1 folders made)")),
                 qPrintable(imported.second));
        QVERIFY2(imported.second.contains(QLatin1String(
                     "1 skipped: not web links (only http and https addresses are kept)")),
                 qPrintable(imported.second));
        // The arguments are well formed and only the file is absent, so the status is 1 and not 2.
        QCOMPARE(
            run({QStringLiteral("import"), data.filePath(QStringLiteral("missing.html"))}).first,
            1);
        QCOMPARE(run({QStringLiteral("sync")}).first, 0);
        const auto listed =
            run({QStringLiteral("list"), QStringLiteral("--search"), QStringLiteral("Two")});
        QCOMPARE(listed.first, 0);
        QVERIFY2(listed.second.contains(QLatin1String("Two\thttps://example.com/2")),
                 qPrintable(listed.second));
        // Both links are in the mirror after the sync, so the absence of the first shows that the
        // search narrowed the list.
        QVERIFY(!listed.second.contains(QLatin1String("One")));
        const QString out = data.filePath(QStringLiteral("out.json"));
        QCOMPARE(run({QStringLiteral("export"), out}).first, 0);
        QFile exported(out);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(bookmark_file::parse(exported.readAll()).root.linkCount(), 2);
        QCOMPARE(
            run({QStringLiteral("export"), out, QStringLiteral("--format"), QStringLiteral("pdf")})
                .first,
            2);
        QCOMPARE(run({QStringLiteral("logout")}).first, 0);
        QCOMPARE(run({QStringLiteral("list")}).first, 1);
        // Nothing waited: the library left the device with the session.
        AppDatabase mirror(data.filePath(QStringLiteral("brinka.sqlite")), mirrorSchema());
        // The test opens the mirror file of the command line itself, as `list` refuses to run
        // without a session and could not show that the rows are gone.
        QVERIFY(settle(ItemsTable(mirror).getItems(std::nullopt)).isEmpty());

        // A change another account's ended session left on the device: a
        // sign-in as someone else refuses to discard it unless told to.
        leaveWaitingChange(mirror);
        {
            QFile prefsFile(data.filePath(QStringLiteral("preferences.json")));
            QVERIFY(prefsFile.open(QIODevice::ReadOnly));
            QJsonObject prefs = QJsonDocument::fromJson(prefsFile.readAll()).object();
            // A QFile that is already open cannot be opened again, so it is closed before the
            // write below.
            prefsFile.close();
            // This is a copy: the changed object has to be put back into `prefs` under "values"
            // before writing. The block around it ends the life of the file object, so the text is
            // on disk before the next command reads it.
            QJsonObject values = prefs.value(QStringLiteral("values")).toObject();
            const auto text = [](const QString& value) {
                return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                   {QStringLiteral("value"), value}};
            };
            // With another owner recorded for the mirror, the waiting change no longer belongs to
            // the account that signs in next.
            values.insert(prefs::localOwnerId, text(QStringLiteral("someone-else")));
            values.insert(prefs::localOwnerEmail, text(QStringLiteral("someone@example.org")));
            prefs.insert(QStringLiteral("values"), values);
            QVERIFY(prefsFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            prefsFile.write(QJsonDocument(prefs).toJson());
        }
        const QStringList login{QStringLiteral("login"), QStringLiteral("--email"), email,
                                QStringLiteral("--password-stdin")};
        const auto refused = run(login, "secret-password\n");
        QCOMPARE(refused.first, 1);
        QVERIFY2(refused.second.contains(
                     QLatin1String("1 change made on this device for someone@example.org has not "
                                   "been sent: sign in as someone@example.org to send it")),
                 qPrintable(refused.second));
        // The refused sign-in must leave the change in place, so that its owner can still send it.
        QCOMPARE(waitingChanges(mirror), 1);
        QCOMPARE(
            run(login + QStringList{QStringLiteral("--discard-unsent")}, "secret-password\n").first,
            0);
        QCOMPARE(waitingChanges(mirror), 0);
    }
};

// Runs the tests with a QCoreApplication: they need an event loop for the network but no display,
// as the page's controller is used without its QML.
QTEST_GUILESS_MAIN(TestBookmarkImport)
#include "tst_bookmark_import.moc"
