// brinka-cli: the library from the command line, over the app's own
// settings, session and mirror.
//
//   brinka-cli login --email E [--password-stdin] [--discard-unsent]
//   brinka-cli logout
//   brinka-cli add URL [--collection ID]
//   brinka-cli import FILE [--fetch-details]
//   brinka-cli export FILE [--collection ID] [--format html|json]
//   brinka-cli list [--search Q] [--collection ID] [--json]
//   brinka-cli read ID
//   brinka-cli sync
//   brinka-cli native-host ORIGIN…   (started by a browser for the extension)
//
// Exit status: 0 done, 1 failed (one line on stderr says why), 2 wrong usage.
// A sync that leaves changes refused by the backend on the device fails too,
// after a line for each of them.

#include "native_host.h"

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/networking/resolve_async.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/services/sync/outbox.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/data/mirrored_item_content_repository.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"
#include "modules/transfer/data/bookmark_file.h"
#include "modules/transfer/logic/bookmark_transfer.h"
#include "modules/transfer/logic/link_enrichment.h"
#include "shell/setup_di.h"
#include "shell/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

using namespace brinka;

namespace {

// A command that returns kFailed has already printed its reason through fail(). One that returns
// kUsage has printed nothing: main then shows the help text.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Returns the status as well as printing, so that a command can end with a single co_return
// fail(...).
int fail(const QString& message) {
    std::fprintf(stderr, "brinka-cli: %s\n", qPrintable(message));
    return kFailed;
}

// Results go to standard output as UTF-8 whatever the locale, apart from the errors, prompts and
// progress on stderr, so the output can be piped.
void out(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

// Decides whether progress is shown. Those lines rewrite themselves with \r, which would only
// clutter a log file. Outside Unix the answer is no, so no progress appears there.
bool stderrIsTerminal() {
#ifdef Q_OS_UNIX
    return isatty(fileno(stderr));
#else
    return false;
#endif
}

// One line of standard input; typed without echo when it is a terminal.
QString readSecretLine(bool prompt) {
#ifdef Q_OS_UNIX
    // With a pipe or a file as input there is neither a prompt nor any change of terminal
    // settings; the line is simply read.
    const bool terminal = isatty(fileno(stdin));
    termios saved{};
    if (terminal) {
        if (prompt)
            std::fputs("Password: ", stderr);
        // The settings are kept as they were found, because they belong to the terminal and would
        // outlast this process.
        tcgetattr(fileno(stdin), &saved);
        termios quiet = saved;
        // Only the echo is turned off. Line editing stays, so backspace still works while typing.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fileno(stdin), TCSANOW, &quiet);
    }
#else
    Q_UNUSED(prompt);
#endif
    QTextStream input(stdin);
    // The line comes without its newline, and is a null string when the input has already ended.
    const QString line = input.readLine();
#ifdef Q_OS_UNIX
    if (terminal) {
        tcsetattr(fileno(stdin), TCSANOW, &saved);
        // The Enter key was not echoed either, so the cursor is moved to a new line here.
        std::fputs("\n", stderr);
    }
#endif
    return line;
}

// Gives nothing when the option is absent, and then leaves bad untouched, so the caller must start
// it at false. "12" gives 12; "abc" and "0" both set bad. The caller has to look at bad before
// using the id, since a refused value is returned too.
std::optional<qint64> collectionOption(const QCommandLineParser& parser, bool& bad) {
    if (!parser.isSet(QStringLiteral("collection")))
        return std::nullopt;
    bool ok = false;
    const qint64 id = parser.value(QStringLiteral("collection")).toLongLong(&ok);
    bad = !ok || id <= 0;
    return id;
}

struct Cli {
    QCommandLineParser& parser;
    QStringList positional;
    std::shared_ptr<SupabaseClient> client;
    // Unsent changes a sign-out by the backend kept on the device.
    int changesKept = 0;

    [[nodiscard]] bool signedIn() const { return client->currentUser().has_value(); }

    QCoro::Task<int> login() {
        const QString email = parser.value(QStringLiteral("email")).trimmed();
        if (email.isEmpty())
            co_return kUsage;
        // Changes another account left unsent on this device would go with
        // the change of account: only when asked to.
        auto& outbox = sl().get<Outbox>();
        co_await outbox.reload();
        const QString keptFor =
            LocalMirrorGuard::ownerWhoseChangesWouldGo(outbox.waiting(), email, false);
        if (!keptFor.isEmpty() && !parser.isSet(QStringLiteral("discard-unsent"))) {
            const int waiting = outbox.waiting();
            const QString what =
                waiting == 1 ? QStringLiteral("1 change made on this device for %1 has not been "
                                              "sent: sign in as %1 to send it")
                                   .arg(keptFor)
                             : QStringLiteral("%1 changes made on this device for %2 have not "
                                              "been sent: sign in as %2 to send them")
                                   .arg(QString::number(waiting), keptFor);
            co_return fail(
                what + QStringLiteral(", or add --discard-unsent to discard them and sign in."));
        }
        const QString password = readSecretLine(!parser.isSet(QStringLiteral("password-stdin")));
        auto client = this->client;
        const auto result = co_await resolveSupabaseAsync([&]() -> QCoro::Task<AuthResponse> {
            co_return co_await client->signInWithPassword(email, password);
        });
        if (!result)
            co_return fail(result.error().message);
        // The mirror belongs to one account: a change of account empties it,
        // and that finishes before this process ends.
        (void)co_await sl().get<ItemRepository>().items(std::nullopt);
        co_await client->sessionPersisted();
        out(QStringLiteral("Signed in as %1").arg(email));
        co_return kDone;
    }

    // Without a question to ask, changes not sent yet stay on the device for
    // the same account's next sign-in; else the mirror goes with the session.
    QCoro::Task<int> logout() {
        auto client = this->client;
        auto& outbox = sl().get<Outbox>();
        // The number read after this decides the whole course of the sign-out: with 0 the mirror
        // is emptied, with more it is kept.
        co_await outbox.reload();
        const int waiting = outbox.waiting();
        auto& guard = sl().get<LocalMirrorGuard>();
        bool cleared = false;
        // Connected before the sign-out starts, so a signal sent while it is still running is
        // noted in cleared. Without that, the wait further down would be for a signal that had
        // already passed.
        const auto watch = QObject::connect(&guard, &LocalMirrorGuard::mirrorCleared,
                                            [&cleared] { cleared = true; });
        // Marks the sign-out as the user's choice only when nothing would be lost. With changes
        // waiting the mark stays off.
        if (waiting == 0)
            guard.setSignOutChosen(true);
        const auto result = co_await resolveSupabaseAsync(
            [&]() -> QCoro::Task<void> { co_await client->signOut(); });
        // The session was not ended, so the mark is taken back; left on, it would apply to some
        // later sign-out that nobody chose. The watch goes too, since it writes to a local
        // variable of this coroutine.
        if (!result) {
            QObject::disconnect(watch);
            guard.setSignOutChosen(false);
            co_return fail(result.error().message);
        }
        // Awaited for the same reason as in login: the process must not end before the stored
        // session has caught up.
        co_await client->sessionPersisted();
        // The mirror is emptied on the database's thread: this process
        // stays until that is done.
        if (waiting == 0 && !cleared)
            co_await qCoro(&guard, &LocalMirrorGuard::mirrorCleared, std::chrono::seconds(10));
        // Reached as well when the ten seconds run out, as the result of the wait is not looked
        // at. The guard outlives this coroutine, so the connection must go before cleared does.
        QObject::disconnect(watch);
        if (waiting > 0)
            out(QStringLiteral("%1 not sent yet stay on this device; signing in to the same "
                               "account sends them.")
                    .arg(waiting == 1 ? QStringLiteral("1 change")
                                      : QStringLiteral("%1 changes").arg(waiting)));
        co_return kDone;
    }

    // Sends the changes this device holds; returns how many still wait (the
    // backend could not be reached, or refused some).
    QCoro::Task<int> sendWaiting() {
        // Refused changes are reported one by one on stderr but do not fail the command. The
        // caller gets the count and decides what it means: add words its message by it, syncMirror
        // ignores it.
        auto& outbox = sl().get<Outbox>();
        co_await outbox.flush();
        for (const auto& refused : outbox.refused()) {
            const QVariantMap entry = refused.toMap();
            std::fprintf(stderr, "brinka-cli: not sent: %s: %s\n",
                         qPrintable(entry.value(QStringLiteral("label")).toString()),
                         qPrintable(entry.value(QStringLiteral("error")).toString()));
        }
        co_return outbox.waiting();
    }

    // The mirror brought up to date: this device's changes first, then the
    // full sync the first time, else a delta.
    QCoro::Task<bool> syncMirror() {
        auto& items = sl().get<ItemsCubit>();
        // Sent before anything is fetched, so that what comes back already includes these changes.
        // Those that could not be sent do not make the sync fail.
        co_await sendWaiting();
        bool ok = true;
        // No time of a last sync means that this device has never completed one, so there is
        // nothing for a delta to start from.
        if (!sl().get<ItemsSync>().lastSyncedAt())
            ok = co_await items.runInitialSync();
        else
            ok = bool(co_await sl().get<ItemsSync>().delta());
        // Fetched even when the items failed, and without a say in the result: ok speaks for the
        // items alone.
        co_await sl().get<CollectionCubit>().getCollectionsTask();
        co_return ok;
    }

    // The session ended under this command (the backend refused it): what
    // the user does next, in one line.
    int signedOutFailure() {
        const QString kept =
            changesKept == 1  ? QStringLiteral("; the change not sent yet waits on this device")
            : changesKept > 1 ? QStringLiteral("; the %1 changes not sent yet wait on this device")
                                    .arg(changesKept)
                              : QString();
        return fail(QStringLiteral("Signed out: the backend ended the session. Sign in again "
                                   "with brinka-cli login --email E%1.")
                        .arg(kept));
    }

    QCoro::Task<int> sync() {
        const bool synced = co_await syncMirror();
        if (!signedIn())
            co_return signedOutFailure();
        if (!synced)
            co_return fail(QStringLiteral("The sync failed; the device keeps what it had."));
        // A refused change stays on the device until it is discarded in the
        // app: the sync did not bring the backend and the device together.
        const int refused = int(sl().get<Outbox>().refused().size());
        if (refused > 0)
            co_return fail(
                refused == 1
                    ? QStringLiteral("Not in sync: the backend refused 1 change (listed above); it "
                                     "stays on this device until it is discarded in Brinka.")
                    : QStringLiteral("Not in sync: the backend refused %1 changes (listed above); "
                                     "they stay on this device until they are discarded in Brinka.")
                          .arg(refused));
        // The readable copies come after the items, in pages of their own.
        auto& contents = sl().get<MirroredItemContentRepository>();
        const auto copies = co_await contents.sync();
        if (!copies)
            co_return fail(QStringLiteral("The readable copies could not be synced: ") +
                           copies.error().message);
        const auto rows = co_await sl().get<ItemRepository>().items(std::nullopt);
        out(QStringLiteral("%1 links on this device").arg(rows.size()));
        co_return kDone;
    }

    // The item's readable copy as plain text, from the mirror.
    QCoro::Task<int> read() {
        if (positional.size() != 2)
            co_return kUsage;
        const QString id = positional.at(1);
        const auto item = co_await sl().get<ItemRepository>().item(id);
        if (!item)
            co_return fail(QStringLiteral("No link %1 on this device.").arg(id));
        auto& contents = sl().get<ItemContentRepository>();
        const auto copy = co_await contents.content(item->id.value_or(id));
        if (!copy || copy->state() == ItemContent::State::Missing) {
            if (copy && copy->attempts > 0)
                co_return fail(QStringLiteral("No readable copy of %1 yet: its page could not "
                                              "be fetched (%2).")
                                   .arg(id, copy->failure));
            co_return fail(QStringLiteral("No readable copy of %1 is made yet.").arg(id));
        }
        if (copy->state() == ItemContent::State::NoArticle) {
            out(QStringLiteral("No readable text on this page"));
            co_return kDone;
        }
        if (!copy->article.title.isEmpty())
            out(copy->article.title + QStringLiteral("\n"));
        out(copy->article.text);
        co_return kDone;
    }

    QCoro::Task<int> add(std::optional<qint64> collectionId) {
        // The command word is itself the first positional argument, so one URL makes two. A
        // missing URL and an extra word both count as wrong usage.
        if (positional.size() != 2)
            co_return kUsage;
        std::optional<CollectionModel> collection;
        if (collectionId) {
            // Only the id is filled in; the other fields keep their defaults.
            collection = CollectionModel{};
            collection->id = collectionId;
        }
        auto& items = sl().get<ItemsCubit>();
        co_await items.addItemFromUrlTask(collection, positional.at(1));
        // The task hands back no result here. Whether the link was saved is read from the cubit's
        // status afterwards.
        if (items.postItemStatus() != UiStatus::success)
            co_return fail(QStringLiteral("The link was not saved."));
        // Once saved on the device the link counts as done, even if it could not be sent, so the
        // status is 0 either way. The count covers all waiting changes and may include older ones.
        const int waiting = co_await sendWaiting();
        // The address and the count go into one call to arg(). With chained calls, an address
        // containing %20 or the like could be taken for a place marker.
        if (waiting > 0)
            out(QStringLiteral("Saved %1 on this device; it goes to the backend with the next "
                               "command that reaches it (%2 waiting).")
                    .arg(positional.at(1), waiting == 1
                                               ? QStringLiteral("1 change")
                                               : QStringLiteral("%1 changes").arg(waiting)));
        else
            out(QStringLiteral("Saved %1").arg(positional.at(1)));
        co_return kDone;
    }

    QCoro::Task<int> importFile() {
        if (positional.size() != 2)
            co_return kUsage;
        QFile file(positional.at(1));
        if (!file.open(QIODevice::ReadOnly))
            co_return fail(
                QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        BookmarkFile bookmarks;
        try {
            bookmarks = bookmark_file::parse(file.readAll());
        } catch (const std::exception& error) {
            co_return fail(QStringLiteral("%1 is not a bookmark file: %2")
                               .arg(file.fileName(), QString::fromUtf8(error.what())));
        }
        BookmarkTransfer& transfer = sl().get<BookmarkTransfer>();
        const bool showProgress = stderrIsTerminal();
        // A named action: g++ 12 destroys the captures of a lambda handed to
        // a coroutine as a temporary twice.
        const BookmarkTransfer::Progress onProgress = [showProgress](qsizetype done,
                                                                     qsizetype total) {
            if (showProgress)
                std::fprintf(stderr, "\rImporting %lld of %lld", qlonglong(done), qlonglong(total));
        };
        const auto summary = co_await transfer.importFile(std::move(bookmarks), onProgress);
        if (showProgress)
            std::fputs("\n", stderr);
        if (!summary)
            co_return fail(summary.error().message);
        const QLocale locale;
        out(QStringLiteral("Imported %1 links (%2 already there, %3 skipped, %4 folders made)")
                .arg(locale.toString(summary->added), locale.toString(summary->alreadyThere),
                     locale.toString(summary->skipped), locale.toString(summary->foldersMade)));
        // What the file held that could not be kept as it was, and why.
        const ImportAdjustments& adjusted = summary->adjusted;
        const std::pair<qsizetype, const char*> notes[] = {
            {adjusted.skipped, "skipped: not web links (only http and https addresses are kept)"},
            {adjusted.tooLarge, "skipped: too large to store"},
            {adjusted.shortened, "titles, descriptions or folder names shortened at a word to fit"},
            {adjusted.cleaned, "links or folders cleaned of control characters"},
            {adjusted.flattened, "folders nested more than 64 deep: their links are in the 64th"},
        };
        for (const auto& [count, note] : notes) {
            if (count > 0)
                out(QStringLiteral("  %1 %2").arg(locale.toString(count), QLatin1String(note)));
        }
        // Without the option the app fetches them at its next start.
        if (parser.isSet(QStringLiteral("fetch-details")))
            co_await fetchDetails();
        co_return kDone;
    }

    // The pages of the links without details: their descriptions, pictures
    // and health, as the app's background work fetches them.
    QCoro::Task<void> fetchDetails() {
        auto& checks = sl().get<LinkEnrichment>();
        const bool showProgress = stderrIsTerminal();
        // Owns the connection below. It is destroyed when this coroutine ends and takes the
        // connection with it, so the handler cannot run once the coroutine is gone.
        QObject context;
        QObject::connect(&checks, &LinkEnrichment::progressChanged, &context,
                         [&checks, showProgress] {
                             // Nothing is printed while the total is 0, so there is no "0 of 0".
                             if (showProgress && checks.total() > 0)
                                 std::fprintf(stderr, "\rFetching details: %d of %d", checks.done(),
                                              checks.total());
                         });
        co_await checks.startTask();
        // Waits only while work is still going on. This wait has no time limit, so waiting for a
        // signal that had already been sent would hang the command.
        if (checks.active())
            co_await qCoro(&checks, &LinkEnrichment::settled);
        if (showProgress)
            std::fputs("\n", stderr);
    }

    QCoro::Task<int> exportFile(std::optional<qint64> collectionId) {
        if (positional.size() != 2)
            co_return kUsage;
        const QString path = positional.at(1);
        QString format = parser.value(QStringLiteral("format"));
        if (format.isEmpty())
            format = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
                         ? QStringLiteral("json")
                         : QStringLiteral("html");
        if (format != QLatin1String("json") && format != QLatin1String("html"))
            co_return kUsage;
        const bool synced = co_await syncMirror();
        if (!signedIn())
            co_return signedOutFailure();
        if (!synced)
            co_return fail(QStringLiteral("The sync failed: the export would miss changes."));
        BookmarkTransfer& transfer = sl().get<BookmarkTransfer>();
        const BookmarkFolder tree = co_await transfer.exportTree(collectionId);
        if (collectionId && tree.folders.isEmpty())
            co_return fail(QStringLiteral("No collection %1 on this device.").arg(*collectionId));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            co_return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        file.write(format == QLatin1String("json") ? bookmark_file::writeJson(tree)
                                                   : bookmark_file::writeHtml(tree));
        if (!file.commit())
            co_return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        out(QStringLiteral("Exported %1 links to %2").arg(tree.linkCount()).arg(path));
        co_return kDone;
    }

    QCoro::Task<int> list(std::optional<qint64> collectionId) {
        ItemsFilterModel filter;
        filter.itemCategory = collectionId ? ItemCategory::None : ItemCategory::All;
        filter.parentId = collectionId;
        if (parser.isSet(QStringLiteral("search")))
            filter.searchQ = parser.value(QStringLiteral("search"));
        const auto rows = co_await sl().get<ItemRepository>().items(filter);
        if (parser.isSet(QStringLiteral("json"))) {
            QJsonArray array;
            for (const auto& row : rows)
                array.append(QJsonObject{{QStringLiteral("id"), row.id.value_or(QString())},
                                         {QStringLiteral("url"), row.url.value_or(QString())},
                                         {QStringLiteral("title"), row.title.value_or(QString())}});
            out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        } else {
            for (const auto& row : rows)
                out(row.title.value_or(QString()) + QLatin1Char('\t') +
                    row.url.value_or(QString()));
        }
        co_return kDone;
    }

    // Answers the extension until the browser closes the pipe; each
    // message's outcome, failures too, is its answer.
    QCoro::Task<int> nativeHost() {
        if (!native_host::calledByOurExtension(positional.mid(1)))
            co_return fail(QStringLiteral("native-host answers only the Brinka extension."));
        if (signedIn())
            startAccount();
        const bool ready = signedIn();
        native_host::Host host([ready](native_host::Request request) {
            return native_host::answerFromLibrary(std::move(request), ready);
        });
        host.start();
        co_await qCoro(&host, &native_host::Host::finished);
        co_return kDone;
    }

    void startAccount() {
        UserModel profile;
        profile.id = client->currentUser()->id;
        profile.email = client->currentUser()->email;
        registerProfile(profile);
        // As in the app: a session the backend ends takes the profile with
        // it, so no work of the account goes on without one.
        QObject::connect(client.get(), &SupabaseClient::authStateChanged, client.get(),
                         [](AuthChangeEvent event) {
                             if (event == AuthChangeEvent::signedOut)
                                 clearProfile();
                         });
        QObject::connect(&sl().get<LocalMirrorGuard>(), &LocalMirrorGuard::changesKept,
                         client.get(), [this](int waiting) { changesKept = waiting; });
    }

    QCoro::Task<int> run() {
        const QString command = positional.value(0);
        if (command == QLatin1String("login"))
            co_return co_await login();
        if (command == QLatin1String("native-host"))
            co_return co_await nativeHost();
        if (!signedIn())
            co_return fail(QStringLiteral("Not signed in: run brinka-cli login --email E"));
        startAccount();
        bool badCollection = false;
        const auto collectionId = collectionOption(parser, badCollection);
        if (badCollection)
            co_return kUsage;
        if (command == QLatin1String("logout"))
            co_return co_await logout();
        if (command == QLatin1String("sync"))
            co_return co_await sync();
        if (command == QLatin1String("add"))
            co_return co_await add(collectionId);
        if (command == QLatin1String("import"))
            co_return co_await importFile();
        if (command == QLatin1String("export"))
            co_return co_await exportFile(collectionId);
        if (command == QLatin1String("list"))
            co_return co_await list(collectionId);
        if (command == QLatin1String("read"))
            co_return co_await read();
        co_return kUsage;
    }
};

// Never throws: an escaped error is a failure line, not a crash.
QCoro::Task<int> runGuarded(Cli& cli) {
    // An exception thrown inside a command is kept in its task and thrown again at the co_await,
    // which is why the await has to be inside the try block.
    try {
        co_return co_await cli.run();
    } catch (const std::exception& error) {
        co_return fail(QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The app's own names: the same preferences, session and mirror.
    QCoreApplication::setApplicationName(QStringLiteral("brinka"));
    QCoreApplication::setOrganizationName(QStringLiteral("brinka"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINKA_APP_VERSION));
    // The app's diagnostic lines, its categories' warnings too, stay quiet
    // here unless asked for: what went wrong is the command's own line.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=false\ndefault.warning=false\nbrinka.*.warning=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brinka from the command line.\n\nCommands: login, logout, add URL, import FILE, "
        "export FILE, list, read ID, sync"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("env"), QStringLiteral("Read the backend settings from FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("email"), QStringLiteral("login: the account's e-mail."),
         QStringLiteral("E")},
        {QStringLiteral("password-stdin"), QStringLiteral("login: read the password from stdin.")},
        {QStringLiteral("discard-unsent"),
         QStringLiteral("login: discard changes another account left unsent on this device.")},
        {QStringLiteral("collection"), QStringLiteral("add, export, list: a collection id."),
         QStringLiteral("ID")},
        {QStringLiteral("format"), QStringLiteral("export: html or json."), QStringLiteral("F")},
        {QStringLiteral("search"), QStringLiteral("list: only links matching Q."),
         QStringLiteral("Q")},
        {QStringLiteral("json"), QStringLiteral("list: print JSON.")},
        // Chrome on Windows names the window that started the host.
        {QStringLiteral("parent-window"), QStringLiteral("native-host: ignored."),
         QStringLiteral("N")},
        {QStringLiteral("fetch-details"),
         QStringLiteral("import: then fetch the pages of links without details.")},
    });
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    const QStringList commands{"login", "logout", "add",  "import",     "export",
                               "list",  "read",   "sync", "native-host"};
    if (positional.isEmpty() || !commands.contains(positional.first())) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return kUsage;
    }

    StartupOptions options;
    options.envPath = parser.value(QStringLiteral("env"));
    auto env = loadStartupResources(options, QCoreApplication::applicationDirPath());
    if (!env)
        return fail(env.error());
    AppEnv::set(*env);
    auto client = startServices();

    Cli cli{parser, positional, client};
    const int status = QCoro::waitFor(runGuarded(cli));
    if (status == kUsage)
        std::fputs(qPrintable(parser.helpText()), stderr);
    return status;
}
