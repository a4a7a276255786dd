// A device in a process of its own, so a test can kill it right after it
// stored changes and before it sent them: `outbox_child DATA_DIR EMAIL
// PASSWORD write` signs in, makes changes with the backend out of reach,
// prints "stored" and waits to be killed; `... send` sends what waits and
// prints "waiting <n>" before and "left <n>" after.

#include "integration/child_device.h"
#include "support/items_flow.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace brinka;

namespace {

void say(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<int> run(QString dataDir, QString email, QString password, QString mode) {
    try {
        const auto device = co_await testing::startChildDevice(dataDir, email, password);
        const auto& client = device.client;
        const auto& database = device.database;
        testing::ItemsFlow flow(std::make_shared<ItemRemoteDataSource>(client), database);
        Outbox& outbox = flow.repository->outbox();
        if (mode == QLatin1String("write")) {
            outbox.setOnline(false);
            ItemModel first;
            first.url = QStringLiteral("https://example.com/kept-1");
            first.title = QStringLiteral("Kept 1");
            ItemModel second;
            second.url = QStringLiteral("https://example.com/kept-2");
            second.title = QStringLiteral("Kept 2");
            const auto added = co_await flow.cubit->addItemTask(first);
            co_await flow.cubit->addItemTask(second);
            const auto rows = co_await flow.local->getItems(std::nullopt);
            for (const auto& row : rows) {
                if (row.title == QStringLiteral("Kept 1"))
                    co_await flow.cubit->togglePinItemTask(row);
            }
            if (added != ItemsCubit::ChangeOutcome::Saved) {
                say("failed to store");
                co_return 1;
            }
            say("stored");
            for (;;)
                co_await QCoro::sleepFor(std::chrono::seconds(1));
        }
        co_await outbox.reload();
        say("waiting " + QByteArray::number(outbox.waiting()));
        co_await outbox.flush();
        say("left " + QByteArray::number(outbox.waiting()));
        flow.finish();
        co_return 0;
    } catch (const std::exception& error) {
        say(QByteArray("failed: ") + error.what());
    }
    co_return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: outbox_child DATA_DIR EMAIL PASSWORD write|send\n", stderr);
        return 2;
    }
    return QCoro::waitFor(run(arguments.at(1), arguments.at(2), arguments.at(3), arguments.at(4)));
}
