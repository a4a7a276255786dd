// brinka-cli sync against the local backend when it cannot bring the device
// and the backend together: the session ended, or a change stays refused.
// It fails, says why, and the device keeps what it had.

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/outbox_store.h"
#include "modules/collections/data/collections_table.h"
#include "modules/items/data/items_table.h"
#include "shell/mirror_schema.h"
#include "support/backend_fixture.h"
#include "support/cli_run.h"
#include "support/waiting_changes.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace brinka;
using namespace brinka::testing;

namespace {

// brinka-cli over a data folder of its own, as a user runs it.
struct CliDevice {
    QTemporaryDir data;

    CliRun run(const QStringList& arguments, const QByteArray& input = {}) {
        return runCli(data.path(), arguments, input);
    }

    CliRun login(const QString& email) {
        return run({QStringLiteral("login"), QStringLiteral("--email"), email,
                    QStringLiteral("--password-stdin")},
                   kPassword.toUtf8() + '\n');
    }

    QString path(const QString& name) const { return data.filePath(name); }

    // A preference as the CLI left it on disk.
    QString preference(const QString& key) const {
        QFile file(path(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("values"))
            .toObject()
            .value(key)
            .toObject()
            .value(QStringLiteral("value"))
            .toVariant()
            .toString();
    }

    // The stored session made unusable as the backend sees one it ended:
    // the access token has run out and the refresh token is refused.
    bool endSessionOnTheBackend() const {
        const auto sessions = QDir(data.path()).entryList({QStringLiteral("session-*.json")});
        if (sessions.size() != 1)
            return false;
        QFile file(path(sessions.first()));
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QJsonObject session = QJsonDocument::fromJson(file.readAll()).object();
        session.insert(QStringLiteral("refresh_token"), QStringLiteral("no-such-token"));
        session.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 60);
        file.resize(0);
        file.write(QJsonDocument(session).toJson(QJsonDocument::Compact));
        return true;
    }
};

} // namespace

class TestCliSync : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;

private slots:
    void initTestCase() { m_env = backendEnv(); }

    // brinka-cli read ID: the copy's text after a sync brought it, the
    // note of a page without an article, or that no copy is made yet.
    void readPrintsTheCopyTheSyncBrought() {
        const QString email = uniqueEmail(QStringLiteral("cli"));
        auto account = signedUpClient(m_env, QStringLiteral("Cli"), email);
        QJsonArray rows;
        for (const char* path : {"article", "video", "fresh"})
            rows.append(QJsonObject{
                {QStringLiteral("title"), QString::fromLatin1(path)},
                {QStringLiteral("url"), QStringLiteral("https://example.com/") + path}});
        const QJsonArray items = settle(account.client->from(QStringLiteral("items"))
                                            .insert(rows)
                                            .select(QStringLiteral("id,title"))
                                            .execute())
                                     .toArray();
        QHash<QString, QString> ids;
        for (const auto& item : items)
            ids.insert(item[QStringLiteral("title")].toString(),
                       item[QStringLiteral("id")].toVariant().toString());
        const QString extracted = QStringLiteral("2026-01-02T03:04:05Z");
        settle(account.client->from(QStringLiteral("item_contents"))
                   .insert(QJsonArray{
                       QJsonObject{
                           {QStringLiteral("item_id"), ids.value("article").toLongLong()},
                           {QStringLiteral("title"), QStringLiteral("The article")},
                           {QStringLiteral("text"),
                            QStringLiteral("First paragraph.\n\nSecond paragraph.")},
                           {QStringLiteral("blocks"),
                            QJsonDocument::fromJson(
                                R"([{"type":"paragraph","content":[{"text":"First paragraph."}]},)"
                                R"({"type":"paragraph","content":[{"text":"Second paragraph."}]}])")
                                .array()},
                           {QStringLiteral("extracted_at"), extracted}},
                       QJsonObject{{QStringLiteral("item_id"), ids.value("video").toLongLong()},
                                   {QStringLiteral("blocks"), QJsonArray{}},
                                   {QStringLiteral("extracted_at"), extracted}}})
                   .execute());

        CliDevice device;
        QCOMPARE(device.login(email).status, 0);
        QCOMPARE(device.run({QStringLiteral("sync")}).status, 0);
        struct Case {
            QString id;
            int status;
            QString out;   // exact, trimmed
            QString error; // the start of the one line
        };
        const QList<Case> cases{
            {ids.value("article"),
             0,
             QStringLiteral("The article\n\nFirst paragraph.\n\nSecond paragraph."),
             {}},
            {ids.value("video"), 0, QStringLiteral("No readable text on this page"), {}},
            {ids.value("fresh"),
             1,
             {},
             QStringLiteral("brinka-cli: No readable copy of %1 is made yet.")
                 .arg(ids.value("fresh"))},
            {QStringLiteral("999999999"),
             1,
             {},
             QStringLiteral("brinka-cli: No link 999999999 on this device.")},
        };
        for (const auto& c : cases) {
            const auto read = device.run({QStringLiteral("read"), c.id});
            QCOMPARE(read.status, c.status);
            QCOMPARE(read.out.trimmed(), c.out);
            if (!c.error.isEmpty())
                QVERIFY2(read.errorLines.value(0).startsWith(c.error),
                         qPrintable(read.errorLines.join('\n')));
        }
        // The words of a copy find its link, and only it.
        const auto found = device.run({QStringLiteral("list"), QStringLiteral("--search"),
                                       QStringLiteral("paragraph"), QStringLiteral("--json")});
        QCOMPARE(found.status, 0);
        const QJsonArray listed = QJsonDocument::fromJson(found.out.toUtf8()).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first()[QStringLiteral("id")].toVariant().toString(), ids.value("article"));
    }

    // The session the sync was made under is gone: the sync fails as signed
    // out in one line, and the mirror, its collections and the sync time
    // stay as they were (read anonymously, the backend would have answered
    // "nothing" and the device would have taken that as the truth).
    void aSyncAfterTheBackendEndedTheSessionTouchesNothing() {
        const QString email = uniqueEmail(QStringLiteral("cli"));
        auto account = signedUpClient(m_env, QStringLiteral("Cli"), email);
        const auto collection =
            settle(account.client->from(QStringLiteral("collections"))
                       .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("Reading")}})
                       .select(QStringLiteral("*"))
                       .single()
                       .execute())
                .toObject();
        const QString userId = account.client->currentUser()->id;
        settle(
            account.client->from(QStringLiteral("items"))
                .insert(QJsonArray{
                    QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("title"), QStringLiteral("Kept")},
                                {QStringLiteral("url"), QStringLiteral("https://example.com/a")},
                                {QStringLiteral("parent_id"), collection.value("id")}},
                    QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("title"), QStringLiteral("Also kept")},
                                {QStringLiteral("url"), QStringLiteral("https://example.com/b")}}})
                .execute());

        CliDevice device;
        QCOMPARE(device.login(email).status, 0);
        const auto synced = device.run({QStringLiteral("sync")});
        QCOMPARE(synced.status, 0);
        QCOMPARE(synced.out.trimmed(), QStringLiteral("2 links on this device"));
        const QString syncedAt = device.preference(prefs::itemsLastSyncedAt);
        QVERIFY(!syncedAt.isEmpty());

        AppDatabase mirror(device.path(QStringLiteral("brinka.sqlite")), mirrorSchema());
        // A change waits: a sign-out by the backend keeps the mirror for it.
        leaveWaitingChange(mirror);
        QVERIFY(device.endSessionOnTheBackend());

        const auto signedOut = device.run({QStringLiteral("sync")});
        QCOMPARE(signedOut.status, 1);
        QVERIFY2(signedOut.out.isEmpty(), qPrintable(signedOut.out));
        QVERIFY2(signedOut.errorLines.size() == 1, qPrintable(signedOut.errorLines.join('\n')));
        QVERIFY2(signedOut.errorLines.first().startsWith(
                     QLatin1String("brinka-cli: Signed out: the backend ended the session.")),
                 qPrintable(signedOut.errorLines.first()));
        QCOMPARE(device.preference(prefs::itemsLastSyncedAt), syncedAt);
        QCOMPARE(settle(ItemsTable(mirror).getItems(std::nullopt)).size(), 2);
        QCOMPARE(settle(CollectionsTable(mirror).getCollections(std::nullopt)).size(), 1);
        QCOMPARE(waitingChanges(mirror), 1);
        // Like the app: the session is gone for the next command too.
        QCOMPARE(device.run({QStringLiteral("list")}).status, 1);
    }

    // A change the backend refused stays on the device: the sync names it
    // and fails, so a script does not take the device as up to date.
    void aSyncWithARefusedChangeFailsAndNamesIt() {
        const QString email = uniqueEmail(QStringLiteral("cli"));
        signedUpClient(m_env, QStringLiteral("Cli"), email);
        CliDevice device;
        QCOMPARE(device.login(email).status, 0);
        QCOMPARE(device.run({QStringLiteral("sync")}).status, 0);

        AppDatabase mirror(device.path(QStringLiteral("brinka.sqlite")), mirrorSchema());
        const std::function<void(SqliteConnection&)> refuse = [](SqliteConnection& c) {
            OutboxEntry entry;
            entry.kind = QStringLiteral("items.edit");
            entry.target = QStringLiteral("1");
            entry.label = QStringLiteral("Never sent");
            entry.createdAt = QDateTime::currentDateTimeUtc();
            const qint64 seq = outbox_store::append(c, entry);
            outbox_store::recordAttempt(c, seq, QStringLiteral("permission denied"), true);
        };
        settle(mirror.run<void>(refuse));

        const auto refused = device.run({QStringLiteral("sync")});
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.errorLines,
                 (QStringList{QStringLiteral("brinka-cli: not sent: Never sent: permission denied"),
                              QStringLiteral("brinka-cli: Not in sync: the backend refused 1 "
                                             "change (listed above); it stays on this device "
                                             "until it is discarded in Brinka.")}));
        QCOMPARE(waitingChanges(mirror), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliSync)
#include "tst_cli_sync.moc"
