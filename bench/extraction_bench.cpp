// Page parsing speed over the saved-page corpus, against a naive scan for the
// title element over the same bytes, measured in the same run so the ratio
// holds across machines. The first line is the summary:
//
//   bench extraction: <ours> vs <baseline> = <ratio> (goal ≤ 10×)
//
// Then the hostile pages: 5 MB each, written to make a scan that goes back
// over what it read take quadratic time (many tags that never close, many
// attributes in one tag). Each is timed once; the goal is well under a second.
//
//   extraction_bench [--quick] [--rounds N] [--corpus DIR]

#include "modules/capture/extraction/link_metadata_parser.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace brinka;

namespace {

// The goal is only printed beside the ratio. Nothing compares the two, so main returns 0 whether
// or not the goal is met.
constexpr double kGoal = 10.0;

// One saved page held in memory, with the address that parsePage receives alongside the bytes.
struct Page {
    QByteArray bytes;
    QString url;
};

// Reads every page into memory up front, so no timed pass touches the disk. A missing manifest
// gives an empty list, which main turns into exit code 2; a page file that does not open is left
// out.
QList<Page> loadCorpus(const QString& dir) {
    QList<Page> pages;
    QFile manifest(dir + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly))
        return pages;
    while (!manifest.atEnd()) {
        // Each manifest line holds a file name, a tab and the page's address. Trimming drops the
        // line end, which would otherwise stick to the last field; a blank line then has fewer
        // than two fields and is skipped.
        const QList<QByteArray> fields = manifest.readLine().trimmed().split('\t');
        if (fields.size() < 2)
            continue;
        QFile file(dir + "/pages/" + QString::fromUtf8(fields[0]));
        if (file.open(QIODevice::ReadOnly))
            pages.append({file.readAll(), QString::fromUtf8(fields[1])});
    }
    return pages;
}

// Whether `word` (lower case) starts at `at`, ignoring ASCII case.
bool startsCaseless(QByteArrayView bytes, qsizetype at, QByteArrayView word) {
    // The length is compared first, so the comparison never reads past the end of the bytes.
    return bytes.size() - at >= word.size() &&
           qstrnicmp(bytes.data() + at, word.data(), word.size()) == 0;
}

// The title element's text, from one naive pass over all of the bytes: every
// '<' is checked for "<title" to the end of the page (the first one wins).
QString naiveTitle(QByteArrayView bytes, bool stopAtFirst) {
    QString title;
    for (qsizetype open = bytes.indexOf('<'); open >= 0; open = bytes.indexOf('<', open + 1)) {
        // Once a title is found, the null check skips the rest of the work, but the loop still
        // hops from '<' to '<' up to the last one. That keeps the full scan going through the
        // whole page when stopAtFirst is false.
        if (!title.isNull() || !startsCaseless(bytes, open, "<title"))
            continue;
        const qsizetype start = bytes.indexOf('>', open);
        qsizetype end = start < 0 ? -1 : bytes.indexOf('<', start);
        // A '<' inside the title does not end it. In "<title>a <b</title>", start is 6, the '<' at
        // 9 is passed over and end becomes 11, so the slice takes 4 bytes from 7: "a <b".
        while (end >= 0 && !startsCaseless(bytes, end, "</title>"))
            end = bytes.indexOf('<', end + 1);
        // Without a closing tag the title stays null and the scan moves on to the next '<'.
        if (end < 0)
            continue;
        title = QString::fromUtf8(bytes.sliced(start + 1, end - start - 1)).trimmed();
        if (stopAtFirst)
            break;
    }
    return title;
}

// Adds up the sizes of the parsed fields, so the work has a result that main prints and the
// compiler cannot drop it. A page that yields no extraction counts as a default one.
qsizetype parseAll(const QList<Page>& pages) {
    qsizetype sink = 0;
    for (const Page& page : pages) {
        const ItemExtraction e =
            link_metadata::parsePage(page.bytes, {}, page.url).value_or(ItemExtraction());
        sink += e.title.size() + e.description.size() + e.platform.size() + e.tags.size();
    }
    return sink;
}

// A page of `pattern` repeated to 5 MB, then `tail`.
QByteArray repeated(QByteArrayView pattern, QByteArrayView tail = {}) {
    constexpr qsizetype kSize = 5 * 1024 * 1024;
    QByteArray page;
    page.reserve(kSize + tail.size());
    while (page.size() + pattern.size() <= kSize)
        page.append(pattern);
    page.append(tail);
    return page;
}

struct HostilePage {
    const char* name;
    QByteArray bytes;
};

QList<HostilePage> hostilePages() {
    return {
        {"unclosed <meta, one '>' at the end", repeated("<meta ", ">")},
        {"unclosed <meta with attributes", repeated("<meta name=\"x\" a='b' ", ">")},
        {"unclosed <meta naming fields", repeated("<meta property=\"og:x\" name=\"y\" ", ">")},
        {"one <meta with every '='", "<meta " + repeated("a=\"b\" ", ">")},
        {"unclosed <title", repeated("<title ", ">text</title>")},
        {"<title> without its end", repeated("<title>text<", "x")},
        {"content=\" that never closes", repeated("<meta name=\"description\" content=\"")},
        {"only '<'", repeated("<")},
    };
}

qsizetype scanAllTitles(const QList<Page>& pages, bool stopAtFirst) {
    qsizetype sink = 0;
    for (const Page& page : pages)
        sink += naiveTitle(page.bytes, stopAtFirst).size();
    return sink;
}

// Nanoseconds one pass over the corpus took in each round.
struct Timings {
    QList<qint64> ours;
    QList<qint64> baseline;
    QList<qint64> firstTitleOnly;
};

// The sum of the pass goes into the caller's sink, which ties each timed pass to the checksum
// printed at the end.
qint64 timed(const std::function<qsizetype()>& pass, qsizetype& sink) {
    QElapsedTimer timer;
    timer.start();
    sink += pass();
    return timer.nsecsElapsed();
}

// The two alternate round by round, so a busy moment of the machine falls on both.
Timings measure(const QList<Page>& pages, int rounds, qsizetype& sink) {
    // Each round adds one entry to each of the three lists, so with at least one round none of
    // them is empty, as median and min_element need.
    Timings timings;
    for (int round = 0; round < rounds; ++round) {
        timings.baseline.append(timed([&] { return scanAllTitles(pages, false); }, sink));
        timings.ours.append(timed([&] { return parseAll(pages); }, sink));
        timings.firstTitleOnly.append(timed([&] { return scanAllTitles(pages, true); }, sink));
    }
    return timings;
}

// Sorts its own copy, so the caller's list keeps its round order. The list must not be empty. With
// an even count the upper of the two middle values is taken: 20 rounds give index 10, the 11th
// smallest.
qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Fewer decimals as the figure grows: 1.234 ms prints as 1.23, 12.34 as 12.3 and 123.4 as 123.
QString milliseconds(qint64 nanoseconds) {
    const double ms = nanoseconds / 1e6;
    return QString::number(ms, 'f', ms >= 100 ? 0 : ms >= 10 ? 1 : 2) + " ms";
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Measures link metadata parsing over the page corpus.");
    options.addHelpOption();
    const QCommandLineOption roundsOption("rounds", "Passes over the corpus (default 20).", "N",
                                          "20");
    const QCommandLineOption quickOption("quick", "A few rounds only (a few seconds).");
    const QCommandLineOption corpusOption("corpus", "Corpus folder.", "DIR", BRINKA_CORPUS_DIR);
    options.addOptions({roundsOption, quickOption, corpusOption});
    options.process(app);

    QTextStream out(stdout);
    const int rounds = options.isSet(quickOption) && !options.isSet(roundsOption)
                           ? 5
                           : qMax(1, options.value(roundsOption).toInt());
    const QList<Page> pages = loadCorpus(options.value(corpusOption));
    if (pages.isEmpty()) {
        QTextStream(stderr) << "extraction_bench: no pages under " << options.value(corpusOption)
                            << '\n';
        return 2;
    }
    qint64 bytes = 0;
    for (const Page& page : pages)
        bytes += page.bytes.size();

    qsizetype sink = 0;
    measure(pages, 1, sink); // untimed: warms the caches and any one-time set-up
    const Timings timings = measure(pages, rounds, sink);
    const qint64 ours = median(timings.ours);
    const qint64 baseline = median(timings.baseline);
    const double ratio = double(ours) / double(baseline);

    out << "bench extraction: " << milliseconds(ours) << " vs " << milliseconds(baseline) << " = "
        << QString::number(ratio, 'f', 1) << "× (goal ≤ " << kGoal << "×)\n";
    out << "corpus: " << pages.size() << " pages, " << QString::number(bytes / 1e6, 'f', 1)
        << " MB, " << rounds << " rounds (median round shown)\n";
    out << "baseline (naive <title> scan of all bytes): " << milliseconds(baseline) << ", "
        << QString::number(pages.size() / (baseline / 1e9), 'f', 0) << " pages/s\n";
    out << "link metadata parse:                        " << milliseconds(ours) << ", "
        << QString::number(pages.size() / (ours / 1e9), 'f', 0) << " pages/s, "
        << QString::number(bytes / (ours / 1e9) / 1e6, 'f', 0) << " MB/s\n";
    const qint64 firstTitle = median(timings.firstTitleOnly);
    out << "naive scan stopping at the first title:     " << milliseconds(firstTitle) << " ("
        << QString::number(double(ours) / double(firstTitle), 'f', 1)
        << "× of it; the parse must read past the head: a page's first tag of a kind may be "
           "anywhere)\n";
    out << "fastest rounds: "
        << milliseconds(*std::min_element(timings.ours.begin(), timings.ours.end())) << " vs "
        << milliseconds(*std::min_element(timings.baseline.begin(), timings.baseline.end()))
        << '\n';
    constexpr qint64 kHostileGoalNs = 1'000'000'000;
    qint64 worst = 0;
    QStringList hostileLines;
    for (const HostilePage& page : hostilePages()) {
        const qint64 ns = timed(
            [&] {
                const ItemExtraction e =
                    link_metadata::parsePage(page.bytes, {}, QStringLiteral("https://example.com/"))
                        .value_or(ItemExtraction());
                return e.title.size() + e.description.size();
            },
            sink);
        worst = qMax(worst, ns);
        hostileLines.append(
            QStringLiteral("  %1: %2").arg(QLatin1String(page.name), milliseconds(ns)));
    }
    out << "hostile 5 MB pages: worst " << milliseconds(worst) << " (goal < "
        << milliseconds(kHostileGoalNs) << ")\n"
        << hostileLines.join(QLatin1Char('\n')) << '\n';
    out << "checksum: " << sink << '\n';
    return 0;
}
