// The library search over the readable copies of 100,000 items (500 to
// 3,000 words each, made by bench-data --copies), against raw SQLite over
// the same file in the same run:
//
//   bench content_search_100k:      the first page of a few searches (words
//                                   of every frequency, Arabic written
//                                   without its harakat, Latin without its
//                                   accents, two words) with their total, as
//                                   the library reads them (in the list's
//                                   order, with snippets), vs one raw FTS5
//                                   query of the same index with the same
//                                   LIMIT and its count;
//   bench content_search_size_100k: the copies' text as the mirror keeps it
//                                   plus their index, vs the raw text.
//
//   content_search_bench --mirror FILE [--rounds N] [--quick]
//
// The file is read where it is (bench-data wrote it with this build's
// schema). The words searched are named by rank in the copies' vocabulary,
// which is the same for every seed.

#include "bench/bench_line.h"
#include "bench/bench_options.h"
#include "bench/library_data.h"
#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "core/database/folding_tokenizer.h"
#include "core/supabase/supabase_client.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "modules/items/data/datasources/item_remote_data_source.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/logic/items_cubit.h"
#include "support/settle_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>

using namespace brinka;
using namespace brinka::bench;

namespace {

constexpr Rounds kRounds{15, 3};
constexpr int kPageSize = ItemsCubit::kListPage;

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// One raw FTS5 query of the copies' index: the first rows it finds, and
// how many it finds (no order, no snippets: the least a search can do).
class RawIndex {
public:
    explicit RawIndex(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            !registerFoldingTokenizer(m_db))
            throw std::runtime_error("cannot open the mirror");
        m_page = prepare(QStringLiteral("SELECT rowid FROM content_search "
                                        "WHERE content_search MATCH ?1 LIMIT %1")
                             .arg(kPageSize));
        m_count = prepare(
            QStringLiteral("SELECT count(*) FROM content_search WHERE content_search MATCH ?1"));
    }
    ~RawIndex() {
        sqlite3_finalize(m_page);
        sqlite3_finalize(m_count);
        sqlite3_close(m_db);
    }
    RawIndex(const RawIndex&) = delete;
    RawIndex& operator=(const RawIndex&) = delete;

    qint64 search(const QString& phrases) {
        const QByteArray text = phrases.toUtf8();
        qint64 found = 0;
        for (sqlite3_stmt* statement : {m_page, m_count}) {
            sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    (void)sqlite3_column_text(statement, c);
                if (statement == m_count)
                    found = sqlite3_column_int64(statement, 0);
            }
            sqlite3_reset(statement);
        }
        return found;
    }

    // The bytes of the copies' text, and of the mirror's pages holding the
    // copies and their index.
    std::pair<qint64, qint64> sizes() {
        sqlite3_stmt* text =
            prepare(QStringLiteral("SELECT sum(length(CAST(body AS BLOB))) FROM item_contents"));
        sqlite3_step(text);
        const qint64 raw = sqlite3_column_int64(text, 0);
        sqlite3_finalize(text);
        sqlite3_stmt* pages = prepare(QStringLiteral(
            "SELECT sum(pgsize) FROM dbstat WHERE name = 'item_contents' OR "
            "name LIKE 'content_search%' OR name LIKE 'sqlite_autoindex_item_contents%'"));
        sqlite3_step(pages);
        const qint64 kept = sqlite3_column_int64(pages, 0);
        sqlite3_finalize(pages);
        return {raw, kept};
    }

private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_page = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

struct Search {
    QString label;
    QString query;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto run = mirrorRunFrom(app, kRounds, "content_search_bench");
    if (!run)
        return 2;
    const QString& path = run->mirror;
    const int rounds = run->rounds;

    const CopyGenerator words(1);
    const QList<Search> searches{
        {QStringLiteral("common word (rank 150)"), words.queryWord(150)},
        {QStringLiteral("word of rank 3,000"), words.queryWord(3000)},
        {QStringLiteral("rare word (rank 20,000)"), words.queryWord(20000)},
        {QStringLiteral("Arabic without harakat"), words.queryWord(words.arabicAtOrAfter(1000))},
        {QStringLiteral("Latin without accents"), words.queryWord(words.accentedAtOrAfter(2000))},
        {QStringLiteral("two words"), words.queryWord(400) + u' ' + words.queryWord(2500)},
    };

    auto database = std::make_shared<AppDatabase>(path, mirrorSchema());
    settle(database->open());
    auto client = std::make_shared<SupabaseClient>(QStringLiteral("http://127.0.0.1:9"),
                                                   QStringLiteral("unused"), nullptr);
    ItemRepository repository(std::make_shared<ItemRemoteDataSource>(client),
                              std::make_shared<ItemLocalDataSource>(database));

    std::vector<double> ours, raw;
    std::vector<std::vector<double>> perOurs(searches.size()), perRaw(searches.size());
    std::vector<qint64> found(searches.size()), foundRaw(searches.size());
    std::pair<qint64, qint64> sizes;
    try {
        RawIndex index(path);
        for (int round = 0; round <= rounds; ++round) {
            for (qsizetype s = 0; s < searches.size(); ++s) {
                ItemsFilterModel filter;
                filter.searchQ = searches[s].query;
                QElapsedTimer clock;
                clock.start();
                std::optional<ItemsFilterModel> asked = filter;
                const ItemsWindow window =
                    settle(repository.firstItems(std::move(asked), kPageSize));
                const double oursMs = msSince(clock);
                clock.restart();
                foundRaw[s] = index.search(
                    u'"' + searches[s].query.split(u' ').join(QStringLiteral("\" \"")) + u'"');
                const double rawMs = msSince(clock);
                found[s] = window.total;
                // Round 0 warms the file cache and the statements.
                if (round == 0)
                    continue;
                ours.push_back(oursMs);
                raw.push_back(rawMs);
                perOurs[s].push_back(oursMs);
                perRaw[s].push_back(rawMs);
            }
        }
        sizes = index.sizes();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "content_search_bench: %s\n", error.what());
        return 1;
    }

    printBenchLine("content_search_100k", {percentile(ours, 0.95), "ms p95", 2},
                   {percentile(raw, 0.95), "ms p95", 2},
                   "p95 ≤ 50 ms and ≤ 1.5× a raw FTS5 query of the same index");
    const double mib = 1024.0 * 1024.0;
    printBenchLine("content_search_size_100k", {double(sizes.second) / mib, "MiB", 0},
                   {double(sizes.first) / mib, "MiB", 0}, "≤ 2× the raw text");
    std::printf("content search: %d round(s) of %lld searches, first %d rows and the total\n",
                rounds, static_cast<long long>(searches.size()), kPageSize);
    for (qsizetype s = 0; s < searches.size(); ++s)
        std::printf("  %s \"%s\": %.2f ms vs %.2f ms raw (median), %lld found (%lld copies)\n",
                    qPrintable(searches[s].label), qPrintable(searches[s].query),
                    median(perOurs[s]), median(perRaw[s]), static_cast<long long>(found[s]),
                    static_cast<long long>(foundRaw[s]));
    std::printf("  kept: the copies' table (text, no blocks) and the index's tables\n");
    return 0;
}
