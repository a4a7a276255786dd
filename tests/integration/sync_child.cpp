// A device that runs the full sync in a process of its own, so a test can
// kill it halfway: `sync_child DATA_DIR EMAIL PASSWORD` signs in, runs the
// full sync into DATA_DIR and prints "resumed" when it went on from an
// earlier run, "page" after each stored page and "done <rows>" at the end.

#include "core/database/app_database.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"
#include "support/items_flow.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace brinka;

namespace {

void say(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<int> run(QString dataDir, QString email, QString password) {
    try {
        QFile envFile(qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV"));
        if (!envFile.open(QIODevice::ReadOnly)) {
            say("no backend");
            co_return 2;
        }
        const auto env = parseEnv(QString::fromUtf8(envFile.readAll()));
        CacheHelper::initAt(QDir(dataDir).filePath(QStringLiteral("preferences.json")));
        auto client = std::make_shared<SupabaseClient>(
            env.value(QStringLiteral("SUPABASE_URL")),
            env.value(QStringLiteral("SUPABASE_ANON_KEY")),
            std::make_unique<FileSessionStore>(
                QDir(dataDir).filePath(QStringLiteral("session.json"))));
        co_await client->initialize();
        const auto signedIn = co_await client->signInWithPassword(email, password);
        UserModel profile;
        profile.id = signedIn.user->id;
        registerProfile(profile);

        auto database =
            std::make_shared<AppDatabase>(QDir(dataDir).filePath(QStringLiteral("brinka.sqlite")));
        co_await LocalMirrorGuard::openMirror(database);
        testing::ItemsFlow flow(std::make_shared<ItemRemoteDataSource>(client), database);
        if (flow.repository->fullSyncProgress())
            say("resumed");
        QObject::connect(flow.sync.get(), &ItemsSync::pageStored, [] { say("page"); });
        const bool complete = co_await flow.cubit->runInitialSync();
        const auto rows = co_await flow.local->getItems(std::nullopt);
        say("done " + QByteArray::number(rows.size()));
        co_return complete ? 0 : 1;
    } catch (const std::exception& error) {
        say(QByteArray("failed: ") + error.what());
    }
    co_return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: sync_child DATA_DIR EMAIL PASSWORD\n", stderr);
        return 2;
    }
    return QCoro::waitFor(run(arguments.at(1), arguments.at(2), arguments.at(3)));
}
