// brinka-extract --manifest: many saved pages in one run, one JSON line each,
// in the manifest's order; a bad line is reported and the others still run.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixture page as the manifest names it: relative to the manifest's folder.
QString fixturePath(const QTemporaryDir& folder, const QString& name) {
    // The macro must be a string literal, since it is joined to "/pages/" at compile time. The
    // result climbs out of the temporary folder to the fixture, so it resolves only against that
    // folder, where the manifests are written, and not against the working directory.
    return QDir(folder.path()).relativeFilePath(BRINKA_TEST_DATA_DIR "/pages/" + name);
}

// What one run of the tool left behind. exitCode stays -1, and the rest empty, when the tool did
// not start or did not finish in time; no expected code of 0 or 1 matches that.
struct Run {
    int exitCode = -1;
    QList<QByteArray> lines;
    QByteArray errors;
};

Run extract(const QStringList& arguments) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + "/../tools/brinka-extract", arguments);
    Run run;
    if (!process.waitForFinished(30'000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = process.readAllStandardOutput().split('\n');
    // Output that ends in a newline splits into one piece too many: "a\nb\n" gives "a", "b" and
    // "". Empty output gives a single empty piece, so this also makes the list empty for a run
    // that printed nothing. A blank line elsewhere stays and fails as JSON.
    if (!run.lines.isEmpty() && run.lines.constLast().isEmpty())
        run.lines.removeLast();
    run.errors = process.readAllStandardError();
    return run;
}

} // namespace

class TestExtractManifest : public QObject {
    Q_OBJECT

private slots:
    void manifest_data();
    void manifest();
    void sameObjectAsOnePage();
    void missingManifest();
    void articles();
};

void TestExtractManifest::manifest_data() {
    QTest::addColumn<QStringList>("lines");  // URL<TAB>fixture, or a line as written
    QTest::addColumn<QStringList>("titles"); // of the JSON lines, in order
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errorsMention");

    // The empty second entry becomes a blank line, which must bring neither output nor a report.
    // The last title holds U+FFFD in the four places where its accented letters would stand.
    QTest::newRow("three pages, in order")
        << QStringList{"https://jp.example.com/\tshift-jis.html", "",
                       "https://ar.example.com/\tarabic-windows-1256.html",
                       "https://fr.example.com/\tlatin-1.html"}
        << QStringList{"ようこそ掲示板へ", "مرحبا بكم في المدونة",
                       "Caf\uFFFD cr\uFFFDme \uFFFD la fran\uFFFDaise"}
        << 0 << QStringList{};
    QTest::newRow("bad lines reported, the rest still run")
        << QStringList{"no tab on this line", "https://ar.example.com/\tarabic-windows-1256.html",
                       "https://x.example.com/\tno-such-page.html",
                       "https://jp.example.com/\tshift-jis.html"}
        << QStringList{"مرحبا بكم في المدونة", "ようこそ掲示板へ"} << 1
        << QStringList{":1: expected URL<TAB>PATH", ":3: cannot read", "no-such-page.html"};
}

void TestExtractManifest::manifest() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, titles);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errorsMention);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile manifest(folder.filePath("pages.tsv"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    for (QString line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab >= 0)
            line = line.left(tab + 1) + fixturePath(folder, line.mid(tab + 1));
        manifest.write(line.toUtf8() + '\n');
    }
    // Closing flushes the buffered lines to disk, so it has to come before the tool opens the
    // manifest.
    manifest.close();

    const Run run = extract({"--manifest", manifest.fileName()});
    QCOMPARE(run.exitCode, exitCode);
    QStringList printed;
    for (const QByteArray& line : run.lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        printed.append(document.object().value("title").toString());
    }
    QCOMPARE(printed, titles);
    for (const QString& mention : errorsMention)
        QVERIFY2(run.errors.contains(mention.toUtf8()), run.errors.constData());
    if (errorsMention.isEmpty())
        QCOMPARE(run.errors, QByteArray());
}

// A manifest line prints the very object that --file prints for the same page.
void TestExtractManifest::sameObjectAsOnePage() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile manifest(folder.filePath("one.tsv"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write("https://ar.example.com/\t" +
                   fixturePath(folder, "arabic-windows-1256.html").toUtf8() + "\n");
    manifest.close();

    const Run fromManifest = extract({"--manifest", manifest.fileName()});
    const Run onePage = extract({"--file", BRINKA_TEST_DATA_DIR "/pages/arabic-windows-1256.html",
                                 "--url", "https://ar.example.com/"});
    QCOMPARE(fromManifest.exitCode, 0);
    QCOMPARE(onePage.exitCode, 0);
    QCOMPARE(fromManifest.lines.size(), 1);
    // Parsed documents are compared, so key order and spacing do not matter, and the join lets
    // --file spread its object over several lines.
    QCOMPARE(QJsonDocument::fromJson(fromManifest.lines.constFirst()),
             QJsonDocument::fromJson(onePage.lines.join('\n')));
}

void TestExtractManifest::missingManifest() {
    const Run run = extract({"--manifest", "/nonexistent/pages.tsv"});
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.lines.isEmpty());
    // A run that did not finish would pass the two checks above with its -1 and empty lines; the
    // path in the error text shows that the tool ran and named the file.
    QVERIFY2(run.errors.contains("/nonexistent/pages.tsv"), run.errors.constData());
}

// --article: each line also has the page's readable article, read from the
// page decoded by its charset; a gzip file reads as the page it holds.
void TestExtractManifest::articles() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString paragraph = QString::fromUtf8(
        "<p>Le café crème de la place était servi chaud, à toute heure, et les habitués "
        "restaient des heures à lire le journal du matin, à voix basse.</p>");
    // toLatin1 has to match the declared charset: é is written as the single byte E9, which read
    // as UTF-8 would be malformed. The link sits in a nav outside the div, for the check that its
    // text is left out.
    const QByteArray page =
        QString("<html><head><meta charset='iso-8859-1'><title>Café</title></head><body>"
                "<nav><a href='/'>Accueil du site</a></nav><div>" +
                paragraph.repeated(3) + "</div></body></html>")
            .toLatin1();
    QFile plain(folder.filePath("cafe.html"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(page);
    plain.close();
    QProcess gzip;
    // The output file must be set before start. With -c gzip writes to stdout and leaves cafe.html
    // in place for the manifest's first line.
    gzip.setStandardOutputFile(folder.filePath("cafe.html.gz"));
    gzip.start("gzip", {"-c", plain.fileName()});
    QVERIFY(gzip.waitForFinished() && gzip.exitCode() == 0);

    QFile manifest(folder.filePath("pages.tsv"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write("https://fr.example.com/\tcafe.html\n"
                   "https://fr.example.com/\tcafe.html.gz\n"
                   "https://fr.example.com/\tarabic-not-here.html.gz\n");
    manifest.close();

    const Run run = extract({"--article", "--manifest", manifest.fileName()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(":3: cannot read"), run.errors.constData());
    QCOMPARE(run.lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(run.lines[0]).object();
    QCOMPARE(QJsonDocument::fromJson(run.lines[1]).object(), first);
    QCOMPARE(first.value("title").toString(), QString::fromUtf8("Café"));
    const QString text = first.value("articleText").toString();
    QVERIFY2(text.startsWith(QString::fromUtf8("Le café crème de la place")), qPrintable(text));
    QVERIFY(!text.contains("Accueil"));
    QCOMPARE(first.value("blocks").toArray().size(), 3);
    // Each paragraph has 27 words, so three make 81; the three words of the link would make it 84.
    QCOMPARE(first.value("article").toObject().value("wordCount").toInt(), 3 * 27);
}

QTEST_GUILESS_MAIN(TestExtractManifest)
#include "tst_extract_manifest.moc"
