// Start-up: reading ".env", where it is looked for, the two required keys,
// and the real binary refusing to start (or starting) accordingly.

#include "core/services/cache/cache_helper.h"
#include "core/startup/env_loader.h"
#include "shell/startup.h"
#include "support/app_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace brinka;

namespace {

// Holds both required keys with non-blank values, so a run that reads it can start. The key value
// "anon-key" is compared word for word in requiredKeys(); change both together.
const QString goodEnv = QStringLiteral("SUPABASE_URL=https://project.example\n"
                                       "SUPABASE_ANON_KEY=anon-key\n");

// Makes the parent folders first, so a caller can name a path such as "bundled/.env" before its
// folder exists; if that fails, the open fails and reports it. WriteOnly truncates, so old
// contents are replaced. Empty contents give an empty file and true, because 0 bytes written
// equals size 0.
bool writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(contents) == contents.size();
}

// QMap iterates in ascending key order, so the list is sorted by key whatever order the text had:
// "B=2\nA=1" gives "A=1", "B=2". The expected lists must be written in that order.
QStringList sortedPairs(const QMap<QString, QString>& map) {
    QStringList pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return pairs;
}

// Splitting "error\n" gives "error" and an empty last piece; dropping blank pieces makes the count
// 1, which binaryRefusesToStart() relies on. Lines that are kept are not trimmed, so spaces at
// their ends stay.
QStringList nonEmptyLines(const QByteArray& output) {
    QStringList lines;
    for (const auto& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The first three tests call the start-up code in this process; the others run the
// real program and are skipped when no binary is named.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void parseEnv_data();
    void parseEnv();
    void lookupOrder_data();
    void lookupOrder();
    void requiredKeys_data();
    void requiredKeys();

    void binaryRefusesToStart_data();
    void binaryRefusesToStart();
    void binaryStarts_data();
    void binaryStarts();
    void binaryHelpNamesTheProgram();
    void debugLinesOnlyWhenAskedFor_data();
    void debugLinesOnlyWhenAskedFor();
};

void TestStartup::parseEnv_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs"); // sorted by key

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("comments and blank lines only") << "# a comment\n\n   \n  # indented\n"
                                                   << QStringList{};
    // The last line has no newline after it and must still be read.
    QTest::newRow("plain") << "A=1\nB=two" << QStringList{"A=1", "B=two"};
    QTest::newRow("spaces around") << "  A = 1  \n" << QStringList{"A=1"};
    QTest::newRow("export prefix")
        << "export SUPABASE_URL=https://x.example" << QStringList{"SUPABASE_URL=https://x.example"};
    QTest::newRow("double quotes") << "A=\"quoted value\"" << QStringList{"A=quoted value"};
    QTest::newRow("single quotes") << "A='quoted'" << QStringList{"A=quoted"};
    // Quotes come off only as a matching pair. A lone one, or a double quote closed by a single
    // one as in the next row, stays in the value.
    QTest::newRow("unmatched quote kept") << "A=\"open" << QStringList{"A=\"open"};
    QTest::newRow("mixed quotes kept") << "A=\"x'" << QStringList{"A=\"x'"};
    // The line is split at its first equals sign only; splitting at each one would lose the "=="
    // at the end of the value.
    QTest::newRow("equals signs inside the value")
        << "SUPABASE_ANON_KEY=eyJhbGciOiJIUzI1NiJ9.e30.abc=="
        << QStringList{"SUPABASE_ANON_KEY=eyJhbGciOiJIUzI1NiJ9.e30.abc=="};
    // The key stays in the map with an empty value. Refusing such a value is left to the
    // required-key check, see the "empty anon key" row of requiredKeys_data().
    QTest::newRow("empty value") << "A=" << QStringList{"A="};
    // A carriage return left on the line would give "1\r" instead of "1".
    QTest::newRow("Windows line ends") << "A=1\r\nB=2\r\n" << QStringList{"A=1", "B=2"};
    QTest::newRow("line without equals ignored") << "garbage\nA=1" << QStringList{"A=1"};
    QTest::newRow("line without key ignored") << "=value\nA=1" << QStringList{"A=1"};
    // A hash starts a comment when whitespace stands before it, and that whitespace goes too. The
    // rows below fix the limits: a hash inside quotes, directly after text or directly after the
    // equals sign belongs to the value.
    QTest::newRow("comment after the value")
        << "SUPABASE_URL=http://127.0.0.1:54321   # local backend"
        << QStringList{"SUPABASE_URL=http://127.0.0.1:54321"};
    QTest::newRow("comment after a quoted value") << "A=\"x y\" # note" << QStringList{"A=x y"};
    QTest::newRow("hash inside quotes kept") << "A='a # b'" << QStringList{"A=a # b"};
    QTest::newRow("hash without space kept") << "A=abc#def" << QStringList{"A=abc#def"};
    QTest::newRow("value starting with hash kept") << "A=#abc" << QStringList{"A=#abc"};
    QTest::newRow("later line wins") << "A=1\nA=2" << QStringList{"A=2"};
}

void TestStartup::parseEnv() {
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    // The namespace is spelled out because the plain name would find this class's own parseEnv()
    // first.
    QCOMPARE(sortedPairs(brinka::parseEnv(text)), pairs);
}

// Each location holds a .env whose SUPABASE_URL names the location, is
// absent (null), or, for the two named paths, is named but missing ("!").
void TestStartup::lookupOrder_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("bundled");
    QTest::addColumn<QString>("found");    // which location was read
    QTest::addColumn<QString>("errorHas"); // or, when found is empty, a part of the error

    // The location's name is put in for %1, so the url read back tells which file was used.
    const QString url = QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=k\n");
    const QString arg = url.arg(QStringLiteral("argument"));
    const QString var = url.arg(QStringLiteral("variable"));
    const QString work = url.arg(QStringLiteral("working"));
    const QString exe = url.arg(QStringLiteral("beside"));
    const QString bundled = url.arg(QStringLiteral("bundled"));
    // Null, not merely empty: lookupOrder() tells "no file" from "an empty file" by isNull().
    const QString none;
    const QString missing = QStringLiteral("!");

    QTest::newRow("--env beats everything") << arg << var << work << exe << bundled << "argument"
                                            << "";
    QTest::newRow("variable beats the folders")
        << none << var << work << exe << bundled << "variable"
        << "";
    QTest::newRow("working folder beats the executable's")
        << none << none << work << exe << bundled << "working"
        << "";
    QTest::newRow("executable's folder beats the bundled file")
        << none << none << none << exe << bundled << "beside"
        << "";
    QTest::newRow("bundled file last") << none << none << none << none << bundled << "bundled"
                                       << "";
    QTest::newRow("nothing anywhere") << none << none << none << none << none << ""
                                      << ".env";
    // The working folder, the executable's folder and the bundled path all hold good files here,
    // so a lookup that fell back would succeed and fail this row. A path that was named is final.
    QTest::newRow("named --env file missing does not fall back")
        << missing << var << work << exe << bundled << ""
        << "argument.env";
    QTest::newRow("named variable file missing does not fall back")
        << none << missing << work << exe << bundled << ""
        << "variable.env";
    // An empty but non-null string, so a file of zero bytes is written. Plain QString() would mean
    // no file, and the lookup would go on to the executable's folder.
    QTest::newRow("empty file found first stops the lookup")
        << none << none << QString(QLatin1String("")) << exe << bundled << ""
        << "empty";
    // What counts is whether any pair was parsed, not the size of the file.
    QTest::newRow("comments-only file counts as empty")
        << none << none << QStringLiteral("# nothing here\n") << exe << bundled << ""
        << "empty";
}

// Lays out the row's files under a temporary folder, points the lookup at them and checks either
// which file was read or what the error says.
void TestStartup::lookupOrder() {
    QFETCH(QString, argument);
    QFETCH(QString, variable);
    QFETCH(QString, working);
    QFETCH(QString, beside);
    QFETCH(QString, bundled);
    QFETCH(QString, found);
    QFETCH(QString, errorHas);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EnvLookup lookup;
    lookup.workingDir = dir.filePath(QStringLiteral("work"));
    lookup.executableDir = dir.filePath(QStringLiteral("exe"));
    QVERIFY(QDir().mkpath(lookup.workingDir));
    QVERIFY(QDir().mkpath(lookup.executableDir));
    // Set in every row, even when no file is put there, so a bundled path without a file has to
    // count as absent. The "nothing anywhere" row depends on it.
    lookup.bundledPath = dir.filePath(QStringLiteral("bundled/.env"));

    // A failed QVERIFY in here leaves only the lambda: the test is marked as failed, but its
    // remaining lines still run.
    const auto place = [&](const QString& contents, const QString& path) {
        if (!contents.isNull() && contents != QLatin1String("!"))
            QVERIFY(writeFile(path, contents.toUtf8()));
    };
    // The path is set for "!" as well, while place() writes no file for it; that makes the "named
    // but missing" case. For null the path keeps its default, meaning that none was named.
    if (!argument.isNull())
        lookup.argumentPath = dir.filePath(QStringLiteral("argument.env"));
    if (!variable.isNull())
        lookup.variablePath = dir.filePath(QStringLiteral("variable.env"));
    place(argument, dir.filePath(QStringLiteral("argument.env")));
    place(variable, dir.filePath(QStringLiteral("variable.env")));
    place(working, QDir(lookup.workingDir).filePath(QStringLiteral(".env")));
    place(beside, QDir(lookup.executableDir).filePath(QStringLiteral(".env")));
    place(bundled, lookup.bundledPath);

    const auto env = loadEnvFile(lookup);
    if (found.isEmpty()) {
        QVERIFY(!env.has_value());
        QVERIFY2(env.error().contains(errorHas), qPrintable(env.error()));
        // The message has to fit on one line, as binaryRefusesToStart() expects exactly one line
        // on the error output.
        QVERIFY(!env.error().contains(QLatin1Char('\n')));
    } else {
        QVERIFY2(env.has_value(), qPrintable(env.error()));
        QCOMPARE(env->values.value(QStringLiteral("SUPABASE_URL")), found);
    }
}

void TestStartup::requiredKeys_data() {
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("missingKey"); // empty: start-up goes on

    QTest::newRow("both keys") << goodEnv << "";
    QTest::newRow("no anon key") << "SUPABASE_URL=https://p.example\n"
                                 << "SUPABASE_ANON_KEY";
    QTest::newRow("no url") << "SUPABASE_ANON_KEY=k\n"
                            << "SUPABASE_URL";
    // The url is checked first, and only the first missing key is reported.
    QTest::newRow("neither: the url is reported") << "OTHER=1\n"
                                                  << "SUPABASE_URL";
    QTest::newRow("empty anon key") << "SUPABASE_URL=https://p.example\nSUPABASE_ANON_KEY=\n"
                                    << "SUPABASE_ANON_KEY";
    // The quotes keep the two spaces through parsing, so the check itself has to treat a blank
    // value as missing.
    QTest::newRow("blank quoted url") << "SUPABASE_URL=\"  \"\nSUPABASE_ANON_KEY=k\n"
                                      << "SUPABASE_URL";
    // Key names are case-sensitive: "supabase_url" is just another key and does not stand in for
    // the required one.
    QTest::newRow("key name differs in case") << "supabase_url=https://p\nSUPABASE_ANON_KEY=k\n"
                                              << "SUPABASE_URL";
}

// Loads the start-up resources in this process with the data folder pointed at a temporary one, so
// the test does not touch the user's own data.
void TestStartup::requiredKeys() {
    QFETCH(QString, contents);
    QFETCH(QString, missingKey);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString envPath = dir.filePath(QStringLiteral("test.env"));
    QVERIFY(writeFile(envPath, contents.toUtf8()));

    // An unset variable reads as a null array, one set to nothing as an empty array. The
    // difference decides below whether it is removed again or put back.
    const QByteArray previous = qgetenv("BRINKA_DATA_DIR");
    qputenv("BRINKA_DATA_DIR", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    StartupOptions options;
    options.envPath = envPath;
    const auto loaded = loadStartupResources(options, dir.filePath(QStringLiteral("exe")));
    // Restored before the first check, because a failing QVERIFY returns from the function and
    // would leave the variable pointing at a deleted folder for the tests that follow.
    if (previous.isNull())
        qunsetenv("BRINKA_DATA_DIR");
    else
        qputenv("BRINKA_DATA_DIR", previous);

    // Checked ahead of the branch: the cache has to be ready even when a key is missing and
    // start-up is refused.
    QVERIFY(CacheHelper::isInitialized());
    if (missingKey.isEmpty()) {
        QVERIFY2(loaded.has_value(), qPrintable(loaded.error()));
        QCOMPARE(loaded->values.value(QStringLiteral("SUPABASE_ANON_KEY")),
                 QStringLiteral("anon-key"));
    } else {
        QVERIFY(!loaded.has_value());
        QVERIFY2(loaded.error().contains(missingKey), qPrintable(loaded.error()));
        // The error must name the missing key and not the other one. For "neither" this means that
        // the url alone is mentioned.
        const QString other = missingKey == QLatin1String("SUPABASE_URL")
                                  ? QStringLiteral("SUPABASE_ANON_KEY")
                                  : QStringLiteral("SUPABASE_URL");
        QVERIFY2(!loaded.error().contains(other), qPrintable(loaded.error()));
    }
}

namespace {

// The path of the built program, taken from the environment. Empty when it is not set, and the
// tests that need it then skip themselves before they create a run.
QString appBinary() {
    return qEnvironmentVariable("BRINKA_APP_BINARY");
}

} // namespace

void TestStartup::binaryRefusesToStart_data() {
    QTest::addColumn<QString>("workingEnv"); // the working folder's .env; null: none
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("envFileVariable"); // a file name in the run's folder
    QTest::addColumn<QString>("lineHas");

    QTest::newRow("no .env anywhere") << QString() << QStringList{} << ""
                                      << ".env";
    QTest::newRow(".env without the anon key") << "SUPABASE_URL=https://p.example\n"
                                               << QStringList{} << ""
                                               << "SUPABASE_ANON_KEY";
    QTest::newRow(".env without the url") << "SUPABASE_ANON_KEY=k\n"
                                          << QStringList{} << ""
                                          << "SUPABASE_URL";
    QTest::newRow("empty .env") << QString(QLatin1String("")) << QStringList{} << ""
                                << ".env";
    // The working folder holds a good file, so the program would start if it ignored the missing
    // one it was told to use.
    QTest::newRow("--env names a missing file")
        << goodEnv
        << QStringList{QStringLiteral("--env"), QStringLiteral("/nonexistent/brinka.env")} << ""
        << "/nonexistent/brinka.env";
    // The name becomes a path inside the run's folder, where no such file is created.
    QTest::newRow("BRINKA_ENV_FILE names a missing file")
        << goodEnv << QStringList{} << "absent.env"
        << "absent.env";
}

// Runs the program to its end and checks the whole refusal: a normal exit rather than a crash,
// exit code 1 and a single error line that names the cause.
void TestStartup::binaryRefusesToStart() {
    QFETCH(QString, workingEnv);
    QFETCH(QStringList, arguments);
    QFETCH(QString, envFileVariable);
    QFETCH(QString, lineHas);
    if (appBinary().isEmpty())
        QSKIP("BRINKA_APP_BINARY is not set");

    AppRun run(appBinary());
    QVERIFY(run.prepare());
    // An empty but non-null text still writes a file, which is how "empty .env" differs from "no
    // .env anywhere".
    if (!workingEnv.isNull())
        QVERIFY(
            writeFile(QDir(run.workDir()).filePath(QStringLiteral(".env")), workingEnv.toUtf8()));
    run.start(arguments, envFileVariable.isEmpty() ? QString() : run.path(envFileVariable));

    QVERIFY2(run.process.waitForFinished(60000), "the app did not stop");
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    const QStringList lines = nonEmptyLines(run.process.readAllStandardError());
    QCOMPARE(run.process.exitCode(), 1);
    // Has to come before first(): a mismatch returns here, so first() is not called on an empty
    // list.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(lineHas), qPrintable(lines.first()));
}

void TestStartup::binaryStarts_data() {
    QTest::addColumn<QString>("workingEnv");
    QTest::addColumn<QStringList>("arguments"); // "@good.env" is the run's good file
    QTest::addColumn<QString>("envFileVariable");
    QTest::addColumn<bool>("garbagePreferences");

    QTest::newRow("garbage preferences") << goodEnv << QStringList{} << "" << true;
    // An empty working file alone makes the program refuse, as binaryRefusesToStart() shows, so a
    // start proves that the named file was used.
    QTest::newRow("--env good file beats an empty working .env")
        << QString(QLatin1String(""))
        << QStringList{QStringLiteral("--env"), QStringLiteral("@good.env")} << "" << false;
    QTest::newRow("BRINKA_ENV_FILE beats a working .env without keys")
        << "OTHER=1\n"
        << QStringList{} << "good.env" << false;
}

// Start-up has no end to wait for, so success is judged by the program still running after a short
// wait.
void TestStartup::binaryStarts() {
    QFETCH(QString, workingEnv);
    QFETCH(QStringList, arguments);
    QFETCH(QString, envFileVariable);
    QFETCH(bool, garbagePreferences);
    if (appBinary().isEmpty())
        QSKIP("BRINKA_APP_BINARY is not set");

    AppRun run(appBinary());
    QVERIFY(run.prepare());
    QVERIFY(writeFile(QDir(run.workDir()).filePath(QStringLiteral(".env")), workingEnv.toUtf8()));
    // Written in every row, though only rows that name it make the program read it.
    QVERIFY(writeFile(run.path(QStringLiteral("good.env")), goodEnv.toUtf8()));
    const QString preferences = QDir(run.dataDir()).filePath(QStringLiteral("preferences.json"));
    if (garbagePreferences)
        QVERIFY(writeFile(preferences, QByteArrayLiteral("\x7f garbage {[")));
    // The run's folder is not known when the rows are built, so "@good.env" is turned into a full
    // path here. The loop takes references in order to change the list in place.
    for (auto& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = run.path(argument.mid(1));
    }
    run.start(arguments, envFileVariable.isEmpty() ? QString() : run.path(envFileVariable));
    QVERIFY(run.process.waitForStarted(30000));

    // Still running after two seconds: start-up went past the checks.
    if (run.process.waitForFinished(2000)) {
        QFAIL(qPrintable(QStringLiteral("the app stopped with %1: %2")
                             .arg(run.process.exitCode())
                             .arg(QString::fromUtf8(run.process.readAllStandardError()))));
    }
    // Unreadable preferences are set aside under a new name, not deleted, and exactly one such
    // copy may exist. The first check also needs the program not to have written a new preferences
    // file by now.
    if (garbagePreferences) {
        QVERIFY(!QFile::exists(preferences));
        QCOMPARE(QDir(run.dataDir())
                     .entryList({QStringLiteral("preferences.json.broken-*")}, QDir::Files)
                     .size(),
                 1);
    }
}

// The run has no .env, yet the exit code must be 0: asking for help does not need the two keys.
void TestStartup::binaryHelpNamesTheProgram() {
    if (appBinary().isEmpty())
        QSKIP("BRINKA_APP_BINARY is not set");
    AppRun run(appBinary());
    QVERIFY(run.prepare());
    run.start({QStringLiteral("--help")}, QString());
    QVERIFY2(run.process.waitForFinished(30000), "the app did not stop");
    QCOMPARE(run.process.exitCode(), 0);
    const QString help = QString::fromUtf8(run.process.readAllStandardOutput());
    QVERIFY2(help.startsWith(QStringLiteral("Usage: brinka [options] location")), qPrintable(help));
    QVERIFY2(!help.contains(QStringLiteral("executable")), qPrintable(help));
}

void TestStartup::debugLinesOnlyWhenAskedFor_data() {
    QTest::addColumn<QString>("logRules"); // empty: none set
    QTest::addColumn<bool>("cacheLines");

    // With no rules the expected result is silence, so this row waits out the full six seconds.
    QTest::newRow("no rules: quiet") << QString() << false;
    QTest::newRow("the preferences' lines asked for")
        << QStringLiteral("brinka.cache.debug=true") << true;
    QTest::newRow("every debug line asked for") << QStringLiteral("*.debug=true") << true;
}

// The app writes its debug lines only under a rule that turns them on; the
// preference reads of a start-up are then there, under their category.
void TestStartup::debugLinesOnlyWhenAskedFor() {
    QFETCH(QString, logRules);
    QFETCH(bool, cacheLines);
    if (appBinary().isEmpty())
        QSKIP("BRINKA_APP_BINARY is not set");

    AppRun run(appBinary());
    QVERIFY(run.prepare());
    QVERIFY(writeFile(run.path(QStringLiteral("good.env")), goodEnv.toUtf8()));
    run.start({QStringLiteral("--env"), run.path(QStringLiteral("good.env"))}, QString(), logRules);
    QVERIFY(run.process.waitForStarted(30000));
    // The start-up reads its preferences within seconds; a quiet run is
    // given as long before it is looked at.
    QString output;
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the text turns up. A row that expects it allows 30 seconds for a slow start;
    // a quiet row stops after 6.
    while (waited.elapsed() < (cacheLines ? 30000 : 6000) &&
           !output.contains(QStringLiteral("CacheHelper: getData key="))) {
        // Serves as the pause between two looks and as the check that the program is still alive;
        // while it waits, Qt also takes in the program's output.
        QVERIFY2(!run.process.waitForFinished(200), qPrintable(output));
        // Each read returns only what is new, so the pieces are collected and the search runs over
        // the whole text.
        output += QString::fromUtf8(run.process.readAllStandardOutput() +
                                    run.process.readAllStandardError());
    }
    QCOMPARE(output.contains(QStringLiteral("CacheHelper: getData key=")), cacheLines);
    if (!cacheLines) {
        // A quiet run must not show these other messages either, not just the cache lines.
        for (const char* chatter : {"INIT #### ITEMS", "IS ONBOARDING", "Auth state changed"})
            QVERIFY2(!output.contains(QLatin1String(chatter)), qPrintable(output));
    }
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
