// Page parsing speed over the saved-page corpus, against a naive scan for the
// title element measured in the same run, so the ratio holds across machines.
//
//   extraction_bench [--rounds N] [--corpus DIR]

#include "modules/items/extraction/link_metadata_parser.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <functional>

using namespace brinka;

namespace {

struct Page {
    QString html;
    QString url;
};

QList<Page> loadCorpus(const QString& dir) {
    QList<Page> pages;
    QFile manifest(dir + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly))
        return pages;
    while (!manifest.atEnd()) {
        const QList<QByteArray> fields = manifest.readLine().trimmed().split('\t');
        if (fields.size() < 2)
            continue;
        QFile file(dir + "/pages/" + QString::fromUtf8(fields[0]));
        if (file.open(QIODevice::ReadOnly))
            pages.append({QString::fromUtf8(file.readAll()), QString::fromUtf8(fields[1])});
    }
    return pages;
}

// The least any extractor must do: find the title element once.
QString naiveTitle(const QString& html) {
    const qsizetype open = html.indexOf(QLatin1String("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return {};
    const qsizetype start = html.indexOf(u'>', open);
    const qsizetype end = html.indexOf(QLatin1String("</title>"), start, Qt::CaseInsensitive);
    if (start < 0 || end < 0)
        return {};
    return html.mid(start + 1, end - start - 1).trimmed();
}

// Pages per second over `rounds` passes; `sink` keeps the work from being optimised away.
double measure(const QList<Page>& pages, int rounds,
               const std::function<qsizetype(const Page&)>& work, qsizetype& sink) {
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        for (const Page& page : pages)
            sink += work(page);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return pages.size() * rounds / seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Measures link metadata parsing over the page corpus.");
    options.addHelpOption();
    const QCommandLineOption roundsOption("rounds", "Passes over the corpus (default 20).", "N",
                                          "20");
    const QCommandLineOption corpusOption("corpus", "Corpus folder.", "DIR", BRINKA_CORPUS_DIR);
    options.addOptions({roundsOption, corpusOption});
    options.process(app);

    QTextStream out(stdout);
    const int rounds = qMax(1, options.value(roundsOption).toInt());
    const QList<Page> pages = loadCorpus(options.value(corpusOption));
    if (pages.isEmpty()) {
        QTextStream(stderr) << "extraction_bench: no pages under " << options.value(corpusOption)
                            << '\n';
        return 2;
    }
    qint64 bytes = 0;
    for (const Page& page : pages)
        bytes += page.html.size() * qint64(sizeof(QChar));

    qsizetype sink = 0;
    // One untimed pass each: compiles the expressions and warms the caches.
    measure(
        pages, 1, [](const Page& p) { return link_metadata::parse(p.html, p.url).title.size(); },
        sink);
    measure(
        pages, 1, [](const Page& p) { return naiveTitle(p.html).size(); }, sink);

    const double baseline = measure(
        pages, rounds, [](const Page& p) { return naiveTitle(p.html).size(); }, sink);
    const double parser = measure(
        pages, rounds,
        [](const Page& p) {
            const ItemExtraction e = link_metadata::parse(p.html, p.url);
            return e.title.size() + e.description.size() + e.platform.size() + e.tags.size();
        },
        sink);

    out << "corpus: " << pages.size() << " pages, " << QString::number(bytes / 2.0 / 1e6, 'f', 1)
        << " M characters, " << rounds << " rounds\n";
    out << "baseline (indexOf <title>): " << QString::number(baseline, 'f', 0) << " pages/s\n";
    out << "link metadata parse:        " << QString::number(parser, 'f', 0) << " pages/s\n";
    out << "ratio parse/baseline:       " << QString::number(parser / baseline, 'f', 3)
        << " (the parse is " << QString::number(baseline / parser, 'f', 1)
        << "x the baseline's time)\n";
    out << "checksum: " << sink << '\n';
    return 0;
}
