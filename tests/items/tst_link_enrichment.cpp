// Background enrichment of links without details, and the link health it
// records: against HTTP servers on several loopback addresses (one host
// each), with the backend's table in memory and a real mirror.

#include "items/fake_item_contents.h"
#include "items/fake_item_remote.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "modules/transfer/logic/link_enrichment.h"
#include "modules/transfer/logic/link_health.h"
#include "support/event_loop.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

using namespace brinka;
using namespace brinka::testing;

namespace {

// HTTP servers on 127.0.0.1, 127.0.0.2, …: each address is a host of its
// own to the client. Every answer waits `holdMs` (or, while `holding`, until
// release()), so fetches overlap, and the servers count the requests open
// at once, in all and per host.
class LoopbackHosts {
public:
    explicit LoopbackHosts(int hosts) {
        for (int i = 1; i <= hosts; ++i) {
            auto server = std::make_unique<QTcpServer>();
            const QString address = QStringLiteral("127.0.0.%1").arg(i);
            // No port is given, so the system picks a free one and url() asks for it later. The
            // addresses after the first must be usable on the machine as well; if one isn't, the
            // test program ends here.
            if (!server->listen(QHostAddress(address)))
                qFatal("cannot listen on %s", qPrintable(address));
            // The lambda holds the plain pointer because the unique_ptr is moved into m_servers
            // afterwards. The server itself stays at the same address.
            QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                             [this, raw = server.get(), address] {
                                 // Loops until null, so that every connection waiting at this
                                 // moment is taken.
                                 while (QTcpSocket* socket = raw->nextPendingConnection())
                                     accept(socket, address);
                             });
            m_servers.push_back(std::move(server));
        }
    }

    [[nodiscard]] QString url(int host, const QString& path) const {
        return QStringLiteral("http://127.0.0.%1:%2%3")
            .arg(host)
            .arg(m_servers.at(host - 1)->serverPort())
            .arg(path);
    }

    void answer(const QByteArray& path, int status, const QByteArray& body = {},
                const QByteArray& type = "text/html; charset=utf-8") {
        m_routes.insert(path, {status, body, type});
    }

    // Holding ends first, so requests that arrive from now on are answered by the timer. The
    // waiting answers are moved out of the member before they run, which leaves the list empty for
    // later use.
    void release() {
        m_holding = false;
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto& respond : waiting)
            respond();
    }

    // Long enough for fetches started together to be open together. With immediate answers the
    // highest counts could stay below the limits that the tests want to see reached.
    int holdMs = 20;
    bool m_holding = false;
    QStringList paths; // requested paths, in order
    // A request is open from the moment its whole head has arrived until its answer is run. The
    // two maximums keep the highest value seen and don't go down again.
    int open = 0;
    int maxOpen = 0;
    QHash<QString, int> openPerHost;
    int maxPerHost = 0;

private:
    void accept(QTcpSocket* socket, const QString& host) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, host] {
            if (socket->property("seen").toBool())
                return;
            const QByteArray head = socket->peek(8192);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->setProperty("seen", true);
            const QByteArray path = head.split(' ').value(1);
            paths.append(QString::fromLatin1(path));
            maxOpen = std::max(maxOpen, ++open);
            maxPerHost = std::max(maxPerHost, ++openPerHost[host]);
            const QPointer<QTcpSocket> guarded(socket);
            auto respond = [this, guarded, host, path] {
                --open;
                --openPerHost[host];
                if (!guarded)
                    return;
                const Route route = m_routes.value(path, {404, {}, "text/html"});
                guarded->write("HTTP/1.1 " + QByteArray::number(route.status) +
                               " Status\r\nContent-Type: " + route.type +
                               "\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + route.body);
                guarded->disconnectFromHost();
            };
            if (m_holding)
                m_waiting.append(respond);
            else
                QTimer::singleShot(holdMs, socket, respond);
        });
    }

    // QList needs copyable elements.
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    struct Route {
        int status = 404;
        QByteArray body;
        QByteArray type;
    };
    QHash<QByteArray, Route> m_routes;
    QList<std::function<void()>> m_waiting;
};

// Plain literals: moc loses its way in a raw string over several lines.
const QByteArray kPage = "<html><head>\n"
                         "<meta property=\"og:title\" content=\"Page title\">\n"
                         "<meta property=\"og:description\" content=\"What the page says\">\n"
                         "<meta property=\"og:image\" content=\"https://img.example/cover.png\">\n"
                         "<meta name=\"keywords\" content=\"one, two\">\n"
                         "</head><body></body></html>";

// An article's page: its copy is the paragraphs.
QByteArray articlePage(const QByteArray& title) {
    QByteArray page = "<html><head><meta property=\"og:type\" content=\"article\"><title>" + title +
                      "</title></head><body><article>";
    for (int i = 0; i < 3; ++i)
        page += "<p>The river rose through the night, and by morning the lower streets of the "
                "town were under water, the shops shuttered and the bridges closed.</p>";
    return page + "</article></body></html>";
}

// An item whose details are there already: only its copy is wanted.
ItemModel detailedAt(int id, const QString& url) {
    ItemModel item = FakeItemRemote::row(id, 1000 + id, QStringLiteral("Item %1").arg(id));
    item.url = url;
    item.description = QStringLiteral("Has details");
    return item;
}

// A port nothing listens on: a connection there is refused.
quint16 closedPort() {
    // Listening gets a free port from the system, and closing the server gives it up again, so a
    // connection made right afterwards finds no listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The id also sets the creation time, so rows with different ids don't share a second.
ItemModel itemAt(int id, const QString& url, const QString& title = {}) {
    ItemModel item = FakeItemRemote::row(id, 1000 + id, title);
    item.url = url;
    return item;
}

} // namespace

class TestLinkEnrichment : public QObject {
    Q_OBJECT

    using Flow = ItemsFlow<FakeItemRemote>;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<Flow> m_flow;
    std::shared_ptr<LinkMetadataExtractionProvider> m_provider;
    std::shared_ptr<FakeItemContents> m_contents;

    // The same rows in the backend's table and in the mirror.
    void seed(const QList<ItemModel>& items) {
        // Both sides start out equal. A test that needs them to differ replaces the remote's rows
        // afterwards.
        m_flow->remote->rows = items;
        settle(m_flow->local->upsertItems(items));
    }

    std::unique_ptr<LinkEnrichment> enrichment() {
        return std::make_unique<LinkEnrichment>(m_flow->repository, m_provider);
    }
    // The pass making copies too, into `m_contents`.
    std::unique_ptr<LinkEnrichment> copyingPass() {
        auto pass = enrichment();
        pass->setContents(m_contents);
        return pass;
    }
    // The items in the mirror, the backend's table and the copies' library.
    void seedWithCopies(const QList<ItemModel>& items) {
        seed(items);
        m_contents->items = items;
    }

    // Starts the work and returns once nothing is queued or under way.
    static void runToEnd(LinkEnrichment& checks) {
        // wait() reports a signal that arrives while it is waiting. The 20 seconds are an upper
        // limit, not a delay.
        QSignalSpy settled(&checks, &LinkEnrichment::settled);
        checks.start();
        QVERIFY(settled.wait(20000));
    }

    // Ends the program when the row is missing: QVERIFY contains a plain return and can't be used
    // in a function that returns a value.
    ItemModel mirrored(const QString& id) {
        const auto item = settle(m_flow->local->getItem(id));
        if (!item)
            qFatal("item %s is not in the mirror", qPrintable(id));
        return *item;
    }

private slots:
    void init() {
        m_storage = std::make_unique<TempDatabase>();
        m_flow = std::make_unique<Flow>(std::make_shared<FakeItemRemote>(), m_storage->database());
        m_provider = std::make_shared<LinkMetadataExtractionProvider>();
        m_provider->setTimeout(std::chrono::milliseconds(3000));
        m_contents = std::make_shared<FakeItemContents>();
    }
    void cleanup() {
        m_flow->finish();
        m_flow.reset();
        m_storage.reset();
    }

    // Status 0 stands for an exchange without an HTTP answer, and an empty health for no verdict.
    // Only outcomes that speak against the link itself give "gone"; a server error, a refusal of
    // access, a time-out or a TLS failure leaves the question open.
    void healthOfAnExchange_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("health");
        using E = QNetworkReply;
        QTest::newRow("200") << 200 << int(E::NoError) << false << "ok";
        QTest::newRow("204") << 204 << int(E::NoError) << false << "ok";
        QTest::newRow("redirect not followed") << 301 << int(E::NoError) << false << "ok";
        QTest::newRow("404") << 404 << int(E::ContentNotFoundError) << false << "gone";
        QTest::newRow("410") << 410 << int(E::ContentGoneError) << false << "gone";
        QTest::newRow("no such host") << 0 << int(E::HostNotFoundError) << false << "gone";
        QTest::newRow("refused") << 0 << int(E::ConnectionRefusedError) << false << "gone";
        QTest::newRow("server error") << 503 << int(E::ServiceUnavailableError) << false << "";
        QTest::newRow("forbidden") << 403 << int(E::ContentAccessDenied) << false << "";
        QTest::newRow("time-out") << 0 << int(E::OperationCanceledError) << true << "";
        // The time-out counts for more than the 200 that had already arrived.
        QTest::newRow("time-out after headers")
            << 200 << int(E::OperationCanceledError) << true << "";
        QTest::newRow("TLS failure") << 0 << int(E::SslHandshakeFailedError) << false << "";
    }
    void healthOfAnExchange() {
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(bool, timedOut);
        QFETCH(QString, health);
        LinkMetadataExtractionProvider::FetchOutcome outcome;
        outcome.status = status;
        outcome.error = QNetworkReply::NetworkError(error);
        outcome.timedOut = timedOut;
        // No verdict is nullopt, turned into an empty string here to match the table.
        QCOMPARE(link_health::statusOf(outcome).value_or(QString()), health);
        // Of the rows above, "refused" is the one that is worth a retry.
        QCOMPARE(link_health::worthRetry(outcome),
                 error == QNetworkReply::ConnectionRefusedError && !timedOut);
    }

    // Each link's check as the mirror keeps it, the page's details only in
    // the fields that were empty, and the Broken list reading the gone ones.
    void fillsEmptyFieldsAndRecordsHealth() {
        LoopbackHosts hosts(1);
        hosts.answer("/page", 200, kPage);
        hosts.answer("/missing", 404);
        hosts.answer("/gone", 410);
        hosts.answer("/down", 503);
        // Nothing listens on this port, so the fetch fails before there is any HTTP status.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
        seed({itemAt(1, hosts.url(1, "/page"), QStringLiteral("My own title")),
              itemAt(2, hosts.url(1, "/missing")), itemAt(3, hosts.url(1, "/gone")),
              itemAt(4, refused), itemAt(5, hosts.url(1, "/down"))});
        const auto checks = enrichment();
        runToEnd(*checks);

        const struct {
            const char* id;
            // Item 5 gets a 503: its status stays unset, yet the time of the check is recorded
            // like that of the others.
            std::optional<QString> status;
        } expected[] = {
            {"1", "ok"}, {"2", "gone"}, {"3", "gone"}, {"4", "gone"}, {"5", std::nullopt}};
        for (const auto& row : expected) {
            const ItemModel item = mirrored(QString::fromLatin1(row.id));
            QCOMPARE(item.linkStatus, row.status);
            QVERIFY2(item.linkCheckedAt.has_value(), row.id);
        }
        const ItemModel page = mirrored(QStringLiteral("1"));
        QCOMPARE(page.title, QStringLiteral("My own title"));
        QCOMPARE(page.description, QStringLiteral("What the page says"));
        QCOMPARE(page.thumbnailUrl, QStringLiteral("https://img.example/cover.png"));
        // The page's keywords "one, two" arrive as two tags without the space.
        QCOMPARE(page.tags, (QStringList{"one", "two"}));
        // Every item had a title: none was sent, and every write named
        // the version it was worked out on.
        QCOMPARE(m_flow->remote->updates.size(), 5);
        for (const auto& [pinned, update] : m_flow->remote->updates) {
            QCOMPARE(update.title, std::nullopt);
            QVERIFY(update.expectedUpdatedAt.has_value());
        }
        QCOMPARE(mirrored(QStringLiteral("2")).description, std::nullopt);

        ItemsFilterModel broken;
        broken.itemCategory = ItemCategory::Broken;
        QStringList gone;
        for (const auto& item : m_flow->localItems(broken))
            gone.append(*item.id);
        // The order of the list isn't the subject here, so the ids are sorted before comparing.
        gone.sort();
        QCOMPARE(gone, (QStringList{"2", "3", "4"}));
        // Item 5 is not counted either: what matters is that it was checked, not that a verdict
        // was reached.
        QCOMPARE(settle(m_flow->local->countUncheckedWithoutDetails()), 0);
    }

    // A title that is only the link's host (the item was saved while its
    // page could not be fetched) gives way to the page's own.
    void aStandInTitleTakesThePagesTitle() {
        LoopbackHosts hosts(1);
        hosts.answer("/page", 200, kPage);
        // The title equals the host of the url without the port. In the test before this one, a
        // title of the user's own was kept.
        seed({itemAt(1, hosts.url(1, "/page"), QStringLiteral("127.0.0.1"))});
        const auto checks = enrichment();
        runToEnd(*checks);
        QCOMPARE(mirrored(QStringLiteral("1")).title, QStringLiteral("Page title"));
    }

    // A row changed elsewhere since the mirror's copy keeps the change: the
    // fill is worked out again on the row as it is now.
    void aChangeMadeMeanwhileStays() {
        LoopbackHosts hosts(1);
        hosts.answer("/page", 200, kPage);
        ItemModel item = itemAt(1, hosts.url(1, "/page"));
        seed({item});
        item.description = QStringLiteral("Typed on the phone");
        item.updatedAtExact = QStringLiteral("v-phone");
        // Only the backend gets the edited row with its new version; the mirror still has the copy
        // without a description, and the work starts from that copy.
        m_flow->remote->rows = {item};
        const auto checks = enrichment();
        runToEnd(*checks);
        const ItemModel stored = mirrored(QStringLiteral("1"));
        QCOMPARE(stored.description, QStringLiteral("Typed on the phone"));
        // The fields still empty in the edited row are filled from the page all the same.
        QCOMPARE(stored.thumbnailUrl, QStringLiteral("https://img.example/cover.png"));
        QCOMPARE(stored.linkStatus, QStringLiteral("ok"));
    }

    // Details the user took away stay away: neither the background fill
    // nor a collection's check brings them back, though the check still
    // records the link's health.
    void aDetailTheUserClearedStaysEmpty() {
        LoopbackHosts hosts(1);
        hosts.answer("/page", 200, kPage);
        CollectionModel folder;
        folder.id = 7;
        folder.name = QStringLiteral("Folder");
        ItemModel item = itemAt(1, hosts.url(1, "/page"), QStringLiteral("Kept"));
        item.collection = folder;
        item.description = QStringLiteral("Filled when it was saved");
        item.thumbnailUrl = QStringLiteral("https://img.example/old.png");
        seed({item});

        ItemUpdate cleared;
        cleared.title = item.title;
        cleared.collectionId = [] { return std::optional<qint64>(7); };
        cleared.removedThumbnail = item.thumbnailUrl;
        cleared.clearsEmptied = true;
        cleared.expectedUpdatedAt = item.updatedAtExact;
        QVERIFY(settle(m_flow->repository->edit(QStringLiteral("1"), false, cleared)).has_value());
        QVERIFY(mirrored(QStringLiteral("1")).linkCheckedAt.has_value());
        QCOMPARE(settle(m_flow->local->countUncheckedWithoutDetails()), 0);

        const auto checks = enrichment();
        checks->start();
        QTest::qWait(200);
        QCOMPARE(hosts.paths, QStringList{});

        QSignalSpy settled(checks.get(), &LinkEnrichment::settled);
        checks->checkCollection(7);
        QVERIFY(settled.wait(20000));
        QCOMPARE(hosts.paths, QStringList{"/page"});
        const ItemModel stored = mirrored(QStringLiteral("1"));
        QCOMPARE(stored.linkStatus, QStringLiteral("ok"));
        QCOMPARE(stored.description, std::nullopt);
        QCOMPARE(stored.thumbnailUrl, std::nullopt);
        QCOMPARE(stored.title, QStringLiteral("Kept"));
    }

    void atMostFourAtOnceAndOnePerHost() {
        // Six hosts are more than the four fetches allowed at once, so the limit per host can't be
        // what keeps the total down. Three links on each host put the limit per host to the test.
        LoopbackHosts hosts(6);
        hosts.answer("/a", 200, kPage);
        hosts.answer("/b", 200, kPage);
        hosts.answer("/c", 200, kPage);
        QList<ItemModel> items;
        int id = 1;
        for (int host = 1; host <= 6; ++host)
            for (const char* path : {"/a", "/b", "/c"})
                items.append(itemAt(id++, hosts.url(host, QString::fromLatin1(path))));
        seed(items);
        const auto checks = enrichment();
        runToEnd(*checks);
        QCOMPARE(hosts.paths.size(), 18);
        // Tests for equality, so the limit must be reached as well as kept.
        QCOMPARE(hosts.maxOpen, LinkEnrichment::kMaxAtOnce);
        QCOMPARE(hosts.maxPerHost, 1);
    }

    // Pausing lets the fetches under way end and starts none; the next start
    // (a new run over the same mirror) takes up only what is still unchecked.
    void pauseStopsNewFetchesAndTheNextStartGoesOn() {
        // One link on each of eight hosts, so the limit per host holds nothing back and four
        // fetches can start together.
        LoopbackHosts hosts(8);
        // With the answers held, the four fetches stay open until release(), and the pause is sure
        // to fall in the middle of them.
        hosts.m_holding = true;
        QList<ItemModel> items;
        for (int host = 1; host <= 8; ++host) {
            // A path of its own for each host lets the list of requests show which items were
            // fetched.
            const QByteArray path = "/p" + QByteArray::number(host);
            hosts.answer(path, 200, kPage);
            items.append(itemAt(host, hosts.url(host, QString::fromLatin1(path))));
        }
        seed(items);
        {
            const auto checks = enrichment();
            checks->start();
            QTRY_COMPARE(hosts.open, LinkEnrichment::kMaxAtOnce);
            // Has to come before release(): the finished fetches would otherwise make room for new
            // ones.
            checks->pause();
            QVERIFY(checks->paused());
            hosts.release();
            QTRY_COMPARE(checks->running(), 0);
            QCOMPARE(checks->done(), 4);
            // The total still includes the four links that the pause left unfetched.
            QCOMPARE(checks->total(), 8);
            QCOMPARE(hosts.paths.size(), 4);
            QCOMPARE(settle(m_flow->local->countUncheckedWithoutDetails()), 4);
        }
        // Copied now, because the second run appends to the same list. That run is answered by the
        // timer, as release() has ended the holding.
        const QStringList first = hosts.paths;
        const auto next = enrichment();
        runToEnd(*next);
        QCOMPARE(hosts.paths.size(), 8);
        // The first four paths belong to the run that was paused, so the rest must be new ones.
        for (const auto& path : hosts.paths.mid(4))
            QVERIFY2(!first.contains(path), qPrintable(path));
        QCOMPARE(settle(m_flow->local->countUncheckedWithoutDetails()), 0);
    }

    // "Check links" of a collection checks its items again, details or not.
    void aCollectionIsCheckedAgain() {
        LoopbackHosts hosts(1);
        hosts.answer("/fine", 200, kPage);
        CollectionModel folder;
        folder.id = 7;
        folder.name = QStringLiteral("Folder");
        // No route is set for this path, so the server answers 404 although the item was recorded
        // as "ok" before.
        ItemModel inFolder = itemAt(1, hosts.url(1, "/now-missing"));
        inFolder.collection = folder;
        inFolder.description = QStringLiteral("Has details");
        inFolder.linkStatus = QStringLiteral("ok");
        inFolder.linkCheckedAt = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
        // Belongs to no collection, so its link must not be requested.
        ItemModel elsewhere = itemAt(2, hosts.url(1, "/fine"));
        elsewhere.description = QStringLiteral("Has details");
        seed({inFolder, elsewhere});
        const auto checks = enrichment();
        QSignalSpy settled(checks.get(), &LinkEnrichment::settled);
        // Takes the place of start(), which is why runToEnd() isn't used here.
        checks->checkCollection(7);
        QVERIFY(settled.wait(20000));
        QCOMPARE(mirrored(QStringLiteral("1")).linkStatus, QStringLiteral("gone"));
        QCOMPARE(hosts.paths, QStringList{"/now-missing"});
    }

    // A link fetched for its details keeps its copy from that GET; the
    // copies' walk, after it, fetches only what still has none: each page
    // once. A failed fetch is recorded, not retried before it is due.
    void theDetailsFetchMakesTheCopy() {
        LoopbackHosts hosts(2);
        hosts.answer("/article", 200, articlePage("Flood"));
        hosts.answer("/missing", 404);
        hosts.answer("/other", 200, articlePage("Other"));
        m_contents->delay = std::chrono::hours(1);
        seedWithCopies({itemAt(1, hosts.url(1, "/article")), itemAt(2, hosts.url(1, "/missing")),
                        detailedAt(3, hosts.url(2, "/other"))});
        const auto pass = copyingPass();
        runToEnd(*pass);

        QStringList paths = hosts.paths;
        paths.sort();
        QCOMPARE(paths, (QStringList{"/article", "/missing", "/other"}));
        QCOMPARE(mirrored(QStringLiteral("1")).linkStatus, QStringLiteral("ok"));
        for (const char* id : {"1", "3"}) {
            const ItemContent row = m_contents->row(QString::fromLatin1(id));
            QCOMPARE(row.state(), ItemContent::State::Ready);
            QCOMPARE(row.article.wordCount, 75);
        }
        const ItemContent failed = m_contents->row(QStringLiteral("2"));
        QCOMPARE(failed.state(), ItemContent::State::Missing);
        QCOMPARE(failed.attempts, 1);
        QCOMPARE(failed.failure, QStringLiteral("HTTP 404"));
        QCOMPARE(settle(m_contents->withoutCopyCount()), 0);
    }

    // What is not HTML gets the empty copy: no readable text, nothing to
    // try again.
    void aPageThatIsNotHtmlHasNoReadableText() {
        LoopbackHosts hosts(1);
        hosts.answer("/paper.pdf", 200, "%PDF-1.7\n" + articlePage("PDF"), "application/pdf");
        hosts.answer("/clip", 200, articlePage("Clip"), "video/mp4");
        seedWithCopies(
            {detailedAt(1, hosts.url(1, "/paper.pdf")), detailedAt(2, hosts.url(1, "/clip"))});
        const auto pass = copyingPass();
        runToEnd(*pass);
        for (const char* id : {"1", "2"})
            QCOMPARE(m_contents->row(QString::fromLatin1(id)).state(),
                     ItemContent::State::NoArticle);
        QCOMPARE(m_contents->failures, QStringList{});
    }

    void copiesAtMostFourAtOnceAndOnePerHost() {
        LoopbackHosts hosts(6);
        QList<ItemModel> items;
        int id = 1;
        for (int host = 1; host <= 6; ++host) {
            for (const char* path : {"/a", "/b", "/c"}) {
                hosts.answer(path, 200, articlePage(path));
                items.append(detailedAt(id++, hosts.url(host, QString::fromLatin1(path))));
            }
        }
        seedWithCopies(items);
        const auto pass = copyingPass();
        QSignalSpy progress(pass.get(), &LinkEnrichment::progressChanged);
        runToEnd(*pass);
        QCOMPARE(hosts.paths.size(), 18);
        QCOMPARE(hosts.maxOpen, LinkEnrichment::kMaxAtOnce);
        QCOMPARE(hosts.maxPerHost, 1);
        QCOMPARE(m_contents->saved.size(), 18);
        QVERIFY(!progress.isEmpty());
        QVERIFY(!pass->copying());
    }

    // Pausing lets the fetches under way end and starts none; resuming goes
    // on; a new pass over the same library (the app started again) takes up
    // only what still has no copy.
    void copiesPauseResumeAndGoOnAfterARestart() {
        LoopbackHosts hosts(12);
        hosts.m_holding = true;
        QList<ItemModel> items;
        for (int host = 1; host <= 12; ++host) {
            const QByteArray path = "/p" + QByteArray::number(host);
            hosts.answer(path, 200, articlePage(path));
            items.append(detailedAt(host, hosts.url(host, QString::fromLatin1(path))));
        }
        seedWithCopies(items);
        {
            const auto pass = copyingPass();
            pass->start();
            QTRY_COMPARE(hosts.open, LinkEnrichment::kMaxAtOnce);
            QCOMPARE(pass->copiesTotal(), 12);
            pass->pause();
            hosts.release();
            QTRY_COMPARE(pass->running(), 0);
            QTest::qWait(100);
            QCOMPARE(hosts.paths.size(), 4);
            QCOMPARE(pass->copiesDone(), 4);
            QVERIFY(pass->paused() && pass->copying());

            hosts.m_holding = true;
            pass->resume();
            QTRY_COMPARE(hosts.open, LinkEnrichment::kMaxAtOnce);
            pass->pause();
            hosts.release();
            QTRY_COMPARE(pass->running(), 0);
            QCOMPARE(hosts.paths.size(), 8);
            QCOMPARE(m_contents->saved.size(), 8);
        }
        const QStringList before = hosts.paths;
        const auto next = copyingPass();
        runToEnd(*next);
        QCOMPARE(hosts.paths.size(), 12);
        for (const auto& path : hosts.paths.mid(8))
            QVERIFY2(!before.contains(path), qPrintable(path));
        QCOMPARE(m_contents->saved.size(), 12);
        QCOMPARE(settle(m_contents->withoutCopyCount()), 0);
    }

    // A fetch that fails is tried again once due, later each time, and no
    // more than kMaxAttempts times; a repository that offers the item again
    // at once still gets no more than that from one walk.
    void aFailedFetchIsRetriedAFewTimes() {
        LoopbackHosts hosts(1);
        hosts.holdMs = 0;
        hosts.answer("/down", 503);
        seedWithCopies({detailedAt(1, hosts.url(1, "/down"))});
        m_contents->delay = std::chrono::milliseconds(40);
        const auto pass = copyingPass();
        pass->setRetryInterval(std::chrono::milliseconds(30));
        pass->start();
        QTRY_COMPARE_WITH_TIMEOUT(hosts.paths.size(), ItemContentRepository::kMaxAttempts, 10000);
        QTest::qWait(800); // past the delay a fifth try would wait for
        QCOMPARE(hosts.paths.size(), ItemContentRepository::kMaxAttempts);
        const ItemContent row = m_contents->row(QStringLiteral("1"));
        QCOMPARE(row.attempts, ItemContentRepository::kMaxAttempts);
        QCOMPARE(row.failure, QStringLiteral("HTTP 503"));

        hosts.paths.clear();
        m_contents->rows.clear();
        m_contents->offersForever = true;
        const auto once = copyingPass();
        once->setRetryInterval(std::chrono::hours(1));
        runToEnd(*once);
        QCOMPARE(hosts.paths.size(), ItemContentRepository::kMaxAttempts);
    }

    // A repository that takes nothing does not make the walk go round for
    // ever: each item is fetched once and the walk ends.
    void aMirrorThatTakesNothingEndsTheWalk() {
        LoopbackHosts hosts(1);
        hosts.holdMs = 0;
        hosts.answer("/a", 200, articlePage("A"));
        hosts.answer("/down", 503);
        seedWithCopies({detailedAt(1, hosts.url(1, "/a")), detailedAt(2, hosts.url(1, "/down"))});
        m_contents->failWrites = true;
        const auto pass = copyingPass();
        QSignalSpy fetched(pass.get(), &LinkEnrichment::copyFetched);
        runToEnd(*pass);
        QCOMPARE(hosts.paths.size(), 2);
        QCOMPARE(fetched.size(), 2);
        QCOMPARE(fetched.at(0).at(1).toBool(), false);
    }
};

// Sockets and timers need an event loop but no display, and QCoreApplication provides that.
QTEST_GUILESS_MAIN(TestLinkEnrichment)
#include "tst_link_enrichment.moc"
