// Readable-article extraction over real article pages, against one plain
// parse of the same bytes by the same HTML5 parser, in one thread. The first
// lines are the summary:
//
//   bench reader_extract: <ours> vs <plain parse> = <ratio> (goal ≤ 2×)
//   bench reader_extract_pages: <pages/s> vs 400 pages/s = <ratio> (goal ≥ 400 pages/s)
//
// Then the hostile pages (deep nesting, a flood of attributes, 5 MiB of
// markup), each extracted once and timed.
//
//   reader_extract_bench [--quick] [--rounds N] [--pages DIR] [--corpus DIR]

#include "bench_line.h"
#include "modules/capture/article/article_extractor.h"
#include "saved_page.h"

#include <gumbo.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

using namespace brinka;
using namespace brinka::bench;

namespace {

// The baseline of the second summary line, so the ratio printed there is measured speed over this
// goal. The goal text given to printBenchLine in main repeats 400 by hand, so the two have to
// change together.
constexpr double kPagesPerSecondGoal = 400;
// Serves twice: as the size limit handed to readSavedPage for each saved page, and as the size of
// the 5 MiB hostile pages. Changing it changes both, while the labels of those pages stay fixed
// text.
constexpr qsizetype kMaxBytes = 5 * 1024 * 1024;

// One page held in memory. The bytes are already converted to UTF-8 when it is stored, so reading,
// unpacking and conversion stay outside both timings.
struct Page {
    QByteArray utf8;
    QUrl url;
};

// The article pages people marked (their ground truth names each page's address).
void loadMarkedPages(const QString& dir, QList<Page>& pages) {
    // A missing truth file adds no pages and prints nothing. main stops only if both loaders leave
    // the list empty, so either set is enough for a run.
    QFile truthFile(dir + "/ground-truth.json");
    if (!truthFile.open(QIODevice::ReadOnly))
        return;
    // Text that is not valid JSON gives an empty object here, and the loop then adds nothing.
    const QJsonObject truth = QJsonDocument::fromJson(truthFile.readAll()).object();
    for (auto it = truth.begin(); it != truth.end(); ++it) {
        // Filled by readSavedPage but not shown: a page that cannot be read is left out of the
        // run. The printed page counts tell how many were really loaded.
        QString error;
        const std::optional<QByteArray> bytes =
            readSavedPage(dir + "/html/" + it.key() + ".html.gz", kMaxBytes, error);
        if (bytes)
            pages.append({pageAsUtf8(*bytes), QUrl(it.value().toObject().value("url").toString())});
    }
}

// The saved-page corpus (manifest.tsv: file, address).
void loadCorpus(const QString& dir, QList<Page>& pages) {
    QFile manifest(dir + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly))
        return;
    while (!manifest.atEnd()) {
        // Trimming takes off the line end and also outer tabs, so a line "name" followed by a tab
        // and no address leaves one field and is skipped, as is a blank line.
        const QList<QByteArray> fields = manifest.readLine().trimmed().split('\t');
        if (fields.size() < 2)
            continue;
        QString error;
        const std::optional<QByteArray> bytes =
            readSavedPage(dir + "/pages/" + QString::fromUtf8(fields[0]), kMaxBytes, error);
        if (bytes)
            pages.append({pageAsUtf8(*bytes), QUrl(QString::fromUtf8(fields[1]))});
    }
}

// Nanoseconds for one pass of full extraction. Each Article is destroyed inside the loop, so
// freeing it is part of the time. Adding to `sink` uses every result, which keeps the compiler
// from dropping the work.
qint64 extractAll(const QList<Page>& pages, qsizetype& sink) {
    QElapsedTimer timer;
    timer.start();
    for (const Page& page : pages) {
        const Article article = extractArticle(page.utf8, page.url);
        sink += article.wordCount + article.blocks.size();
    }
    return timer.nsecsElapsed();
}

qint64 parseAll(const QList<Page>& pages, qsizetype& sink) {
    QElapsedTimer timer;
    timer.start();
    for (const Page& page : pages) {
        // Gumbo keeps pointers into the text it was given, so the page's bytes must outlive the
        // output. They do: the output is destroyed before the next page.
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.utf8.constData(),
                                                       size_t(page.utf8.size()));
        sink += qsizetype(output->root->v.element.children.length);
        // Freed with the options it was parsed with, since these carry the deallocator. The free
        // is timed, as it is for the articles in extractAll.
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    return timer.nsecsElapsed();
}

// Builds head, then whole copies of the pattern while they fit in `size`, then the tail on top.
// With head "<body>" (6 bytes), "<div>" and 500,000 this gives 99,998 copies: 6 + 5 × 99,998 =
// 499,996. The pattern must not be empty, or the loop would not end.
QByteArray repeated(QByteArrayView pattern, qsizetype size, QByteArrayView head = {},
                    QByteArrayView tail = {}) {
    QByteArray page(head.data(), head.size());
    page.reserve(size + tail.size());
    while (page.size() + pattern.size() <= size)
        page.append(pattern);
    page.append(tail);
    return page;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        "Measures readable-article extraction against a plain parse of the same pages.");
    options.addHelpOption();
    const QCommandLineOption roundsOption("rounds", "Passes over the pages (default 9).", "N", "9");
    const QCommandLineOption quickOption("quick", "Three rounds only (a few seconds).");
    const QCommandLineOption pagesOption("pages", "Marked article pages.", "DIR",
                                         BRINKA_READER_BENCH_DIR);
    const QCommandLineOption corpusOption("corpus", "Saved-page corpus.", "DIR", BRINKA_CORPUS_DIR);
    options.addOptions({roundsOption, quickOption, pagesOption, corpusOption});
    options.process(app);

    // An explicit --rounds wins over --quick. Text that is not a number reads as 0 and is raised
    // to 1, so the medians below have at least one value.
    const int rounds = options.isSet(quickOption) && !options.isSet(roundsOption)
                           ? 3
                           : qMax(1, options.value(roundsOption).toInt());
    QList<Page> pages;
    loadMarkedPages(options.value(pagesOption), pages);
    // Taken between the two loaders, so the report can split the total into marked articles and
    // saved pages.
    const qsizetype marked = pages.size();
    loadCorpus(options.value(corpusOption), pages);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "reader_extract_bench: no pages under %s or %s\n",
                     qPrintable(options.value(pagesOption)), qPrintable(options.value(corpusOption)));
        return 2;
    }
    qint64 bytes = 0;
    for (const Page& page : pages)
        bytes += page.utf8.size();

    // Untimed first: caches and one-time set-up. Then the two alternate round
    // by round, so a busy moment of the machine falls on both.
    qsizetype sink = 0;
    extractAll(pages, sink);
    parseAll(pages, sink);
    std::vector<double> oursMs, plainMs;
    for (int round = 0; round < rounds; ++round) {
        plainMs.push_back(double(parseAll(pages, sink)) / 1e6);
        oursMs.push_back(double(extractAll(pages, sink)) / 1e6);
    }
    const double ours = median(oursMs);
    const double plain = median(plainMs);
    // `ours` is the milliseconds of one pass over all pages: 200 pages in 400 ms is 200 / 0.4 =
    // 500 pages/s.
    const double pagesPerSecond = double(pages.size()) / (ours / 1e3);
    printBenchLine("reader_extract", {ours, "ms", 0}, {plain, "ms", 0}, "≤ 2×");
    printBenchLine("reader_extract_pages", {pagesPerSecond, "pages/s", 0},
                   {kPagesPerSecondGoal, "pages/s", 0}, "≥ 400 pages/s");
    std::printf("pages: %lld (%lld marked articles, %lld saved pages), %.1f MB, %d rounds "
                "(median round shown), one thread\n",
                qlonglong(pages.size()), qlonglong(marked), qlonglong(pages.size() - marked),
                double(bytes) / 1e6, rounds);
    // Bytes / 1e3 / ms is MB/s: 50,000,000 bytes in 400 ms gives 50,000 / 400 = 125.
    std::printf("  ours (whole extraction):  %.0f ms, %.0f pages/s, %.1f MB/s\n", ours,
                pagesPerSecond, double(bytes) / 1e3 / ours);
    std::printf("  plain parse and free:     %.0f ms, %.0f pages/s, %.1f MB/s\n", plain,
                double(pages.size()) / (plain / 1e3), double(bytes) / 1e3 / plain);

    // All the pages are built here, before any clock starts, so the times below are of extraction
    // alone.
    const struct {
        const char* name;
        QByteArray bytes;
    } hostile[] = {
        {"100,000 nested <div>", repeated("<div>", 500'000, "<body>", "text")},
        {"100,000 nested <b>", repeated("<b>", 300'000, "<body><p>", "text")},
        {"a million attributes in one tag", repeated(" a", 2'000'000, "<body><div", ">text")},
        {"a million attributes over many tags", repeated("<i a b c d e f g h i j>x</i>", kMaxBytes, "<body><p>")},
        {"5 MiB of paragraphs", repeated("<p>Some words, and more words, in a sentence long enough to count.</p>",
                                          kMaxBytes, "<body>")},
        {"5 MiB of unclosed tables", repeated("<table><tr><td>", kMaxBytes, "<body>")},
    };
    std::printf("hostile pages (one extraction each):\n");
    for (const auto& page : hostile) {
        QElapsedTimer timer;
        timer.start();
        const Article article = extractArticle(page.bytes, QUrl("https://example.com/"));
        std::printf("  %-40s %8.0f ms  %d words\n", page.name, double(timer.nsecsElapsed()) / 1e6,
                    article.wordCount);
    }
    // Printing the sum makes the results of both loops part of the program's output.
    std::printf("(checksum %lld)\n", qlonglong(sink));
    return 0;
}
