// The first sync of a 10,000-item account, against fetching the same rows
// with plain HTTP in the same run:
//
//   bench first_sync_10k: ItemsSync::full() over the app's repository into a
//                         new mirror, vs GET requests of the same query in
//                         pages of 1,000 (received, not parsed).
//
//   first_sync_bench --backend ENV --account FILE [--rounds N] [--quick]
//
// ENV names the local backend (SUPABASE_URL, SUPABASE_ANON_KEY); FILE is the
// account bench-data filled (BENCH_EMAIL, BENCH_PASSWORD, BENCH_ITEMS).

#include "bench/bench_line.h"
#include "bench/bench_options.h"
#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "core/services/cache/cache_helper.h"
#include "core/startup/env_parser.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/logic/items_sync.h"
#include "support/settle_task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdio>

using namespace brinka;
using namespace brinka::bench;

namespace {

// Taken from the sync's own page size, so the plain side asks for pages of the same size and
// changing that constant moves both sides together.
constexpr int kPage = ItemRemoteDataSource::kSyncPageSize;
// Each round is one plain fetch and one sync.
constexpr Rounds kRounds{5, 1};

// Reads both the backend file and the account file. An unreadable file throws, which main() turns
// into exit code 1; a key the file lacks shows up later, as an empty string from QMap::value().
QMap<QString, QString> readEnv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return parseEnv(QString::fromUtf8(file.readAll()));
}

struct Fetched {
    double ms = 0;
    qint64 bytes = 0;
};

// The sync's query (its columns, the user's rows, newest first), paged by
// offset, each page received whole and left unread.
Fetched fetchPlain(QNetworkAccessManager& network, const QString& url, const QString& anonKey,
                   const QString& token, const QString& userId, int rows) {
    Fetched fetched;
    QElapsedTimer clock;
    clock.start();
    // The number of requests comes from `rows` alone, not from what the server returns: 2,500 rows
    // with pages of 1,000 give offsets 0, 1000 and 2000, the last page holding 500. With zero rows
    // nothing is requested.
    for (int offset = 0; offset < rows; offset += kPage) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("select"),
                           QString::fromLatin1(ItemRemoteDataSource::kRowColumns));
        query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + userId);
        // The id breaks ties between rows with the same created_at. Without a total order, offset
        // paging could repeat one such row on two pages and miss another.
        query.addQueryItem(QStringLiteral("order"), QStringLiteral("created_at.desc,id.desc"));
        query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
        query.addQueryItem(QStringLiteral("limit"), QString::number(kPage));
        QUrl address(url + QStringLiteral("/rest/v1/items"));
        address.setQuery(query);
        QNetworkRequest request(address);
        request.setRawHeader("apikey", anonKey.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = network.get(request);
        // Blocks until this reply finishes, so the pages go strictly one after another. The
        // connection is made before exec(), and the finished signal arrives through the event
        // loop, so it can't be missed.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Read before the error check because a failed reply's body goes into the exception's
        // message, cut to 200 bytes.
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!ok)
            throw std::runtime_error("a plain page failed: " + body.left(200).toStdString());
        fetched.bytes += body.size();
    }
    fetched.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return fetched;
}

struct Synced {
    double ms = 0;
    qsizetype stored = 0;
};

// A device's first sync into a new mirror, the app's objects wired as the
// registry wires them.
Synced syncOnce(const std::shared_ptr<SupabaseClient>& client) {
    // A new folder each call gives every round an empty mirror. It is declared first so that it is
    // destroyed last, after the local references to the database and the repository are gone.
    const QTemporaryDir folder;
    CacheHelper::initAt(folder.filePath(QStringLiteral("preferences.json")));
    auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("brinka.sqlite")),
                                                  mirrorSchema());
    // Opening the database is settled before the clock starts, so the time for it stays out of the
    // result.
    settle(database->open());
    auto local = std::make_shared<ItemLocalDataSource>(database);
    auto repository =
        std::make_shared<ItemRepository>(std::make_shared<ItemRemoteDataSource>(client), local);
    ItemsSync sync(repository);

    QElapsedTimer clock;
    clock.start();
    const auto result = settle(sync.full());
    Synced synced;
    synced.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!result)
        throw std::runtime_error("the full sync failed: " + result.error.toStdString());
    // Holds no filter. The rows are read back only after the time was taken, so this check adds
    // nothing to the measured sync.
    std::optional<ItemsFilterModel> everything;
    synced.stored = settle(local->getItems(std::move(everything))).size();
    return synced;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("backend"), QStringLiteral("The backend's .env."), QStringLiteral("env")});
    parser.addOption({QStringLiteral("account"), QStringLiteral("The account bench-data filled."),
                      QStringLiteral("file")});
    addRoundOptions(parser, kRounds);
    parser.process(app);
    // Missing options exit with 2, while a failure during the run exits with 1, so a script can
    // tell the two apart.
    if (!parser.isSet(QStringLiteral("backend")) || !parser.isSet(QStringLiteral("account"))) {
        std::fprintf(stderr, "first_sync_bench: --backend ENV and --account FILE are needed\n");
        return 2;
    }
    const int rounds = roundsFrom(parser, kRounds);

    std::vector<double> oursMs, plainMs;
    qint64 bytes = 0;
    qsizetype stored = 0;
    int rows = 0;
    // An exception from the set-up or from any round ends the whole run before a result line is
    // printed, so medians never come from a partial set of rounds.
    try {
        const auto env = readEnv(parser.value(QStringLiteral("backend")));
        const auto account = readEnv(parser.value(QStringLiteral("account")));
        // Bounds the plain paging only; the sync isn't told this number. It is printed beside the
        // mirror's own count, so a difference between the two shows.
        rows = account.value(QStringLiteral("BENCH_ITEMS")).toInt();
        const QString url = env.value(QStringLiteral("SUPABASE_URL"));
        const QString anonKey = env.value(QStringLiteral("SUPABASE_ANON_KEY"));
        // The session file lives in a temporary folder, so the run starts without a stored session
        // and leaves none behind. The folder is declared before the client and so outlives it
        // here.
        const QTemporaryDir sessionFolder;
        auto client = std::make_shared<SupabaseClient>(
            url, anonKey,
            std::make_unique<FileSessionStore>(sessionFolder.filePath(QStringLiteral("s.json"))));
        settle(client->initialize());
        settle(client->signInWithPassword(account.value(QStringLiteral("BENCH_EMAIL")),
                                          account.value(QStringLiteral("BENCH_PASSWORD"))));
        // Needs the sign-in above to have settled: the id selects the plain query's rows and goes
        // into the profile registered before the first round.
        const QString userId = client->currentUser()->id;
        UserModel profile;
        profile.id = userId;
        profile.email = account.value(QStringLiteral("BENCH_EMAIL"));
        registerProfile(profile);

        // One manager serves all the rounds, so later requests can reuse a connection that is
        // still open.
        QNetworkAccessManager network;
        // Taken in turns, so a slow spell of the machine hits both sides.
        for (int round = 0; round < rounds; ++round) {
            // The access token is read from the session again in each round, so the plain requests
            // carry the one the client holds at that moment.
            const Fetched plain = fetchPlain(network, url, anonKey,
                                             client->currentSession()->accessToken, userId, rows);
            plainMs.push_back(plain.ms);
            // Overwritten each round, like `stored` below: the summary shows the last round's
            // bytes and rows, but the medians of the times.
            bytes = plain.bytes;
            const Synced synced = syncOnce(client);
            oursMs.push_back(synced.ms);
            stored = synced.stored;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "first_sync_bench: %s\n", error.what());
        return 1;
    }

    printBenchLine("first_sync_10k", {median(oursMs), "ms", 0}, {median(plainMs), "ms", 0},
                   "≤ 1.3× plain paging");
    std::printf("first sync: %d round(s), medians; %d rows on the backend, %lld in the new "
                "mirror\n",
                rounds, rows, static_cast<long long>(stored));
    // Rounds up, to match the number of passes of fetchPlain()'s loop: with pages of 1,000, 10,000
    // rows give 10999 / 1000 = 10 requests and 10,001 rows give 11.
    std::printf("  plain paging: %d requests, %.1f MiB received\n", (rows + kPage - 1) / kPage,
                static_cast<double>(bytes) / 1048576.0);
    return 0;
}
