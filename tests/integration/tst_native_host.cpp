// The browser extension's host: messages cut out of the byte stream however
// the reads split them, and brinka-cli native-host against the local
// backend, where every bad message is answered with its reason and leaves
// nothing behind, and a good one is on the backend once.

#include "native_host.h"
#include "shell/mirror_schema.h"

#include "core/database/app_database.h"
#include "modules/items/data/items_table.h"
#include "support/backend_fixture.h"
#include "support/cli_run.h"
#include "support/waiting_changes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

// Built from the host's own id constant, so a changed extension id needs no change here. It is the
// default caller in runHost; anotherCallerIsRefused passes a different one.
const QString kOrigin =
    QStringLiteral("chrome-extension://%1/").arg(QLatin1String(native_host::kChromiumExtensionId));

// One message as it travels on the pipe: four bytes of length in the machine's own byte order,
// then the body. A body of 300 bytes gives 304, starting 2C 01 00 00 on a little-endian machine.
// The body is not checked, so that tests can frame broken JSON and oversized messages.
QByteArray framed(const QByteArray& body) {
    const quint32 length = quint32(body.size());
    return QByteArray(reinterpret_cast<const char*>(&length), 4) + body;
}

// The length is taken after the JSON became UTF-8, so it counts bytes and not characters.
QByteArray framed(const QJsonObject& message) {
    return framed(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The answers on a host's standard output.
QList<QJsonObject> answersIn(const QByteArray& output) {
    // The host's own reader parses its answers too, so both directions must use the same framing.
    native_host::FrameReader reader;
    reader.feed(output);
    QList<QJsonObject> answers;
    // An answer cut off at the end is left out and an unreadable one becomes an empty object, so
    // callers check both the number of answers and their fields.
    while (auto frame = reader.next())
        answers.append(QJsonDocument::fromJson(frame->payload).object());
    return answers;
}

// An empty `html` leaves the key out instead of sending an empty text. Tests insert further keys,
// such as "tags" or "selection", into the returned object.
QJsonObject save(const QString& url, const QString& title, const QString& html = {}) {
    QJsonObject message{{QStringLiteral("kind"), QStringLiteral("save")},
                        {QStringLiteral("url"), url},
                        {QStringLiteral("title"), title}};
    if (!html.isEmpty())
        message.insert(QStringLiteral("html"), html);
    return message;
}

// The defaults stand for a host that never started: the status stays -1, which matches neither of
// the exit codes the tests expect.
struct HostRun {
    int status = -1;
    QList<QJsonObject> answers;
    QString errors;
};

// brinka-cli native-host as a browser starts it, over the data folder `data`.
HostRun runHost(const QString& data, const QByteArray& input,
                const QStringList& caller = {kOrigin}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRINKA_DATA_DIR"), data);
    environment.insert(QStringLiteral("BRINKA_SESSION_STORE"), QStringLiteral("file"));
    environment.insert(QStringLiteral("BRINKA_ENV_FILE"),
                       qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV"));
    // Logging rules set in the developer's shell would change what Qt prints to standard error,
    // which the tests read as `errors`.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/brinka-cli"),
                  QStringList{QStringLiteral("native-host")} + caller);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    // Closes the pipe once everything written has gone out, so the host sees the end of its input.
    // The "cut off" row depends on that, and the wait below expects the host to exit by itself.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitCode(), answersIn(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Signs the command line of the device in `data` in as `email`; its status.
int signInCli(const QString& data, const QString& email) {
    // The password goes in as one line on standard input, so it does not appear among the
    // process's arguments.
    return runCli(data,
                  {QStringLiteral("login"), QStringLiteral("--email"), email,
                   QStringLiteral("--password-stdin")},
                  kPassword.toUtf8() + '\n')
        .status;
}

} // namespace

// The first test drives FrameReader alone; the others start the real brinka-cli as a child
// process. Each run gets its own temporary data folder, and the tests that save sign the command
// line in there first, because the host finds its session through that folder. Results are then
// checked from outside: the answers, the device's database and the backend's rows.
class TestNativeHost : public QObject {
    Q_OBJECT

    BackendEnv m_env;

private slots:
    void initTestCase() { m_env = backendEnv(); }

    void messagesAreCutOutOfTheStreamHoweverTheReadsSplitIt_data() {
        QTest::addColumn<int>("chunk");
        // The first framed message is 20 bytes long. Reads of 3 split its four length bytes after
        // the third; reads of 7 put bytes 14 to 20 together, which is the end of the first message
        // and the first length byte of the next.
        QTest::newRow("a byte at a time") << 1;
        QTest::newRow("inside the length") << 3;
        QTest::newRow("across two messages") << 7;
        QTest::newRow("all at once") << 100000;
    }

    void messagesAreCutOutOfTheStreamHoweverTheReadsSplitIt() {
        QFETCH(int, chunk);
        const QByteArray first = R"({"kind":"flush"})";
        const QByteArray second = QByteArray(300, 'x');
        // An oversized message in between is reported and skipped as its
        // bytes come; the message after it is read from its own start.
        native_host::FrameReader reader(1024);
        // 2000 bytes exceed the reader's limit of 1024, while the bodies around it, 16 and 300
        // bytes, stay below it.
        const QByteArray oversized = framed(QByteArray(2000, 'y'));
        const QByteArray stream = framed(first) + oversized + framed(second);
        QList<native_host::Frame> frames;
        // The stream is 20 + 2004 + 304 = 2328 bytes. The last read is cut to what is left, 4
        // bytes for reads of 7, since `sliced` must stay inside the data.
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.feed(
                QByteArrayView(stream).sliced(at, std::min<qsizetype>(chunk, stream.size() - at)));
            // One read can complete several messages: with everything at once, all three come out
            // after a single feed. So the reader is emptied each time.
            while (auto frame = reader.next())
                frames.append(*frame);
        }
        // The oversized message counts as a frame of its own, in its place, with an error set.
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames.at(0).payload, first);
        QVERIFY(frames.at(0).error.isEmpty());
        QVERIFY2(frames.at(1).error.startsWith(QLatin1String("The message is too large")),
                 qPrintable(frames.at(1).error));
        QCOMPARE(frames.at(2).payload, second);
        QVERIFY(!reader.midMessage());

        // Four length bytes and two of the 16 body bytes: no frame yet, but the reader knows that
        // it is inside one.
        reader.feed(framed(first).left(6));
        QVERIFY(!reader.next());
        QVERIFY(reader.midMessage());
    }

    // Each bad message gets its reason as the answer; the host goes on with
    // the next, and none of them leaves a link on the device or the backend.
    void badMessagesAreRefusedAndNothingIsSaved_data() {
        QTest::addColumn<QByteArray>("message");
        // Compared as the beginning of the answer's error, so a row can leave out details that
        // follow.
        QTest::addColumn<QString>("reason");
        QTest::newRow("invalid JSON") << framed(QByteArray(R"({"kind":"save","url":)"))
                                      << QString("The message is not valid JSON");
        QTest::newRow("not an object")
            << framed(QByteArray("[1,2]")) << QString("The message is not a JSON object.");
        // The address is a good one, so only the kind can be the cause. The rows below work the
        // same way and break one field each.
        QTest::newRow("unknown kind")
            << framed(QJsonObject{{"kind", "run"}, {"url", "https://example.com/"}})
            << QString("Unknown kind \"run\"");
        QTest::newRow("javascript: address")
            << framed(save(QStringLiteral("javascript:alert(1)"), QStringLiteral("x")))
            << QString("Not saved: only http and https addresses can be saved.");
        QTest::newRow("file: address")
            << framed(save(QStringLiteral("file:///etc/passwd"), QStringLiteral("x")))
            << QString("Not saved: only http and https addresses can be saved.");
        QTest::newRow("address without a host")
            << framed(save(QStringLiteral("https://"), QStringLiteral("x")))
            << QString("Not saved: \"url\" is not a valid web address.");
        QTest::newRow("title not a text")
            << framed(QJsonObject{{"kind", "save"}, {"url", "https://example.com/"}, {"title", 5}})
            << QString("Not saved: \"title\" must be a text.");
        QTest::newRow("collection not an id")
            << framed(QJsonObject{{"kind", "save"},
                                  {"url", "https://example.com/"},
                                  {"collection", "1; drop table items"}})
            << QString("Not saved: \"collection\" must be a collection's id.");
        // 5,242,881 characters of one byte each, one more than 5 MiB. The whole message must still
        // pass the frame limit to get this answer, unlike the 13 MiB in the next row.
        QTest::newRow("page over 5 MiB")
            << framed(save(QStringLiteral("https://example.com/big"), QStringLiteral("Big"),
                           QString(5 * 1024 * 1024 + 1, QLatin1Char('a'))))
            << QString("Not saved: the page is larger than 5.0 MiB.");
        QTest::newRow("oversized frame")
            << framed(QByteArray(13 * 1024 * 1024, ' ')) << QString("The message is too large");
        // The length still announces the full body, so the host waits for three bytes that never
        // come.
        QTest::newRow("cut off")
            << framed(save(QStringLiteral("https://example.com/"), {})).chopped(3)
            << QString("The input ended inside a message.");
    }

    void badMessagesAreRefusedAndNothingIsSaved() {
        QFETCH(QByteArray, message);
        QFETCH(QString, reason);
        // An account and a data folder for each row, so the zero counts at the end speak of this
        // one message.
        auto account = signedUpClient(m_env, QStringLiteral("Host"));
        const QString email = account.client->currentUser()->email.value_or(QString());
        QTemporaryDir data;
        QCOMPARE(signInCli(data.path(), email), 0);
        // A good message after the bad one still gets its answer.
        const QByteArray tail = QTest::currentDataTag() == QLatin1String("cut off")
                                    ? QByteArray()
                                    : framed(QJsonObject{{"kind", "flush"}});
        const HostRun run = runHost(data.path(), message + tail);
        // A refused message is no failure of the host, which still ends with 0.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.answers.size(), tail.isEmpty() ? 1 : 2);
        const QJsonObject refused = run.answers.first();
        QCOMPARE(refused.value("outcome").toString(), QStringLiteral("error"));
        QVERIFY2(refused.value("error").toString().startsWith(reason),
                 qPrintable(refused.value("error").toString()));
        if (!tail.isEmpty())
            QCOMPARE(run.answers.last().value("outcome").toString(), QStringLiteral("sent"));

        // Opened only after the host has exited. Both the links and the waiting changes are
        // counted, because a change still waiting would reach the backend later.
        AppDatabase mirror(data.filePath(QStringLiteral("brinka.sqlite")), mirrorSchema());
        QCOMPARE(settle(ItemsTable(mirror).getItems(std::nullopt)).size(), 0);
        QCOMPARE(waitingChanges(mirror), 0);
        const auto rows = settle(
            account.client->from(QStringLiteral("items")).select(QStringLiteral("id")).execute());
        QCOMPARE(rows.toArray().size(), 0);
    }

    // The page as drawn: its title and description come from what was sent,
    // the selection stands in for a missing description, and the same
    // address again is answered as already saved unless forced.
    void aPageIsSavedOnceWithWhatTheBrowserShowed() {
        auto account = signedUpClient(m_env, QStringLiteral("Host"));
        const QString email = account.client->currentUser()->email.value_or(QString());
        QTemporaryDir data;
        QCOMPARE(signInCli(data.path(), email), 0);
        // Not a reachable address: nothing is fetched, the page came along.
        const QString url = QStringLiteral("http://127.0.0.1:9/drawn");
        QJsonObject page = save(url, QStringLiteral("Drawn by a script"),
                                QStringLiteral("<html><head><meta name=\"description\" "
                                               "content=\"Written after load\"></head><body>"
                                               "</body></html>"));
        page.insert(QStringLiteral("id"), 7);
        page.insert(QStringLiteral("tags"), QJsonArray{QStringLiteral("later")});
        // This page has no description of its own, so the selection must be used, without its
        // outer spaces.
        QJsonObject selected =
            save(QStringLiteral("http://127.0.0.1:9/plain"), QStringLiteral("Plain"),
                 QStringLiteral("<html><body>x</body></html>"));
        selected.insert(QStringLiteral("selection"), QStringLiteral("  the chosen words "));
        // Same address as the first page, sent in the same run: the host must recognise a link it
        // saved only moments before.
        QJsonObject again = save(url, QStringLiteral("Again"), QStringLiteral("<p>"));
        const HostRun run = runHost(data.path(), framed(page) + framed(selected) + framed(again));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.answers.size(), 3);
        QCOMPARE(run.answers.at(0).value("outcome").toString(), QStringLiteral("saved"));
        // The message's own id comes back in the answer, so a caller can match the two.
        QCOMPARE(run.answers.at(0).value("id").toInt(), 7);
        QCOMPARE(run.answers.at(1).value("outcome").toString(), QStringLiteral("saved"));
        QCOMPARE(run.answers.at(2).value("outcome").toString(), QStringLiteral("duplicate"));
        // The duplicate's answer names the link that is already there.
        QCOMPARE(run.answers.at(2).value("item").toString(),
                 run.answers.at(0).value("item").toString());
        QVERIFY(!run.answers.at(2).value("savedOn").toString().isEmpty());

        // Sorted by title, so "Drawn by a script" comes before "Plain" and the rows can be checked
        // by position.
        const auto rows = settle(account.client->from(QStringLiteral("items"))
                                     .select(QStringLiteral("url,title,description,tags"))
                                     .order(QStringLiteral("title"), true)
                                     .execute())
                              .toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value("title").toString(),
                 QStringLiteral("Drawn by a script"));
        QCOMPARE(rows.at(0).toObject().value("description").toString(),
                 QStringLiteral("Written after load"));
        QCOMPARE(rows.at(0).toObject().value("tags").toArray(),
                 QJsonArray{QStringLiteral("later")});
        QCOMPARE(rows.at(1).toObject().value("description").toString(),
                 QStringLiteral("the chosen words"));
    }

    // A browser keeps the pipe open until the answer came: each message is
    // answered as it arrives, not when the input ends.
    void eachMessageIsAnsweredWhileTheInputStaysOpen() {
        QTemporaryDir data;
        // runHost closes the input at once and cannot show this, so the process is driven by hand.
        // Nobody signs in: the refusal is answer enough.
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRINKA_DATA_DIR"), data.path());
        environment.insert(QStringLiteral("BRINKA_ENV_FILE"),
                           qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV"));
        host.setProcessEnvironment(environment);
        host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/brinka-cli"),
                   {QStringLiteral("native-host"), kOrigin});
        QVERIFY(host.waitForStarted(30000));
        // The second round shows that the host keeps reading after it has answered.
        for (int round = 0; round < 2; ++round) {
            host.write(framed(QJsonObject{{"kind", "flush"}}));
            QByteArray answer;
            // The expression is evaluated again and again until it holds, so output is added to
            // what came before. More than four bytes means more than a length has arrived.
            QTRY_VERIFY_WITH_TIMEOUT((answer += host.readAllStandardOutput()).size() > 4, 30000);
            // `value(0)` gives an empty object when there is no answer, so the comparison fails
            // instead of the index.
            QCOMPARE(answersIn(answer).value(0).value("error").toString(),
                     QStringLiteral("Not signed in: sign in to Brinka first."));
        }
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitCode(), 0);
    }

    // Started by anything but our extension, the host answers nothing.
    void anotherCallerIsRefused() {
        QTemporaryDir data;
        // Well formed like a real extension's origin, 32 letters from a to p, so only the id
        // itself can be the reason for the refusal.
        const HostRun run =
            runHost(data.path(), framed(QJsonObject{{"kind", "flush"}}),
                    {QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop/")});
        QCOMPARE(run.status, 1);
        // The input held a good flush message, yet nothing may reach standard output; the reason
        // goes to standard error.
        QVERIFY(run.answers.isEmpty());
        QVERIFY2(run.errors.contains(QLatin1String("answers only the Brinka extension")),
                 qPrintable(run.errors));
    }
};

// No window is needed, but the application object is: applicationDirPath finds brinka-cli through
// it.
QTEST_GUILESS_MAIN(TestNativeHost)
#include "tst_native_host.moc"
