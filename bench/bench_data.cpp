// Makes the libraries the benchmarks run over, the same for the same seed:
//
//   bench-data --mirror FILE [--items 100000] [--seed N] [--copies]
//       a mirror file in the app's own format, written through the app's
//       tables (so it always has the current schema): 200 collections in
//       three levels and the items; with --copies, a readable copy of 500
//       to 3,000 words for every item (see CopyGenerator).
//   bench-data --backend ENV --account FILE [--items 10000] [--seed N]
//       an account on the backend that ENV (SUPABASE_URL, SUPABASE_ANON_KEY)
//       names: the user signs up (or in, when the seed's user exists), gets
//       the 200 collections and the items in requests of 500 rows, and FILE
//       receives BENCH_EMAIL, BENCH_PASSWORD and BENCH_ITEMS. An account that
//       already holds the items is left as it is.

#include "bench/library_data.h"
#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/helpers/json_read.h"
#include "core/startup/env_parser.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"
#include "support/settle_task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace brinka;
using namespace brinka::bench;

namespace {

// Rows per batch, which bounds how many are held in memory at once; 12,000 items go as 5,000,
// 5,000 and 2,000.
constexpr int kMirrorBatch = 5000;
constexpr int kBackendBatch = 500;

// Every item's readable copy, as the copy-making pass stores it: the text,
// its word count and the time it was made (the blocks are left out: the
// search reads only the text).
void writeCopies(AppDatabase& database, int itemCount, quint64 seed) {
    // Bodies are matched to items only by the order of the next() calls, so the batches must be
    // generated one after another from this one generator.
    CopyGenerator generator(seed);
    for (int first = 0; first < itemCount; first += kMirrorBatch) {
        QStringList bodies;
        for (int i = first; i < std::min(itemCount, first + kMirrorBatch); ++i)
            bodies.append(generator.next());
        // The bodies are moved into the task, and settle waits for it before the next batch is
        // generated. One transaction covers the whole batch instead of one per row.
        settle(database.run<void>([first, bodies = std::move(bodies)](SqliteConnection& c) {
            c.transaction([&] {
                auto& insert = c.prepare(QStringLiteral(
                    "INSERT INTO item_contents (item_id, body, word_count, extracted_at, "
                    "extractor_version) VALUES (?, ?, ?, ?, 1)"));
                for (qsizetype k = 0; k < bodies.size(); ++k) {
                    // Gives the same ids as writeMirror, which numbers items from 1: in the second
                    // batch first is 5000, so k = 0 belongs to item "5001".
                    insert.bindText(1, QString::number(first + k + 1));
                    insert.bindText(2, bodies[k]);
                    // Counts the spaces and adds one, so three words with two spaces between them
                    // give 3. This holds only while words are parted by single spaces.
                    insert.bindInt(3, bodies[k].count(u' ') + 1);
                    // A fixed value instead of the clock, so the same seed writes the same row on
                    // every run.
                    insert.bindInt(4, 1767225600);
                    insert.run();
                }
            });
        }));
    }
}

void writeMirror(const QString& path, int itemCount, quint64 seed, bool copies) {
    // Starting from no file keeps rows of an earlier, perhaps larger, run from staying beside the
    // new ones.
    if (!SqliteConnection::removeFiles(path))
        throw std::runtime_error("cannot remove the old mirror " + path.toStdString());
    AppDatabase database(path, mirrorSchema());
    settle(database.open());

    // fillAccount makes the same calls in the same order, collections() first and then nextItem()
    // once per item. Keep the two alike, so that a seed stands for one library in both modes.
    LibraryGenerator generator(seed);
    const auto plans = generator.collections();
    QList<qint64> ids;
    // Ids are matched to plans by position: the plan at index 0 gets id 1, the one at index 1 gets
    // id 2.
    for (qsizetype i = 0; i < plans.size(); ++i)
        ids.append(i + 1);
    const auto collections = collectionModels(plans, ids);
    QList<CollectionsTableCompanion> collectionRows;
    for (const auto& collection : collections)
        collectionRows.append(toCompanion(collection));
    settle(CollectionsTable(database).upsertCollections(std::move(collectionRows)));

    ItemsTable items(database);
    for (int first = 0; first < itemCount; first += kMirrorBatch) {
        QList<ItemsTableCompanion> rows;
        for (int i = first; i < std::min(itemCount, first + kMirrorBatch); ++i) {
            ItemModel item = generator.nextItem(collections);
            item.id = QString::number(i + 1);
            // Derived from updatedAt, so the two agree to the millisecond; updatedAt is
            // dereferenced unchecked, so the generator has to set it.
            item.updatedAtExact = item.updatedAt->toString(Qt::ISODateWithMs);
            rows.append(toCompanion(item));
        }
        settle(items.upsertItems(std::move(rows)));
    }
    if (copies)
        writeCopies(database, itemCount, seed);
}

// Throws when nobody is signed in, since a sign-up can succeed without opening a session, for
// instance where the backend wants the address confirmed first.
QString sessionUserId(const SupabaseClient& client) {
    const auto user = client.currentUser();
    if (!user)
        throw std::runtime_error("the backend gave no session");
    return user->id;
}

// Asks for one row only, to keep the reply small, and takes the figure from the exact count sent
// with it. Without a count the result is -1, which equals no item count: before the fill it makes
// fillAccount clear and refill, after it the run fails.
qint64 itemsOnBackend(SupabaseClient& client, const QString& userId) {
    auto query = client.from(QStringLiteral("items"));
    query.select(QStringLiteral("id")).eq(QStringLiteral("user_id"), userId).limit(1).countExact();
    return settle(query.executeWithMeta()).total.value_or(-1);
}

// Inserts rows and returns the ids the backend gave them, in order.
QList<qint64> insertRows(SupabaseClient& client, const QString& table, const QJsonArray& rows) {
    auto query = client.from(table);
    query.insert(rows).select(QStringLiteral("id"));
    QList<qint64> ids;
    for (const auto& row : settle(query.execute()).toArray())
        ids.append(json::optInt(row.toObject(), QStringLiteral("id")).value_or(0));
    // fillAccount reads the returned ids by position, one for each row sent, so a shorter list
    // must not get through.
    if (ids.size() != rows.size())
        throw std::runtime_error("the backend stored fewer rows than sent");
    return ids;
}

// Signs in, counts the user's items and refills the account only when the count differs from
// itemCount. The account file comes last, so it is written only once the backend has reported the
// full count.
void fillAccount(const QString& envPath, const QString& accountPath, int itemCount, quint64 seed) {
    QFile envFile(envPath);
    if (!envFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + envPath.toStdString());
    const auto env = parseEnv(QString::fromUtf8(envFile.readAll()));
    // The session file lives in a folder that is deleted on return. Declared before the client,
    // the folder also outlives this function's hold on it.
    const QTemporaryDir folder;
    const auto client = std::make_shared<SupabaseClient>(
        env.value(QStringLiteral("SUPABASE_URL")), env.value(QStringLiteral("SUPABASE_ANON_KEY")),
        std::make_unique<FileSessionStore>(folder.filePath(QStringLiteral("session.json"))));
    settle(client->initialize());

    // Seed and item count are both part of the name, so runs of one seed with 500 and with 10,000
    // items use two accounts and do not clear each other's rows.
    const QString email = QStringLiteral("bench-%1-%2@example.com").arg(seed).arg(itemCount);
    const QString password = QStringLiteral("bench-password-%1").arg(seed);
    // Any failure to sign in is taken to mean that the user does not exist yet. If the sign-up
    // throws as well, that error ends the run in main.
    try {
        settle(client->signInWithPassword(email, password));
    } catch (const std::exception&) {
        const QJsonObject data{{QStringLiteral("full_name"), QStringLiteral("Bench")}};
        settle(client->signUp(email, password, data));
    }
    const QString userId = sessionUserId(*client);

    const qint64 present = itemsOnBackend(*client, userId);
    if (present != itemCount) {
        if (present != 0) {
            // A run that stopped half-way: start the account's library again.
            for (const QString& table : {QStringLiteral("items"), QStringLiteral("collections")}) {
                // Items go before collections, so that no item is left referring to a collection
                // already deleted.
                auto query = client->from(table);
                query.remove().eq(QStringLiteral("user_id"), userId);
                settle(query.execute());
            }
        }
        LibraryGenerator generator(seed);
        const auto plans = generator.collections();
        // Parents come before their children, so each level's ids are known
        // before the next level is sent.
        QList<qint64> ids(plans.size(), 0);
        for (int level = 0; level < 3; ++level) {
            // Built anew for each level, because ids gains the previous level's ids in between.
            // Entries not stored yet are still 0, but their rows are skipped below.
            const auto models = collectionModels(plans, ids);
            QJsonArray rows;
            QList<qsizetype> indexes;
            for (qsizetype i = 0; i < plans.size(); ++i) {
                // Depth is the number of steps up to a plan with a negative parent: a root has 0,
                // and a plan with parent 7, whose own parent is root 2, has 2. A plan deeper than
                // 2 would match no level and never be sent.
                int depth = 0;
                for (int p = plans[i].parent; p >= 0; p = plans[p].parent)
                    ++depth;
                if (depth != level)
                    continue;
                QJsonObject row = models[i].toJson(userId);
                // The backend assigns the id, which insertRows hands back.
                row.remove(QStringLiteral("id"));
                row.insert(QStringLiteral("created_at"), json::toIsoUtc(plans[i].createdAt));
                rows.append(row);
                // Remembers which plan each row came from: if the level's rows are plans 0, 4 and
                // 9, stored[1] goes to ids[4].
                indexes.append(i);
            }
            const auto stored = insertRows(*client, QStringLiteral("collections"), rows);
            for (qsizetype k = 0; k < indexes.size(); ++k)
                ids[indexes[k]] = stored[k];
        }
        // Only now does every level have its backend id, which the items need to refer to their
        // collections.
        const auto collections = collectionModels(plans, ids);
        for (int first = 0; first < itemCount; first += kBackendBatch) {
            QJsonArray rows;
            for (int i = first; i < std::min(itemCount, first + kBackendBatch); ++i) {
                const ItemModel item = generator.nextItem(collections);
                QJsonObject row = item.toJson(userId);
                row.insert(QStringLiteral("created_at"), json::toIsoUtc(*item.createdAt));
                rows.append(row);
            }
            // The ids are not needed here, but a short reply still throws.
            insertRows(*client, QStringLiteral("items"), rows);
        }
        if (itemsOnBackend(*client, userId) != itemCount)
            throw std::runtime_error("the account does not hold the items it was given");
    }

    // QSaveFile replaces the target only on commit, so a failure before that leaves an earlier
    // account file as it was.
    QSaveFile account(accountPath);
    if (!account.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + accountPath.toStdString());
    // Both strings go in with one arg call, so a percent sign in the first could not be taken for
    // a place marker of the second.
    account.write(QStringLiteral("BENCH_EMAIL=%1\nBENCH_PASSWORD=%2\nBENCH_ITEMS=%3\n")
                      .arg(email, password)
                      .arg(itemCount)
                      .toUtf8());
    // Also reports a failed write above, whose own result is not looked at.
    if (!account.commit())
        throw std::runtime_error("cannot write " + accountPath.toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes the benchmarks' libraries."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the content."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("items"), QStringLiteral("Items in the library."), QStringLiteral("n")});
    parser.addOption(
        {QStringLiteral("mirror"), QStringLiteral("Write a mirror file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("copies"),
                      QStringLiteral("With --mirror: a readable copy for every item.")});
    parser.addOption({QStringLiteral("backend"),
                      QStringLiteral("Fill an account on the backend this .env names."),
                      QStringLiteral("env")});
    parser.addOption({QStringLiteral("account"),
                      QStringLiteral("Where the account's e-mail and password go."),
                      QStringLiteral("file")});
    // Ends the program itself on --help or an unknown option.
    parser.process(app);
    // Text that is not a number gives seed 0.
    const quint64 seed = parser.value(QStringLiteral("seed")).toULongLong();
    const bool mirror = parser.isSet(QStringLiteral("mirror"));
    const bool backend = parser.isSet(QStringLiteral("backend"));
    // The two flags are equal when both modes or neither were asked for. Wrong usage exits with 2,
    // a failed run with 1.
    if (mirror == backend || (backend && !parser.isSet(QStringLiteral("account")))) {
        std::fprintf(stderr, "bench-data: give --mirror FILE, or --backend ENV --account FILE\n");
        return 2;
    }
    // Negative numbers and text that does not parse both become 0, which makes a library with
    // collections but no items.
    const int items = parser.isSet(QStringLiteral("items"))
                          ? std::max(0, parser.value(QStringLiteral("items")).toInt())
                          : (mirror ? 100000 : 10000);

    QElapsedTimer clock;
    clock.start();
    try {
        if (mirror)
            writeMirror(parser.value(QStringLiteral("mirror")), items, seed,
                        parser.isSet(QStringLiteral("copies")));
        else
            fillAccount(parser.value(QStringLiteral("backend")),
                        parser.value(QStringLiteral("account")), items, seed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-data: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "bench-data: %d items (seed %llu) in %.1f s\n", items,
                 static_cast<unsigned long long>(seed),
                 static_cast<double>(clock.elapsed()) / 1000);
    return 0;
}
