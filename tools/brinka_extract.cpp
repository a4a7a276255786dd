// brinka-extract: runs link extraction on pages and prints the result as JSON.
//
//   brinka-extract URL                          fetch the page the way the app does
//   brinka-extract --file page.html --url URL   parse a saved page instead
//   brinka-extract --manifest pages.tsv         parse many saved pages, one JSON line each
//
// A manifest has one page a line: its address, a tab, and the saved file's
// path (relative to the manifest's folder). Blank lines are skipped; a line
// that cannot be read is reported on stderr, the rest still run, and the exit
// status is then 1.

#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace brinka;

namespace {

QJsonObject toJson(const ItemExtraction& extraction) {
    return QJsonObject{
        {"title", extraction.title},
        {"description", extraction.description},
        {"contentType", extraction.contentType},
        {"tags", QJsonArray::fromStringList(extraction.tags)},
        {"platform", extraction.platform},
        {"relatedLinks", QJsonArray::fromStringList(extraction.relatedLinks)},
        {"thumbnailUrl", extraction.thumbnailUrl ? QJsonValue(*extraction.thumbnailUrl)
                                                 : QJsonValue(QJsonValue::Null)},
    };
}

int fail(const QString& message) {
    QTextStream(stderr) << "brinka-extract: " << message << '\n';
    return 2;
}

// A saved page read the way a fetched one is: at most the fetch's body limit,
// decoded by the charset it declares (a file has no header, so its <meta>).
std::optional<ItemExtraction> parseFile(const QString& path, const QString& url, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(LinkMetadataExtractionProvider::kMaxBodyBytes);
    // An empty file still names the platform from its address.
    return link_metadata::parsePage(bytes, {}, url).value_or(link_metadata::parse({}, url));
}

// Every page the manifest lists, in its order, one compact JSON object a line.
int runManifest(const QString& manifestPath) {
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return fail(QString("cannot read %1: %2").arg(manifest.fileName(), manifest.errorString()));
    const QDir folder = QFileInfo(manifestPath).absoluteDir();
    QTextStream out(stdout);
    QTextStream errors(stderr);
    bool allRead = true;
    int lineNumber = 0;
    while (!manifest.atEnd()) {
        ++lineNumber;
        const QByteArray line = manifest.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        QString error;
        std::optional<ItemExtraction> extraction;
        if (fields.size() != 2 || fields[0].trimmed().isEmpty() || fields[1].trimmed().isEmpty())
            error = "expected URL<TAB>PATH";
        else
            extraction = parseFile(folder.filePath(QString::fromUtf8(fields[1].trimmed())),
                                   QString::fromUtf8(fields[0].trimmed()), error);
        if (!extraction) {
            errors << "brinka-extract: " << manifestPath << ':' << lineNumber << ": " << error
                   << '\n';
            errors.flush();
            allRead = false;
            continue;
        }
        out << QJsonDocument(toJson(*extraction)).toJson(QJsonDocument::Compact) << '\n';
        out.flush();
    }
    return allRead ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("brinka-extract");

    QCommandLineParser options;
    options.setApplicationDescription(
        "Prints the title, description, thumbnail, content type, platform and tags that "
        "Brinka extracts from a page, as JSON.");
    options.addHelpOption();
    options.addPositionalArgument("url", "The page to fetch (http or https).", "[URL]");
    const QCommandLineOption fileOption("file", "Parse this saved page instead of fetching.",
                                        "page.html");
    const QCommandLineOption urlOption(
        "url", "With --file: the page's address (names the platform when the page has none).",
        "URL");
    const QCommandLineOption timeoutOption("timeout", "Fetch time limit in seconds (default 10).",
                                           "seconds");
    const QCommandLineOption manifestOption(
        "manifest",
        "Parse every saved page this file lists (URL<TAB>PATH a line, paths relative to it); "
        "prints one JSON object a line, in the same order.",
        "pages.tsv");
    const QCommandLineOption verboseOption("verbose", "Show the extraction's debug lines.");
    options.addOptions({fileOption, urlOption, manifestOption, timeoutOption, verboseOption});
    options.process(app);

    if (!options.isSet(verboseOption))
        QLoggingCategory::setFilterRules("*.debug=false");

    if (options.isSet(manifestOption)) {
        if (options.isSet(fileOption) || !options.positionalArguments().isEmpty())
            return fail("give --manifest alone, without a URL or --file");
        return runManifest(options.value(manifestOption));
    }

    ItemExtraction extraction;
    if (options.isSet(fileOption)) {
        if (!options.positionalArguments().isEmpty())
            return fail("give either a URL or --file, not both");
        QString error;
        const std::optional<ItemExtraction> parsed =
            parseFile(options.value(fileOption), options.value(urlOption), error);
        if (!parsed)
            return fail(error);
        extraction = *parsed;
    } else {
        if (options.positionalArguments().size() != 1)
            return fail("give one URL, or --file page.html --url URL (see --help)");
        LinkMetadataExtractionProvider provider;
        if (options.isSet(timeoutOption)) {
            bool ok = false;
            const double seconds = options.value(timeoutOption).toDouble(&ok);
            if (!ok || seconds <= 0)
                return fail("--timeout needs a positive number of seconds");
            provider.setTimeout(std::chrono::milliseconds(qRound64(seconds * 1000)));
        }
        extraction = QCoro::waitFor(provider.extract(options.positionalArguments().constFirst()));
    }

    QTextStream(stdout) << QJsonDocument(toJson(extraction)).toJson(QJsonDocument::Indented);
    return 0;
}
