// A bookmark file of 10,000 links in 200 folders imported by the command
// line into an empty account on a backend, against the first full sync of
// the same 10,000 rows into a new mirror by the same command line:
//
//   bench import_10k: brinka-cli import FILE vs brinka-cli sync = ratio
//
//   import_bench --backend ENV --cli PATH [--items N] [--seed N] [--quick]
//
// Both sides are whole processes (start, sign-in from the saved session, the
// work, exit). --quick imports 2,000 links.

#include "bench/bench_line.h"
#include "bench/library_data.h"

#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/transfer/data/bookmark_file.h"
#include "support/settle_task.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

using namespace brinka;
using namespace brinka::bench;

namespace {

// The generated library as a browser would export it: the collections as
// folders, each link in its folder (or at the top when it has none).
BookmarkFolder bookmarkTree(quint64 seed, int itemCount) {
    // One generator serves both steps, and its random state runs on from the collections into the
    // links. Drawing a link before collections() would give another library for the same seed.
    LibraryGenerator generator(seed);
    const QList<CollectionPlan> plans = generator.collections();
    // Ids count from 1 in the order of the plans, so an id minus one is an index into `folders`: a
    // link whose collection has id 5 goes to folders[4].
    QList<qint64> ids;
    for (qsizetype i = 0; i < plans.size(); ++i)
        ids.append(i + 1);
    const QList<CollectionModel> collections = collectionModels(plans, ids);

    QList<BookmarkFolder> folders(plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i)
        folders[i].name = plans[i].name;
    BookmarkFolder root;
    for (int i = 0; i < itemCount; ++i) {
        const ItemModel item = generator.nextItem(collections);
        BookmarkLink link;
        link.url = item.url.value_or(QString());
        link.title = item.title.value_or(QString());
        link.description = item.description;
        link.tags = item.tags.value_or(QStringList());
        link.addedAt = item.createdAt;
        if (item.collection && item.collection->id)
            folders[*item.collection->id - 1].links.append(link);
        else
            root.links.append(link);
    }
    // Children before their parents, so each is complete when it moves in.
    for (qsizetype i = plans.size() - 1; i >= 0; --i) {
        if (plans[i].parent >= 0)
            folders[plans[i].parent].folders.prepend(folders[i]);
    }
    // The roots go in last, when their subtrees are complete, and forwards, so appending keeps
    // their order.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        if (plans[i].parent < 0)
            root.folders.append(folders[i]);
    }
    return root;
}

// A new account on the backend; its e-mail and password.
std::pair<QString, QString> signUp(const QString& envPath) {
    QFile envFile(envPath);
    if (!envFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + envPath.toStdString());
    const auto env = parseEnv(QString::fromUtf8(envFile.readAll()));
    // The session of the sign-up lives in a directory that is deleted on return. The command line
    // signs in for itself with the returned e-mail and password.
    const QTemporaryDir folder;
    const auto client = std::make_shared<SupabaseClient>(
        env.value(QStringLiteral("SUPABASE_URL")), env.value(QStringLiteral("SUPABASE_ANON_KEY")),
        std::make_unique<FileSessionStore>(folder.filePath(QStringLiteral("session.json"))));
    settle(client->initialize());
    // The time in milliseconds and a random number keep the address new, so that repeated runs on
    // one backend each start with an empty account.
    const QString email = QStringLiteral("bench-import-%1-%2@example.com")
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(QRandomGenerator::global()->generate());
    const QString password = QStringLiteral("bench-import-password");
    const QJsonObject data{{QStringLiteral("full_name"), QStringLiteral("Bench")}};
    settle(client->signUp(email, password, data));
    return {email, password};
}

// Runs the command line with its data in `dataDir`; the seconds it took.
double runCli(const QString& cli, const QString& envPath, const QString& dataDir,
              const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    // setProcessEnvironment replaces the whole environment, so it starts from this process's own
    // and only the data directory is changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRINKA_DATA_DIR"), dataDir);
    process.setProcessEnvironment(environment);
    // The child's errors go straight to this process's stderr, where they explain a failed run.
    // Its standard output is collected and dropped.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    // The clock starts before the process does, so the start of the program counts as part of the
    // work.
    timer.start();
    process.start(cli, QStringList{QStringLiteral("--env"), envPath} + arguments);
    // Only the start has a limit, 30 seconds. The run itself may take as long as it needs.
    if (!process.waitForStarted(30000))
        throw std::runtime_error("brinka-cli did not start");
    process.write(input);
    // Closing the channel sends the written input and then an end of file, so a command that reads
    // its standard input to the end does not wait for more.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    (void)process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is checked first. A
    // failed run throws and its time is never reported.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("brinka-cli " + arguments.join(u' ').toStdString() + " failed");
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("backend"), QStringLiteral("The backend's .env."), QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("cli"), QStringLiteral("The brinka-cli to run."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("items"), QStringLiteral("Links in the file."),
                      QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("The library's seed."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("quick"), QStringLiteral("2,000 links: a few seconds.")});
    parser.process(app);
    const QString envPath = parser.value(QStringLiteral("backend"));
    const QString cli = parser.value(QStringLiteral("cli"));
    if (envPath.isEmpty() || cli.isEmpty()) {
        std::fprintf(stderr, "import_bench: --backend ENV and --cli PATH are needed\n");
        return 2;
    }
    // --quick wins over --items when both are given.
    const int items = parser.isSet(QStringLiteral("quick"))
                          ? 2000
                          : parser.value(QStringLiteral("items")).toInt();
    const quint64 seed = parser.value(QStringLiteral("seed")).toULongLong();
    try {
        // Holds the bookmark file and both data directories. It is deleted when the block is left,
        // also by an exception.
        const QTemporaryDir work;
        const QString file = work.filePath(QStringLiteral("bookmarks.html"));
        const BookmarkFolder root = bookmarkTree(seed, items);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bookmark_file::writeHtml(root)) < 0)
            throw std::runtime_error("cannot write the bookmark file");
        // QFile buffers what is written, and `out` lives on to the end of the block. Without the
        // close here the command line could read a file that is cut short.
        out.close();

        const auto [email, password] = signUp(envPath);
        const QByteArray secret = password.toUtf8() + '\n';
        const QStringList login{QStringLiteral("login"), QStringLiteral("--email"), email,
                                QStringLiteral("--password-stdin")};
        // Each side has its own data directory. In the directory of the import, the sync would not
        // start from a new mirror.
        const QString importing = work.filePath(QStringLiteral("importing"));
        const QString syncing = work.filePath(QStringLiteral("syncing"));
        // The sign-ins run outside the measured times, their results being ignored. The import
        // must finish before the sync starts, because the rows it puts into the account are the
        // ones the sync fetches.
        runCli(cli, envPath, importing, login, secret);
        const double imported = runCli(cli, envPath, importing, {QStringLiteral("import"), file});
        runCli(cli, envPath, syncing, login, secret);
        const double synced = runCli(cli, envPath, syncing, {QStringLiteral("sync")});

        // Whole thousands only: 10000 links give import_10k, --quick gives import_2k, and 2500
        // would give import_2k too.
        const QByteArray name = QStringLiteral("import_%1k").arg(items / 1000).toUtf8();
        printBenchLine(name.constData(), {imported, "s", 2}, {synced, "s", 2},
                       "≤ 1.5× the first sync of the same rows");
        std::printf("  %d links in %lld folders into an empty account; the sync: a new mirror of "
                    "the same account\n",
                    items, static_cast<long long>(root.folderCount()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "import_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
