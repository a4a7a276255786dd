/*
 * Pins how an ItemModel is read from backend rows and written to the body sent back, and how the
 * model derives a title from its link and an icon from its platform. Reading is strict about kinds
 * but accepts missing and null values, and writing is deliberately not its mirror image: dates are
 * dropped and the collection shrinks to an id. The tables state one rule per row, while fullItem
 * is the shared sample for whole-model comparisons. The last tests cover the item categories and
 * the filter, whose copy must tell "keep this value" from "clear it".
 */
#include "core/helpers/json_read.h"
#include "modules/auth/data/profile_store.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_filter_model.h"
#include "support/test_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace brinka;

namespace {

// Has to agree field by field with rows/item.json, so a value changed here must be changed in that
// file too. The body, round-trip and copy tests build on the same item, and the link's status and
// check time are left unset.
ItemModel fullItem() {
    ItemModel item;
    item.id = QStringLiteral("42");
    item.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    item.updatedAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC);
    item.url = QStringLiteral("https://www.example.com/a");
    item.title = QStringLiteral("Example");
    item.description = QStringLiteral("A page");
    item.thumbnailUrl = QStringLiteral("user/1.png");
    item.contentType = QStringLiteral("article");
    item.tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    CollectionModel collection;
    // A whole number, unlike the item's own id above, which is text.
    collection.id = 7;
    collection.name = QStringLiteral("Reading");
    item.collection = collection;
    item.platform = QStringLiteral("example.com");
    item.relatedLinks = QStringList{QStringLiteral("https://other.org")};
    item.color = QStringLiteral("#FF6B6B");
    item.isPinned = true;
    // The update time a second time, kept as text. It names the same moment as updatedAt, 04:05:06
    // UTC on 3 February 2025.
    item.updatedAtExact = QStringLiteral("2025-02-03T04:05:06Z");
    return item;
}

} // namespace

class TestItemModel : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and data row, and leaves the next one without a registered
    // profile.
    void cleanup() { clearProfile(); }

    void fromJsonReadsBackendRow() {
        // Every column set, as the backend sends a row.
        const auto item =
            ItemModel::fromJson(testing::testJsonObject(QStringLiteral("rows/item.json")));
        QCOMPARE(item, fullItem());
    }

    // Two questions are kept apart here: whether a value is there, and what it contains. A missing
    // or null "tags" gives no list, while [] gives a list with 0 entries; likewise an empty object
    // for "collection" gives a collection that is present but has no values.
    void fromJsonOptionalValues_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isPinned");
        QTest::addColumn<bool>("hasTags");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<bool>("hasCollection");

        QTest::newRow("keys missing") << QByteArray("{}") << false << false << 0 << false;
        QTest::newRow("nulls") << QByteArray(R"({"is_pinned": null, "tags": null,
            "collection": null, "created_at": null})")
                               << false << false << 0 << false;
        QTest::newRow("empty list stays a list")
            << QByteArray(R"({"tags": [], "is_pinned": false})") << false << true << 0 << false;
        QTest::newRow("pinned with collection")
            << QByteArray(R"({"is_pinned": true, "tags": ["x"], "collection": {}})") << true << true
            << 1 << true;
    }

    void fromJsonOptionalValues() {
        QFETCH(QByteArray, json);
        QFETCH(bool, isPinned);
        QFETCH(bool, hasTags);
        QFETCH(int, tagCount);
        QFETCH(bool, hasCollection);

        const auto item = ItemModel::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(item.isPinned, isPinned);
        QCOMPARE(item.tags.has_value(), hasTags);
        // The size is read only when a list is there, because dereferencing an empty optional is
        // undefined; for the other rows the expected 0 is just a filler.
        if (hasTags)
            QCOMPARE(item.tags->size(), tagCount);
        QCOMPARE(item.collection.has_value(), hasCollection);
        // None of the rows gives a creation date or related links, so both must be unset
        // throughout, including for the explicit null date.
        QVERIFY(!item.createdAt);
        QVERIFY(!item.relatedLinks);
    }

    // The backend may send the id as a number or as text, and the model holds text in both cases.
    // Seven digits are a useful length: QString::number on a double keeps six significant digits
    // by default and would give 1.23457e+06 instead of 1234567.
    void fromJsonIdAsText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::newRow("number") << QByteArray(R"({"id": 1234567})") << QStringLiteral("1234567");
        QTest::newRow("text") << QByteArray(R"({"id": "abc-1"})") << QStringLiteral("abc-1");
    }

    void fromJsonIdAsText() {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QCOMPARE(ItemModel::fromJson(QJsonDocument::fromJson(json).object()).id, id);
    }

    // Each row breaks one key and must raise an error, with no attempt to convert. 1700000000
    // would make a plausible Unix time, but a date has to be ISO text, and "true" is not accepted
    // for a flag. The row with the text id shows that the collection's stricter rule applies
    // inside an item as well: "7" would be fine as the item's own id.
    void fromJsonRejectsWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("date as number") << QByteArray(R"({"created_at": 1700000000})");
        QTest::newRow("date not ISO") << QByteArray(R"({"updated_at": "yesterday"})");
        QTest::newRow("pinned as text") << QByteArray(R"({"is_pinned": "true"})");
        QTest::newRow("tag not text") << QByteArray(R"({"tags": ["a", 1]})");
        QTest::newRow("tags not a list") << QByteArray(R"({"tags": "a"})");
        QTest::newRow("collection as text") << QByteArray(R"({"collection": "Reading"})");
        QTest::newRow("collection as list") << QByteArray(R"({"collection": [1]})");
        QTest::newRow("collection with text id") << QByteArray(R"({"collection": {"id": "7"}})");
        QTest::newRow("url as number") << QByteArray(R"({"url": 5})");
        QTest::newRow("link status as flag") << QByteArray(R"({"link_status": true})");
        QTest::newRow("check time not ISO") << QByteArray(R"({"link_checked_at": "today"})");
    }

    // The link's health as the backend wrote it; a row from before it had
    // any is simply unknown and never checked.
    void fromJsonReadsLinkHealth() {
        const auto gone = ItemModel::fromJson(
            QJsonDocument::fromJson(
                R"({"link_status": "gone", "link_checked_at": "2030-01-02T03:04:05.123456+00:00"})")
                .object());
        QCOMPARE(gone.linkStatus, QStringLiteral("gone"));
        QVERIFY(gone.linkGone());
        // The text carries microseconds and QDateTime holds milliseconds, so the comparison drops
        // the fraction and uses whole seconds. It also checks that the offset +00:00 is read as
        // UTC.
        QCOMPARE(gone.linkCheckedAt->toSecsSinceEpoch(),
                 QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch());
        // Null must leave both values unset, and an unknown status must not count as a gone link.
        const auto unknown = ItemModel::fromJson(
            QJsonDocument::fromJson(R"({"link_status": null, "link_checked_at": null})").object());
        QCOMPARE(unknown.linkStatus, std::nullopt);
        QCOMPARE(unknown.linkCheckedAt, std::nullopt);
        QVERIFY(!unknown.linkGone());
    }

    void fromJsonRejectsWrongKinds() {
        QFETCH(QByteArray, json);
        // Parsed before the check, so the exception can come from fromJson alone.
        const auto object = QJsonDocument::fromJson(json).object();
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, ItemModel::fromJson(object));
    }

    // The whole object is compared, so an extra key fails as surely as a missing one. The sample's
    // two dates must therefore be absent, and its collection appears as parent_id 7 without a
    // name. Note the key relatedLinks: it is spelled differently from its neighbours, and fromJson
    // has to read the same spelling for the round trip below to hold.
    void toJsonWritesBackendBody() {
        const auto json = fullItem().toJson(QStringLiteral("user-1"));
        const QJsonObject expected{
            {"id", "42"},
            {"user_id", "user-1"},
            {"url", "https://www.example.com/a"},
            {"title", "Example"},
            {"description", "A page"},
            {"thumbnail_url", "user/1.png"},
            {"content_type", "article"},
            {"tags", QJsonArray{"a", "b"}},
            {"parent_id", 7},
            {"platform", "example.com"},
            {"relatedLinks", QJsonArray{"https://other.org"}},
            {"color", "#FF6B6B"},
            {"is_pinned", true},
        };
        QCOMPARE(json, expected);
    }

    void toJsonOfUnsavedItem() {
        ItemModel item;
        item.url = QStringLiteral("www.news.example.org/story");
        const auto json = item.toJson(std::nullopt);
        QVERIFY(!json.contains(QStringLiteral("id")));
        const QStringList alwaysThere{QStringLiteral("user_id"), QStringLiteral("parent_id"),
                                      QStringLiteral("tags"), QStringLiteral("color")};
        // Two checks per key, so that a failure tells a missing key from one with an unexpected
        // value; the message names the key.
        for (const auto& key : alwaysThere) {
            QVERIFY2(json.contains(key), qPrintable(key));
            QVERIFY2(json.value(key).isNull(), qPrintable(key));
        }
        QCOMPARE(json.value(QStringLiteral("is_pinned")), QJsonValue(false));
        QCOMPARE(json.value(QStringLiteral("title")),
                 QJsonValue(QStringLiteral("news.example.org")));
        QVERIFY(!json.contains(QStringLiteral("created_at")));
        QVERIFY(!json.contains(QStringLiteral("updated_at")));
        QVERIFY(!json.contains(QStringLiteral("deleted_at")));
    }

    // The host replaces a title that is unset, not one that is empty. An optional holding an empty
    // string counts as the user's own title and is written as it is, even though a link is
    // available.
    void toJsonTitle_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<QString>("written");
        QTest::newRow("own title")
            << std::optional<QString>(QStringLiteral("Mine"))
            << std::optional<QString>(QStringLiteral("https://a.com")) << QStringLiteral("Mine");
        QTest::newRow("empty title is kept")
            << std::optional<QString>(QString())
            << std::optional<QString>(QStringLiteral("https://a.com")) << QString();
        QTest::newRow("no title: host")
            << std::optional<QString>()
            << std::optional<QString>(QStringLiteral("https://www.a.com/x"))
            << QStringLiteral("a.com");
        QTest::newRow("no title, no url")
            << std::optional<QString>() << std::optional<QString>() << QString();
    }

    void toJsonTitle() {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, url);
        QFETCH(QString, written);
        ItemModel item;
        item.title = title;
        item.url = url;
        const auto value = item.toJson(std::nullopt).value(QStringLiteral("title"));
        // Checked before the text is compared, because toString() turns a JSON null into an empty
        // string as well. Without this, the row with neither title nor link would also pass for a
        // null title.
        QVERIFY(value.isString());
        QCOMPARE(value.toString(), written);
    }

    void jsonRoundTripKeepsWhatTheBodyCarries() {
        // The body carries no dates and names the collection by id only.
        auto expected = fullItem();
        expected.createdAt.reset();
        expected.updatedAt.reset();
        // This text is read from the update date too, so it is lost along with it.
        expected.updatedAtExact.reset();
        // The body does contain parent_id 7, but fromJson builds no collection from a bare id, so
        // the expected item has none.
        expected.collection.reset();
        QCOMPARE(ItemModel::fromJson(fullItem().toJson(QStringLiteral("user-1"))), expected);
    }

    void titleFallback_data() {
        QTest::addColumn<std::optional<QString>>("url");
        QTest::addColumn<QString>("fallback");
        auto row = [](const char* name, std::optional<QString> url, const char* fallback) {
            QTest::newRow(name) << url << QString::fromUtf8(fallback);
        };
        row("absent", std::nullopt, "");
        row("empty", QString(), "");
        row("with scheme", QStringLiteral("https://www.example.com/path?q=1"), "example.com");
        row("without scheme", QStringLiteral("www.example.com/path"), "example.com");
        row("bare host", QStringLiteral("example.com"), "example.com");
        row("sub-domain kept", QStringLiteral("https://blog.example.com"), "blog.example.com");
        row("www only at the start", QStringLiteral("http://news.www.example.com"),
            "news.www.example.com");
        row("other scheme", QStringLiteral("ftp://www.files.org/x"), "files.org");
        row("upper-case host", QStringLiteral("https://WWW.Example.COM"), "example.com");
        row("with port", QStringLiteral("http://www.local.test:8080/x"), "local.test");
        row("no host", QStringLiteral("https://"), "");
        row("not a link", QStringLiteral("not a link"), "");
    }

    void titleFallback() {
        QFETCH(std::optional<QString>, url);
        QFETCH(QString, fallback);
        ItemModel item;
        item.url = url;
        QCOMPARE(item.titleFallback(), fallback);
    }

    // A platform is matched as a whole name against known aliases, ignoring case, and whatever
    // does not match gets the globe. Parts of a name do not count: YOUTUBE.COM finds its icon, but
    // m.youtube.com does not.
    void platformIconMapping_data() {
        QTest::addColumn<std::optional<QString>>("platform");
        QTest::addColumn<QString>("icon");
        const auto youtube = QStringLiteral("assets/icons/youtube-color-svgrepo-com.svg");
        const auto x = QStringLiteral("assets/icons/Xcom.svg");
        const auto globe = QStringLiteral("assets/icons/globe-svgrepo-com.svg");
        auto row = [](const char* platform, const QString& icon) {
            QTest::newRow(platform) << std::optional<QString>(QString::fromUtf8(platform)) << icon;
        };
        row("YouTube", youtube);
        row("yt", youtube);
        row("YOUTUBE.COM", youtube);
        row("m.youtube.com", globe);
        // A short-link host of the same service, yet not one of its aliases, so it gets the globe.
        row("youtu.be", globe);
        row("Vimeo", QStringLiteral("assets/icons/vimeo-video-svgrepo-com.svg"));
        row("vi", QStringLiteral("assets/icons/vimeo-video-svgrepo-com.svg"));
        row("X", x);
        row("x.com", x);
        row("Twitter.com", x);
        // The long form, brackets included, is an alias of its own; the next row repeats it in
        // another case.
        row("X (formerly Twitter)", x);
        row("x (FORMERLY twitter)", x);
        row("mobile.twitter.com", globe);
        row("fb", QStringLiteral("assets/icons/facebook-color-svgrepo-com.svg"));
        row("LinkedIn", QStringLiteral("assets/icons/linkedin-svgrepo-com.svg"));
        row("instagram.com", QStringLiteral("assets/icons/instagram-1-svgrepo-com.svg"));
        row("TikTok", QStringLiteral("assets/icons/brand-tiktok-sq-svgrepo-com.svg"));
        row("wa", QStringLiteral("assets/icons/whatsapp-svgrepo-com.svg"));
        row("Telegram", QStringLiteral("assets/icons/telegram-svgrepo-com.svg"));
        // The bare name matches in the row above, but this domain does not: a name and its .com or
        // .org form are separate aliases.
        row("telegram.org", globe);
        row("Medium", globe);
        row("", globe);
        // Added without the helper, which wraps its text in an optional and so cannot express an
        // unset platform.
        QTest::newRow("absent") << std::optional<QString>() << globe;
    }

    void platformIconMapping() {
        QFETCH(std::optional<QString>, platform);
        QFETCH(QString, icon);
        ItemModel item;
        item.platform = platform;
        QCOMPARE(item.platformIcon(), icon);
    }

    void copyWithCollection() {
        const auto item = fullItem();
        // An unset argument means "keep the collection", so this call returns an equal item and
        // cannot be used to take an item out of its collection.
        QCOMPARE(item.copyWith(std::nullopt), item);

        CollectionModel other;
        other.id = 9;
        const auto moved = item.copyWith(other);
        QCOMPARE(moved.collection, std::optional(other));
        // The expected item is the source with one field replaced, so a value lost in the copy
        // would show up here.
        auto expected = item;
        expected.collection = other;
        QCOMPARE(moved, expected);
    }

    // Fixes both the text and the number of each category. Inserting a new category before an
    // existing one shifts the numbers after it and fails these rows; adding it at the end does
    // not.
    void categoryText_data() {
        QTest::addColumn<ItemCategory>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("all") << ItemCategory::All << QStringLiteral("ItemCategory.all") << 0;
        QTest::newRow("pinned") << ItemCategory::Pinned << QStringLiteral("ItemCategory.pinned")
                                << 1;
        QTest::newRow("unsorted") << ItemCategory::Unsorted
                                  << QStringLiteral("ItemCategory.unsorted") << 2;
        QTest::newRow("none") << ItemCategory::None << QStringLiteral("ItemCategory.none") << 3;
        QTest::newRow("broken") << ItemCategory::Broken << QStringLiteral("ItemCategory.broken")
                                << 4;
    }

    void categoryText() {
        QFETCH(ItemCategory, category);
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(toString(category), text);
        QCOMPARE(int(category), index);
    }

    // The category is replaced by a plain value, but the parent and the search text are passed as
    // functions, because they can be unset themselves: a missing function keeps the value, and a
    // function that returns nothing clears it. ItemCategory::None is a category in its own right
    // and does not mean "not given".
    void filterCopyWith() {
        ItemsFilterModel filter;
        filter.searchQ = QStringLiteral("news");
        filter.parentId = 5;
        filter.itemCategory = ItemCategory::None;

        QCOMPARE(filter.copyWith(), filter);

        // Both functions return an unset value, so the parent 5 and the text "news" are cleared.
        // With the category back at All, the result must equal a new filter, which also pins All
        // as the default.
        const auto cleared = filter.copyWith(
            ItemCategory::All, [] { return std::optional<qint64>(); },
            [] { return std::optional<QString>(); });
        QCOMPARE(cleared, ItemsFilterModel{});

        // The unset category and the empty function both mean "keep", so None and 5 stay, while
        // the search text changes from "news" to "x".
        const auto searched =
            filter.copyWith(std::nullopt, {}, [] { return std::optional(QStringLiteral("x")); });
        QCOMPARE(searched.searchQ, std::optional(QStringLiteral("x")));
        QCOMPARE(searched.parentId, std::optional<qint64>(5));
        QCOMPARE(searched.itemCategory, ItemCategory::None);
    }
};

// These tests read and write plain values and need no window system, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestItemModel)
#include "tst_item_model.moc"
