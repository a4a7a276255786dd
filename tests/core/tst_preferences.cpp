// The preferences store: typed values that survive a restart, one debug line
// per read and write, a damaged file moved aside, atomic writes.

#include "core/services/cache/cache_helper.h"

#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace brinka;

namespace {

// "text", "int", "bool" or "real": the kind of a stored value, or "absent".
QString kindOf(const QVariant& value) {
    // Tested first because an invalid variant has no type to name. A stored empty text is valid
    // and so counts as "text", not "absent".
    if (!value.isValid())
        return QStringLiteral("absent");
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("text");
    case QMetaType::Bool:
        return QStringLiteral("bool");
    // All integer widths count as one kind: a value saved as a 32-bit int may come back as a
    // 64-bit one after a reload.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("real");
    // An unexpected type gives its own name, which then shows up in the failure message of
    // typedRoundTrip().
    default:
        return QString::fromLatin1(value.typeName());
    }
}

} // namespace

// Each test function and each data row gets a fresh store, since init() makes a new folder and
// opens the store on a file in it. CacheHelper itself is static and shared, so what isolates the
// tests is that reopening, not a new object. Calling initAt() again on the same path stands in for
// a restart of the program: it shows what really reached the file.
class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    // Must stay the first slot: Qt Test runs slots in declaration order, and once the store has
    // been opened this check can only skip.
    void usedBeforeInitThrows();
    // Qt Test knows this name and calls it before every test function and every data row; it is
    // not a test itself.
    void init();

    void typedRoundTrip_data();
    void typedRoundTrip();
    void absentKeyReadsInvalid();
    void overwriteAndRemoveSurviveReload();
    void typedReadersFallBackOnOtherKinds_data();
    void typedReadersFallBackOnOtherKinds();
    void oneDebugLinePerReadAndWrite_data();
    void oneDebugLinePerReadAndWrite();

    void damagedFileIsMovedAside_data();
    void damagedFileIsMovedAside();
    void entriesOfWrongShapeAreDropped();

    void writesAreAtomic();
    void initUsesDataDirOverride();

private:
    // Lies inside the folder owned by m_dir and is valid only until the next init() replaces that
    // folder.
    QString m_path;
    // Owns the folder. Assigning a new one destroys the old object, which deletes its folder with
    // the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferences::usedBeforeInitThrows() {
    if (CacheHelper::isInitialized())
        QSKIP("the store was opened by an earlier test function");
    // Both reading and writing have to throw: a silent fallback on either side would hide a wrong
    // start-up order.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)CacheHelper::getData(QStringLiteral("lang")));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("ar")));
}

void TestPreferences::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("preferences.json"));
    // The one test that needs an unopened store is left out here. The name is wrapped in
    // QByteArray so that "!=" compares the characters and not two pointers.
    if (QByteArray(QTest::currentTestFunction()) != "usedBeforeInitThrows")
        CacheHelper::initAt(m_path);
}

// Many rows are values that a loose format would turn into another kind: "2" and "true" as text,
// or 2.0, which JSON can write just like the integer 2. The kind must therefore be kept along with
// the value.
void TestPreferences::typedRoundTrip_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");

    QTest::newRow("text") << QVariant(QStringLiteral("ar")) << "text";
    QTest::newRow("empty text stays present") << QVariant(QString(QLatin1String(""))) << "text";
    QTest::newRow("digits as text stay text") << QVariant(QStringLiteral("2")) << "text";
    QTest::newRow("true as text stays text") << QVariant(QStringLiteral("true")) << "text";
    QTest::newRow("ISO date text")
        << QVariant(QStringLiteral("2026-03-05T10:00:00.000Z")) << "text";
    QTest::newRow("int") << QVariant(2) << "int";
    QTest::newRow("int zero") << QVariant(0) << "int";
    QTest::newRow("negative int") << QVariant(-5) << "int";
    // 2 to the power 40 is 1099511627776, too large for 32 bits, so a reader that narrows to int
    // fails here.
    QTest::newRow("64-bit int") << QVariant(qint64(1) << 40) << "int";
    QTest::newRow("bool true") << QVariant(true) << "bool";
    QTest::newRow("bool false") << QVariant(false) << "bool";
    QTest::newRow("real") << QVariant(1.5) << "real";
    QTest::newRow("whole real stays real") << QVariant(2.0) << "real";
}

void TestPreferences::typedRoundTrip() {
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    const QString key = QStringLiteral("key");

    QVERIFY(CacheHelper::saveData(key, value));
    // The first pass reads the store right after the write, the second after opening the file
    // again, so a value lost or changed on disk fails only in the second.
    for (const bool reloaded : {false, true}) {
        if (reloaded)
            CacheHelper::initAt(m_path);
        const QVariant stored = CacheHelper::getData(key);
        // The kind is checked apart from the value, because QVariant converts freely: the text "2"
        // would pass the toLongLong() comparison below.
        QVERIFY2(kindOf(stored) == kind,
                 qPrintable(QStringLiteral("reloaded=%1: %2").arg(reloaded).arg(kindOf(stored))));
        // Numbers are compared through a fixed type, since the integer width may differ after a
        // reload.
        if (kind == QLatin1String("int"))
            QCOMPARE(stored.toLongLong(), value.toLongLong());
        else if (kind == QLatin1String("real"))
            QCOMPARE(stored.toDouble(), value.toDouble());
        else
            QCOMPARE(stored, value);
    }
}

// Also covers opening: init() has already called initAt() here, and neither that nor the read may
// create the file.
void TestPreferences::absentKeyReadsInvalid() {
    QVERIFY(!CacheHelper::getData(QStringLiteral("firstLaunch")).isValid());
    // Reads store no defaults: a clean store writes nothing.
    QVERIFY(!QFile::exists(m_path));
}

void TestPreferences::overwriteAndRemoveSurviveReload() {
    QVERIFY(CacheHelper::saveData(QStringLiteral("themeModeIndex"), 2));
    QVERIFY(CacheHelper::saveData(QStringLiteral("isDark"), true));
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("en")));
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("ar")));
    QVERIFY(CacheHelper::removeData(QStringLiteral("isDark")));
    QVERIFY(!CacheHelper::getData(QStringLiteral("isDark")).isValid());

    // Before this line the results could come from memory alone. Reopening shows that the last
    // value of "lang" won, that the removal was written too, and that the untouched key survived
    // it.
    CacheHelper::initAt(m_path);
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), QVariant(QStringLiteral("ar")));
    QCOMPARE(CacheHelper::getData(QStringLiteral("themeModeIndex")).toLongLong(), 2);
    QVERIFY(!CacheHelper::getData(QStringLiteral("isDark")).isValid());
}

// Each mismatch row has a fallback that differs from what a conversion would give: text "2" must
// read as -1, not 2; the int 0 as true, not false; and the bool true as "en", not "true".
void TestPreferences::typedReadersFallBackOnOtherKinds_data() {
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("int read as int") << QVariant(2) << "int" << QVariant(qint64(2));
    QTest::newRow("text read as int")
        << QVariant(QStringLiteral("2")) << "int" << QVariant(qint64(-1));
    QTest::newRow("absent int") << QVariant() << "int" << QVariant(qint64(-1));
    QTest::newRow("bool read as bool") << QVariant(false) << "bool" << QVariant(false);
    QTest::newRow("int read as bool") << QVariant(0) << "bool" << QVariant(true);
    QTest::newRow("absent bool") << QVariant() << "bool" << QVariant(true);
    QTest::newRow("text read as text")
        << QVariant(QStringLiteral("ar")) << "text" << QVariant(QStringLiteral("ar"));
    QTest::newRow("bool read as text")
        << QVariant(true) << "text" << QVariant(QStringLiteral("en"));
}

void TestPreferences::typedReadersFallBackOnOtherKinds() {
    QFETCH(QVariant, stored);
    QFETCH(QString, reader);
    QFETCH(QVariant, expected);
    const QString key = QStringLiteral("key");
    // For the absent rows nothing is saved, so even the reopened store finds no key.
    if (stored.isValid())
        QVERIFY(CacheHelper::saveData(key, stored));

    for (const bool reloaded : {false, true}) {
        if (reloaded)
            CacheHelper::initAt(m_path);
        QVariant read;
        if (reader == QLatin1String("int"))
            read = QVariant(CacheHelper::getInt(key, -1));
        else if (reader == QLatin1String("bool"))
            read = QVariant(CacheHelper::getBool(key, true));
        else
            read = QVariant(CacheHelper::getString(key, QStringLiteral("en")));
        QCOMPARE(read, expected);
    }
}

// The log text is fixed to the letter: writes are logged as "setData" although the method is
// saveData(), and an absent value is shown as "null".
void TestPreferences::oneDebugLinePerReadAndWrite_data() {
    QTest::addColumn<QString>("operation"); // "set" or "get"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");

    QTest::newRow("set text") << "set"
                              << "lang" << QVariant(QStringLiteral("ar"))
                              << "CacheHelper: setData key=lang value=ar";
    QTest::newRow("set bool") << "set"
                              << "firstLaunch" << QVariant(false)
                              << "CacheHelper: setData key=firstLaunch value=false";
    QTest::newRow("set int") << "set"
                             << "themeModeIndex" << QVariant(2)
                             << "CacheHelper: setData key=themeModeIndex value=2";
    QTest::newRow("get absent") << "get"
                                << "missing" << QVariant()
                                << "CacheHelper: getData key=missing value=null";
    QTest::newRow("get stored text")
        << "get"
        << "lang" << QVariant(QStringLiteral("ar")) << "CacheHelper: getData key=lang value=ar";
    QTest::newRow("get stored bool")
        << "get"
        << "isDark" << QVariant(true) << "CacheHelper: getData key=isDark value=true";
}

void TestPreferences::oneDebugLinePerReadAndWrite() {
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, line);

    const bool isSet = operation == QLatin1String("set");
    // For the "get" rows the value is stored before the capture begins; otherwise its own
    // "setData" line would be counted with the read.
    if (!isSet && value.isValid())
        QVERIFY(CacheHelper::saveData(key, value));

    LogCapture log;
    if (isSet)
        QVERIFY(CacheHelper::saveData(key, value));
    else
        QCOMPARE(CacheHelper::getData(key), value);
    // Comparing whole lists checks the text and the count together, so a second debug line fails
    // as well.
    QCOMPARE(log.debugLines(), QStringList{line});
    QVERIFY(log.warningLines().isEmpty());
}

// Damage means more than a parse error: an array or a bare text is valid JSON but not the object
// the store expects, and a file of zero bytes counts too.
void TestPreferences::damagedFileIsMovedAside_data() {
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("garbage") << QByteArray("\x01\x02 not json {{{");
    QTest::newRow("truncated object") << QByteArray("{\"version\": 1, \"values\": {\"lang\": ");
    QTest::newRow("JSON array") << QByteArray("[1, 2, 3]");
    QTest::newRow("JSON text") << QByteArray("\"lang\"");
    QTest::newRow("empty file") << QByteArray();
}

void TestPreferences::damagedFileIsMovedAside() {
    QFETCH(QByteArray, contents);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    LogCapture log;
    CacheHelper::initAt(m_path);
    QCOMPARE(log.warningLines().size(), 1);
    // The warning has to name the path, so that a user can find the file.
    QVERIFY2(log.warningLines().first().contains(m_path), qPrintable(log.warningLines().first()));

    QVERIFY(!QFile::exists(m_path));
    // The suffix after "broken-" is not fixed, hence the wildcard. Exactly one match is expected,
    // with the same bytes as before, so nothing the user had is lost.
    const QStringList aside =
        QDir(m_dir->path())
            .entryList({QStringLiteral("preferences.json.broken-*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), contents);

    // The store starts empty and works.
    QVERIFY(!CacheHelper::getData(QStringLiteral("lang")).isValid());
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("ar")));
    // Opening again shows that the new file at the old path is readable and is not taken for
    // damaged.
    CacheHelper::initAt(m_path);
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), QVariant(QStringLiteral("ar")));
}

void TestPreferences::entriesOfWrongShapeAreDropped() {
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Shows the file's layout: each key under "values" holds an object with "type" and
        // "value". Here "lang" claims text but holds a number, and "isDark" is a bare text instead
        // of an object; both are dropped one by one, while the sound "themeModeIndex" beside them
        // still reads as 2.
        file.write(R"({"version": 1, "values": {
            "lang": {"type": "text", "value": 3},
            "isDark": "true",
            "themeModeIndex": {"type": "int", "value": 2}
        }})");
    }
    CacheHelper::initAt(m_path);
    QVERIFY(!CacheHelper::getData(QStringLiteral("lang")).isValid());
    QVERIFY(!CacheHelper::getData(QStringLiteral("isDark")).isValid());
    QCOMPARE(CacheHelper::getInt(QStringLiteral("themeModeIndex"), -1), 2);
}

void TestPreferences::writesAreAtomic() {
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("en")));

    // A reader that opened the file before a write still reads the whole
    // previous document: the file is replaced, never rewritten in place.
    QFile before(m_path);
    // Opened before the next three changes but read only after them. On POSIX systems an open
    // handle keeps the contents of a file that was replaced, so it must still give "en"; writing
    // in place would show "ar" or a broken document.
    QVERIFY(before.open(QIODevice::ReadOnly));
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("ar")));
    QVERIFY(CacheHelper::saveData(QStringLiteral("themeModeIndex"), 1));
    QVERIFY(CacheHelper::removeData(QStringLiteral("themeModeIndex")));
    QJsonParseError error;
    const auto old = QJsonDocument::fromJson(before.readAll(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(QString::fromUtf8(old.toJson()).contains(QStringLiteral("\"en\"")));

    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("preferences.json")});
}

void TestPreferences::initUsesDataDirOverride() {
    // A null result means the variable was unset, an empty one that it was set to nothing; the
    // restore below tells them apart.
    const QByteArray previous = qgetenv("BRINKA_DATA_DIR");
    qputenv("BRINKA_DATA_DIR", QFile::encodeName(m_dir->path()));
    CacheHelper::init();
    // Restored before the first check, since a failing one returns at once and would leave the
    // variable pointing to a deleted folder.
    if (previous.isNull())
        qunsetenv("BRINKA_DATA_DIR");
    else
        qputenv("BRINKA_DATA_DIR", previous);

    // Both sides are made absolute so that only the location counts. The match also fixes the file
    // name that init() picks inside the folder.
    QCOMPARE(QFileInfo(CacheHelper::filePath()).absoluteFilePath(),
             QFileInfo(m_path).absoluteFilePath());
    QVERIFY(CacheHelper::saveData(QStringLiteral("lang"), QStringLiteral("ar")));
    QVERIFY(QFile::exists(m_path));
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
