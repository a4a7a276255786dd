// A device that runs the full sync in a process of its own, so a test can
// kill it halfway: `sync_child DATA_DIR EMAIL PASSWORD` signs in, runs the
// full sync into DATA_DIR and prints "resumed" when it went on from an
// earlier run, "page" after each stored page and "done <rows>" at the end.

#include "integration/child_device.h"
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
        const auto device = co_await testing::startChildDevice(dataDir, email, password);
        const auto& client = device.client;
        const auto& database = device.database;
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
