// brinka-extract: runs link extraction on one page and prints the result as JSON.
//
//   brinka-extract URL                      fetch the page the way the app does
//   brinka-extract --file page.html --url URL   parse a saved page instead

#include "modules/items/extraction/link_metadata_parser.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>

#include <chrono>
#include <cstdio>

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
    const QCommandLineOption verboseOption("verbose", "Show the extraction's debug lines.");
    options.addOptions({fileOption, urlOption, timeoutOption, verboseOption});
    options.process(app);

    if (!options.isSet(verboseOption))
        QLoggingCategory::setFilterRules("*.debug=false");

    ItemExtraction extraction;
    if (options.isSet(fileOption)) {
        if (!options.positionalArguments().isEmpty())
            return fail("give either a URL or --file, not both");
        QFile file(options.value(fileOption));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QString("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        // Same decoding as a fetched page: UTF-8 with replacement, whatever the page declares.
        const QByteArray bytes = file.read(LinkMetadataExtractionProvider::kMaxBodyBytes);
        extraction = link_metadata::parse(QString::fromUtf8(bytes), options.value(urlOption));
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
