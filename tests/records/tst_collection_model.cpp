/*
 * Pins how a CollectionModel is read from backend rows, written to two JSON forms, copied and
 * compared. The local form must survive a round trip with its parent and nested children, while
 * the insert body names the parent by id and leaves the children out. Data slots feed their rows
 * to the test slot of the same name without the _data suffix, and fullCollection supplies the
 * nested sample that the writing, copying and equality tests share.
 */
#include "core/helpers/json_read.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/data/collection_model.h"
#include "support/test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace brinka;

namespace {

// Unparsable text gives an empty object and no error, so a typo in a JSON row shows up as a failed
// expectation, not as a parse failure.
QJsonObject parse(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

CollectionModel named(qint64 id, const QString& name) {
    CollectionModel model;
    model.id = id;
    model.name = name;
    return model;
}

// Every field set, with a parent and two levels of children.
CollectionModel fullCollection() {
    // Built from the inside out, because the lists take copies: a change to child after it is put
    // in model.children would not reach the model. Reading (2) has the parent Root (1) and the
    // children Child (3) and Empty (5), and Child contains Deep (4). Root's own children list
    // stays unset.
    auto parent = named(1, QStringLiteral("Root"));
    parent.createdAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
    parent.breadCrumb = QStringList{QStringLiteral("Root")};

    auto grandChild = named(4, QStringLiteral("Deep"));
    grandChild.position = 0.5;
    auto child = named(3, QStringLiteral("Child"));
    child.children = QList<CollectionModel>{grandChild};
    child.pinned = true;

    auto model = named(2, QStringLiteral("Reading"));
    model.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    model.parent = parent;
    model.path = QList<qint64>{1, 2};
    model.breadCrumb = QStringList{QStringLiteral("Root"), QStringLiteral("Reading")};
    model.icon = QStringLiteral("📚");
    model.children = QList<CollectionModel>{child, named(5, QStringLiteral("Empty"))};
    model.isPublic = true;
    model.position = 2.25;
    model.shareToken = QStringLiteral("tok");
    model.pinned = true;
    return model;
}

} // namespace

class TestCollectionModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, so a registered profile cannot
    // carry over to the next one.
    void cleanup() { clearProfile(); }

    void fromJsonReadsBackendRowWithParent() {
        const auto model = CollectionModel::fromJson(
            testing::testJsonObject(QStringLiteral("rows/collection_with_parent.json")));
        QCOMPARE(model.id, std::optional<qint64>(2));
        // The last 6 is milliseconds, so the fraction of the second has to survive parsing.
        // QDateTime compares moments in time, so the way the row writes its offset does not
        // matter.
        QCOMPARE(model.createdAt,
                 std::optional(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)));
        QVERIFY(model.parent);
        QCOMPARE(model.parent->id, std::optional<qint64>(1));
        QCOMPARE(model.parent->position, 1.0);
        // Links that the embedded parent lacks must stay unset, not turn into an empty model or
        // list.
        QVERIFY(!model.parent->parent);
        QVERIFY(!model.parent->children);
        QCOMPARE(model.path, std::optional(QList<qint64>{1, 2}));
        QCOMPARE(model.breadCrumb,
                 std::optional(QStringList{QStringLiteral("Root"), QStringLiteral("Reading")}));
        QVERIFY(model.isPublic);
        QCOMPARE(model.position, 2.25);
        QCOMPARE(model.shareToken, std::optional(QStringLiteral("tok")));
        QVERIFY(model.pinned);
        QVERIFY(!model.isRoot());
    }

    // An explicit null must read the same as a missing key: the flags become false, the position
    // 0, and the optional fields stay unset.
    void fromJsonDefaults_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing") << QByteArray(R"({"id": 1})");
        QTest::newRow("null") << QByteArray(
            R"({"id": 1, "public": null, "pinned": null, "position": null, "parent": null,
                "path": null, "breadcrumb": null, "children": null, "created_at": null})");
    }

    void fromJsonDefaults() {
        QFETCH(QByteArray, json);
        const auto model = CollectionModel::fromJson(parse(json));
        QVERIFY(!model.isPublic);
        QVERIFY(!model.pinned);
        QCOMPARE(model.position, 0.0);
        QVERIFY(!model.parent);
        QVERIFY(!model.path);
        QVERIFY(!model.breadCrumb);
        QVERIFY(!model.children);
        QVERIFY(!model.createdAt);
        QVERIFY(model.isRoot());
    }

    void fromJsonPositionFromAnyNumber_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("position");
        QTest::newRow("integer") << QByteArray(R"({"position": 3})") << 3.0;
        // Negative positions are kept as they are, not clamped to zero.
        QTest::newRow("real") << QByteArray(R"({"position": -1.5})") << -1.5;
    }

    void fromJsonPositionFromAnyNumber() {
        QFETCH(QByteArray, json);
        QFETCH(double, position);
        QCOMPARE(CollectionModel::fromJson(parse(json)).position, position);
    }

    // Each row breaks one key, so a failure names the field concerned. A wrong kind must raise an
    // error instead of being converted: "5" is not an id, and 5.5 must not be cut to 5. The last
    // row checks that an error inside a nested child reaches the caller.
    void fromJsonRejectsWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as text") << QByteArray(R"({"id": "5"})");
        QTest::newRow("id not whole") << QByteArray(R"({"id": 5.5})");
        QTest::newRow("date not ISO") << QByteArray(R"({"created_at": "soon"})");
        QTest::newRow("parent as number") << QByteArray(R"({"parent": 3})");
        QTest::newRow("path of texts") << QByteArray(R"({"path": ["a"]})");
        QTest::newRow("breadcrumb of numbers") << QByteArray(R"({"breadcrumb": [1]})");
        QTest::newRow("children not objects") << QByteArray(R"({"children": [1]})");
        QTest::newRow("children not a list") << QByteArray(R"({"children": {}})");
        QTest::newRow("public as text") << QByteArray(R"({"public": "yes"})");
        QTest::newRow("position as text") << QByteArray(R"({"position": "1"})");
        QTest::newRow("bad child deep down") << QByteArray(R"({"children": [{"id": "x"}]})");
    }

    void fromJsonRejectsWrongKinds() {
        QFETCH(QByteArray, json);
        // Parsed outside the macro, so that the expected exception can come from fromJson alone.
        const auto object = parse(json);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, CollectionModel::fromJson(object));
    }

    void localJsonRoundTrip_data() {
        QTest::addColumn<CollectionModel>("model");
        QTest::newRow("empty") << CollectionModel{};
        QTest::newRow("name only") << named(8, QStringLiteral("Only"));
        QTest::newRow("full, nested") << fullCollection();
        // Empty differs from unset: an empty path has to be written as a list and come back as
        // one, whereas an absent path leaves no key.
        auto emptyLists = named(9, QString());
        emptyLists.path = QList<qint64>{};
        emptyLists.breadCrumb = QStringList{};
        emptyLists.children = QList<CollectionModel>{};
        QTest::newRow("empty lists and name") << emptyLists;
    }

    void localJsonRoundTrip() {
        QFETCH(CollectionModel, model);
        QCOMPARE(CollectionModel::fromJson(model.toLocalJson()), model);
    }

    void localJsonWritesOnlyPresentKeys() {
        const auto json = CollectionModel{}.toLocalJson();
        // The flags and the position are plain values, so even an empty model writes these three
        // keys, while unset optionals leave none. Comparing the whole object also catches a key
        // too many.
        QCOMPARE(json, parse(R"({"public": false, "position": 0, "pinned": false})"));
    }

    void toJsonWritesInsertBody() {
        // The sample has a creation date and children, yet neither may appear in this body, and
        // its parent shrinks to parent_id 1. The user id comes from the argument, not from the
        // model.
        const auto json = fullCollection().toJson(QStringLiteral("user-1"));
        QCOMPARE(json, parse(R"({
            "id": 2, "name": "Reading", "user_id": "user-1", "parent_id": 1, "path": [1, 2],
            "breadcrumb": ["Root", "Reading"], "icon": "📚", "public": true,
            "position": 2.25, "share_token": "tok", "pinned": true})"));
    }

    // Unlike the local form, this body writes unset values as null. The exceptions are id and
    // share_token, whose keys must be missing altogether, which the exact comparison checks.
    void toJsonOfNewRoot() {
        const auto json = CollectionModel{}.toJson(std::nullopt);
        QCOMPARE(json, parse(R"({
            "name": null, "user_id": null, "parent_id": null, "path": null,
            "breadcrumb": null, "icon": null, "public": false, "position": 0,
            "pinned": false})"));
        // isDouble holds for whole numbers too, so this confirms that 0 is written as a JSON
        // number and not as text.
        QVERIFY(json.value(QStringLiteral("position")).isDouble());
    }

    // The parent's id decides, not the mere presence of a parent: with an unsaved parent, as in
    // the second row, the model still counts as a root.
    void isRoot_data() {
        QTest::addColumn<CollectionModel>("model");
        QTest::addColumn<bool>("root");
        QTest::newRow("no parent") << named(1, QStringLiteral("a")) << true;
        auto unsavedParent = named(2, QStringLiteral("b"));
        unsavedParent.parent = CollectionModel{};
        QTest::newRow("parent without id") << unsavedParent << true;
        auto child = named(3, QStringLiteral("c"));
        child.parent = named(1, QStringLiteral("a"));
        QTest::newRow("parent with id") << child << false;
    }

    void isRoot() {
        QFETCH(CollectionModel, model);
        QFETCH(bool, root);
        QCOMPARE(model.isRoot(), root);
    }

    // Arguments left out keep their values, so a call without arguments must equal the source. The
    // expected model is the source with the same three fields replaced, so a change to a fourth
    // field would fail the comparison.
    void copyWithReplacesOnlyGivenValues() {
        const auto model = fullCollection();
        QCOMPARE(model.copyWith(), model);

        const QList<CollectionModel> children{named(10, QStringLiteral("New"))};
        const auto copy = model.copyWith(QStringLiteral("Renamed"), children,
                                         QStringList{QStringLiteral("Renamed")});
        auto expected = model;
        expected.name = QStringLiteral("Renamed");
        expected.children = children;
        expected.breadCrumb = QStringList{QStringLiteral("Renamed")};
        QCOMPARE(copy, expected);
    }

    // Two separate builds must be equal by value. Then one name inside the parent changes, which a
    // comparison of ids alone would miss, since the parent keeps id 1.
    void equalityIsDeep() {
        auto a = fullCollection();
        auto b = fullCollection();
        QCOMPARE(a, b);
        auto parent = *b.parent;
        parent.name = QStringLiteral("Other");
        b.parent = parent;
        QVERIFY(a != b);
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCollectionModel)
#include "tst_collection_model.moc"
