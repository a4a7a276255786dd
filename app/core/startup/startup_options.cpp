/*
 * Reads the command line into StartupOptions, then uses those options to find the environment file
 * and load it alongside the preferences. Parsing ends the process itself for a bad argument, help
 * or version, so a caller that gets options back can go on. Loading instead hands its failure back
 * as text.
 */
#include "core/startup/startup_options.h"

#include "core/services/cache/cache_helper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QtConcurrent>
#include <cstdio>
#include <cstdlib>

namespace brinka {

// The first argument must be the program's name, because the parser skips it.
StartupOptions parseStartupArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brinka, a personal bookmark keeper"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("env"), QStringLiteral("Read the backend settings from FILE."),
                      QStringLiteral("FILE")});
    parser.addPositionalArgument(QStringLiteral("location"),
                                 QStringLiteral("A location to open, e.g. /collection_details/42"));
    // Unlike process(), parse() only reports: it neither prints nor exits. Errors, help and
    // version are therefore handled by hand below, and help wins when both it and version are
    // given.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "brinka: %s\n", qPrintable(parser.errorText()));
        std::exit(1);
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The arguments are read before the application object exists, when
        // the parser knows no program name to print.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
        std::fprintf(stdout, "%s", qPrintable(help));
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::fprintf(stdout, "brinka %s\n", BRINKA_APP_VERSION);
        std::exit(0);
    }
    StartupOptions options;
    // Empty when the option is absent. If it is repeated, the last value counts.
    options.envPath = parser.value(QStringLiteral("env"));
    if (!parser.positionalArguments().isEmpty())
        options.startLocation = parser.positionalArguments().constFirst();
    return options;
}

std::expected<EnvFile, QString> loadStartupResources(const StartupOptions& options,
                                                     const QString& executableDir) {
    EnvLookup lookup;
    lookup.argumentPath = options.envPath;
    lookup.variablePath = qEnvironmentVariable("BRINKA_ENV_FILE");
    lookup.workingDir = QDir::currentPath();
    lookup.executableDir = executableDir;

    // The three loads are independent; run them side by side and join.
    auto env = QtConcurrent::run([lookup] { return loadEnvFile(lookup); });
    auto prefs = QtConcurrent::run([] { CacheHelper::init(); });
    // Waiting here before looking at the environment means that the preferences task has ended on
    // the error returns too.
    prefs.waitForFinished();
    auto loaded = env.result();
    if (!loaded)
        return loaded;
    // The keys are checked one at a time, so with both absent the error is the one for
    // SUPABASE_URL.
    if (auto ok = requireKeys(*loaded, {QStringLiteral("SUPABASE_URL")}); !ok)
        return std::unexpected(ok.error());
    if (auto ok = requireKeys(*loaded, {QStringLiteral("SUPABASE_ANON_KEY")}); !ok)
        return std::unexpected(ok.error());
    return loaded;
}

} // namespace brinka
