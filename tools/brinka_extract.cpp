// brinka-extract: runs link extraction on pages and prints the result as JSON.
//
//   brinka-extract URL                          fetch the page the way the app does
//   brinka-extract --file page.html --url URL   parse a saved page instead
//   brinka-extract --manifest pages.tsv         parse many saved pages, one JSON line each
//   brinka-extract --article ...                 with the readable article too
//
// A manifest has one page a line: its address, a tab, and the saved file's
// path (relative to the manifest's folder; a file ending in .gz is read
// decompressed). Blank lines are skipped; a line that cannot be read is
// reported on stderr, the rest still run, and the exit status is then 1.
//
// With --article each object also has "articleText" (the plain text),
// "blocks" (as they are stored) and "article" (title, byline, published,
// leadImage, language, direction, wordCount, readingMinutes).

#include "modules/capture/article/article_extractor.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "saved_page.h"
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

// A saved page's bytes, at most the fetch's body limit.
std::optional<QByteArray> readPage(const QString& path, QString& error) {
    return readSavedPage(path, LinkMetadataExtractionProvider::kMaxBodyBytes, error);
}

// A saved page parsed the way a fetched one is, decoded by the charset it
// declares (a file has no header, so its <meta>).
ItemExtraction parseBytes(const QByteArray& bytes, const QString& url) {
    // An empty file still names the platform from its address.
    return link_metadata::parsePage(bytes, {}, url).value_or(link_metadata::parse({}, url));
}

QJsonObject articleJson(const Article& article) {
    return QJsonObject{
        {"title", article.title},
        {"byline", article.byline},
        {"published", article.published.isValid()
                          ? QJsonValue(article.published.toString(Qt::ISODate))
                          : QJsonValue(QJsonValue::Null)},
        {"leadImage", article.leadImage},
        {"language", article.language},
        {"direction", article.direction == Qt::RightToLeft ? "rtl" : "ltr"},
        {"wordCount", article.wordCount},
        {"readingMinutes", article.readingMinutes},
    };
}

// What is printed for one page: the link's details, and with `withArticle`
// its readable article.
QJsonObject pageJson(const QByteArray& bytes, const QString& url, bool withArticle) {
    QJsonObject object = toJson(parseBytes(bytes, url));
    if (withArticle) {
        const Article article = extractArticle(pageAsUtf8(bytes), QUrl(url));
        object.insert("articleText", article.text);
        object.insert("blocks", article_json::toJson(article.blocks));
        object.insert("article", articleJson(article));
    }
    return object;
}

// Every page the manifest lists, in its order, one compact JSON object a line.
int runManifest(const QString& manifestPath, bool withArticle) {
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
        std::optional<QByteArray> bytes;
        if (fields.size() != 2 || fields[0].trimmed().isEmpty() || fields[1].trimmed().isEmpty())
            error = "expected URL<TAB>PATH";
        else
            bytes = readPage(folder.filePath(QString::fromUtf8(fields[1].trimmed())), error);
        if (!bytes) {
            errors << "brinka-extract: " << manifestPath << ':' << lineNumber << ": " << error
                   << '\n';
            errors.flush();
            allRead = false;
            continue;
        }
        const QJsonObject object =
            pageJson(*bytes, QString::fromUtf8(fields[0].trimmed()), withArticle);
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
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
    const QCommandLineOption articleOption(
        "article",
        "Also print the page's readable article (\"articleText\", \"blocks\", \"article\").");
    const QCommandLineOption verboseOption("verbose", "Show the extraction's debug lines.");
    options.addOptions(
        {fileOption, urlOption, manifestOption, articleOption, timeoutOption, verboseOption});
    options.process(app);

    if (!options.isSet(verboseOption))
        QLoggingCategory::setFilterRules("*.debug=false");

    if (options.isSet(manifestOption)) {
        if (options.isSet(fileOption) || !options.positionalArguments().isEmpty())
            return fail("give --manifest alone, without a URL or --file");
        return runManifest(options.value(manifestOption), options.isSet(articleOption));
    }

    if (options.isSet(fileOption)) {
        if (!options.positionalArguments().isEmpty())
            return fail("give either a URL or --file, not both");
        QString error;
        const std::optional<QByteArray> bytes = readPage(options.value(fileOption), error);
        if (!bytes)
            return fail(error);
        QTextStream(stdout) << QJsonDocument(pageJson(*bytes, options.value(urlOption),
                                                      options.isSet(articleOption)))
                                   .toJson(QJsonDocument::Indented);
        return 0;
    }
    if (options.positionalArguments().size() != 1)
        return fail("give one URL, or --file page.html --url URL (see --help)");
    if (options.isSet(articleOption))
        return fail("--article reads saved pages: give --file or --manifest");
    LinkMetadataExtractionProvider provider;
    if (options.isSet(timeoutOption)) {
        bool ok = false;
        const double seconds = options.value(timeoutOption).toDouble(&ok);
        if (!ok || seconds <= 0)
            return fail("--timeout needs a positive number of seconds");
        provider.setTimeout(std::chrono::milliseconds(qRound64(seconds * 1000)));
    }
    const ItemExtraction extraction =
        QCoro::waitFor(provider.extract(options.positionalArguments().constFirst()));
    QTextStream(stdout) << QJsonDocument(toJson(extraction)).toJson(QJsonDocument::Indented);
    return 0;
}
