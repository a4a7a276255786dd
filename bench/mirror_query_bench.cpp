// The mirror's list reads over 100,000 items, against raw SQLite over the
// same file in the same run:
//
//   bench list_page_100k: the first 200 rows in list order and the count as
//                         the library reads them, vs a prepared SELECT …
//                         ORDER BY is_pinned DESC, created_order DESC, id
//                         DESC LIMIT 200 over the same index and a count(*);
//   bench search_100k:    the first 200 matches of a few searches and their
//                         count as the library reads them, vs the same
//                         query raw: the search index's matches in list
//                         order with LIMIT 200 (the faster of walking the
//                         order index and sorting the matches) and their
//                         count in the search index.
//
//   mirror_query_bench --mirror FILE [--rounds N] [--quick]
//
// Over a mirror of a million items (scripts/bench --million) the lines are
// list_page_1m and search_1m.
//
// The library side goes through the repository (the database thread, the
// rows turned into items), as the list does; firstPage() is the one place
// that says how the list reads a page.

#include "bench/bench_line.h"
#include "bench/bench_options.h"
#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "core/supabase/supabase_client.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_repository.h"
#include "support/settle_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace brinka;
using namespace brinka::bench;

namespace {

constexpr int kPageSize = 200;
constexpr Rounds kRounds{15, 3};

// The searches: a common word, a rarer one, Arabic, two words, and one that
// matches nothing (the whole table is read for it).
const QStringList kSearches{QStringLiteral("design"), QStringLiteral("coroutines"),
                            QStringLiteral("القهوة"), QStringLiteral("open source"),
                            QStringLiteral("zqxj")};

// The first `size` items in list order for `filter`, as the library reads
// them: the window's first page with the filter's total.
QCoro::Task<QList<ItemModel>> firstPage(ItemRepository& repository, ItemsFilterModel filter,
                                        int size) {
    std::optional<ItemsFilterModel> asked = std::move(filter);
    ItemsWindow window = co_await repository.firstItems(std::move(asked), size);
    co_return window.items;
}

// Raw SQLite over the same file: one prepared statement, reset each time,
// every column of every row read.
class RawMirror {
public:
    explicit RawMirror(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the mirror");
        const QString order =
            QStringLiteral(" ORDER BY is_pinned DESC, created_order DESC, id DESC "
                           "LIMIT %1")
                .arg(kPageSize);
        m_list =
            prepare(QStringLiteral("SELECT * FROM items_table WHERE deleted_at IS NULL") + order);
        m_count =
            prepare(QStringLiteral("SELECT count(*) FROM items_table WHERE deleted_at IS NULL"));
        const QString listOrder =
            QStringLiteral(" ORDER BY is_pinned DESC, created_order DESC, id_order DESC LIMIT %1")
                .arg(kPageSize);
        m_searchWalk = prepare(
            QStringLiteral("SELECT * FROM items_table WHERE deleted_at IS NULL AND +rowid IN "
                           "(SELECT rowid FROM items_search WHERE items_search MATCH ?1)") +
            listOrder);
        m_searchSort = prepare(
            QStringLiteral("SELECT * FROM items_table WHERE deleted_at IS NULL AND rowid IN "
                           "(SELECT rowid FROM items_search WHERE items_search MATCH ?1)") +
            listOrder);
        m_searchCount = prepare(
            QStringLiteral("SELECT count(*) FROM items_search WHERE items_search MATCH ?1"));
    }
    ~RawMirror() {
        sqlite3_finalize(m_list);
        sqlite3_finalize(m_searchWalk);
        sqlite3_finalize(m_searchSort);
        sqlite3_finalize(m_searchCount);
        sqlite3_finalize(m_count);
        sqlite3_close(m_db);
    }
    RawMirror(const RawMirror&) = delete;
    RawMirror& operator=(const RawMirror&) = delete;

    // The page and how many rows there are, as the list needs both.
    QStringList list() {
        (void)read(m_count);
        return read(m_list);
    }
    // The page by one way of the two (`walk`: the order index walked),
    // with the count.
    QStringList search(const QString& text, bool walk) {
        const QByteArray phrase = ('"' + text + '"').toUtf8();
        for (sqlite3_stmt* statement : {walk ? m_searchWalk : m_searchSort, m_searchCount})
            sqlite3_bind_text(statement, 1, phrase.constData(), static_cast<int>(phrase.size()),
                              SQLITE_TRANSIENT);
        (void)read(m_searchCount);
        return read(walk ? m_searchWalk : m_searchSort);
    }

private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    // The ids in order; every column is fetched, as a reader of the rows would.
    static QStringList read(sqlite3_stmt* statement) {
        QStringList ids;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                (void)sqlite3_column_text(statement, c);
            ids.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_reset(statement);
        return ids;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_list = nullptr;
    sqlite3_stmt* m_searchWalk = nullptr;
    sqlite3_stmt* m_searchSort = nullptr;
    sqlite3_stmt* m_searchCount = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QStringList idsOf(const QList<ItemModel>& items) {
    QStringList ids;
    for (const auto& item : items)
        ids.append(item.id.value_or(QString()));
    return ids;
}

ItemsFilterModel searchFor(const QString& text) {
    ItemsFilterModel filter;
    filter.searchQ = text;
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto run = mirrorRunFrom(app, kRounds, "mirror_query_bench");
    if (!run)
        return 2;
    const QString& source = run->mirror;
    const int rounds = run->rounds;

    // A copy: opening it as the app does may bring it to this build's schema.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("brinka.sqlite"));
    QFile::copy(source, path);
    auto database = std::make_shared<AppDatabase>(path, mirrorSchema());
    settle(database->open());
    // The repository's backend side is never reached here.
    auto client = std::make_shared<SupabaseClient>(QStringLiteral("http://127.0.0.1:9"),
                                                   QStringLiteral("unused"), nullptr);
    ItemRepository repository(std::make_shared<ItemRemoteDataSource>(client),
                              std::make_shared<ItemLocalDataSource>(database));

    std::optional<ItemsFilterModel> everything;
    const int total = settle(repository.firstItems(std::move(everything), 1)).total;
    std::vector<double> listOurs, listRaw, searchOurs, searchRaw;
    std::vector<std::vector<double>> perSearchOurs(kSearches.size()),
        perSearchRaw(kSearches.size());
    bool listAgrees = true;
    try {
        RawMirror raw(path);
        // Round 0 warms the file cache and the statements; it is not counted.
        for (int round = 0; round <= rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const ItemsFilterModel all;
            const auto page = settle(firstPage(repository, all, kPageSize));
            const double ours = msSince(clock);
            clock.restart();
            const QStringList rawPage = raw.list();
            const double baseline = msSince(clock);
            listAgrees = listAgrees && idsOf(page) == rawPage;

            double oursTotal = 0;
            double rawTotal = 0;
            for (qsizetype s = 0; s < kSearches.size(); ++s) {
                clock.restart();
                const ItemsFilterModel search = searchFor(kSearches[s]);
                settle(firstPage(repository, search, kPageSize));
                const double oursSearch = msSince(clock);
                // The raw query the faster way for this search.
                clock.restart();
                raw.search(kSearches[s], true);
                const double walked = msSince(clock);
                clock.restart();
                raw.search(kSearches[s], false);
                const double rawSearch = std::min(walked, msSince(clock));
                oursTotal += oursSearch;
                rawTotal += rawSearch;
                if (round > 0) {
                    perSearchOurs[s].push_back(oursSearch);
                    perSearchRaw[s].push_back(rawSearch);
                }
            }
            if (round == 0)
                continue;
            listOurs.push_back(ours);
            listRaw.push_back(baseline);
            searchOurs.push_back(oursTotal);
            searchRaw.push_back(rawTotal);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirror_query_bench: %s\n", error.what());
        return 1;
    }

    // Named by the library's size: the 100,000-item mirror, or the
    // million-item one of a --million run.
    const QByteArray size = total >= 1000000 ? "1m" : "100k";
    printBenchLine(("list_page_" + size).constData(), {median(listOurs), "ms", 2},
                   {median(listRaw), "ms", 2}, "≤ 1.5× the raw query with the same LIMIT");
    printBenchLine(("search_" + size).constData(), {median(searchOurs), "ms", 2},
                   {median(searchRaw), "ms", 2}, "≤ 1.5× the raw query with the same LIMIT");
    std::printf("mirror reads: %d round(s), medians, first %d rows in list order\n", rounds,
                kPageSize);
    std::printf("  list: the same rows in the same order on both sides: %s\n",
                listAgrees ? "yes" : "no (ties in created_at)");
    for (qsizetype s = 0; s < kSearches.size(); ++s)
        std::printf("  search \"%s\": %.2f ms vs %.2f ms raw\n", qPrintable(kSearches[s]),
                    median(perSearchOurs[s]), median(perSearchRaw[s]));
    return 0;
}
