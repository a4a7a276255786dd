/*
 * Holds the SQL that stores, reads and selects rows of item_contents, with which columns are NULL
 * telling the forms of a row apart. A failed fetch leaves a row without extracted_at, a written
 * copy replaces it and clears the failure, and a confirmed send clears pending. Stripping the text
 * for the setting keeps extracted_at, so the selection of items to fetch passes such a row over.
 * The setting becomes one SQL condition shared by selection, sync and pruning, so the three agree
 * on what is kept.
 */
#include "modules/items/data/item_contents_table.h"

#include "core/database/sqlite_connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace brinka::item_contents_mirror {

namespace {

// The order is a contract: contentAt reads these 17 columns by position from 0, and write binds
// the first 14 from 1 and fills the last three with literals. A column added or moved here must be
// moved in both.
const char* const kColumns =
    "item_id, body, blocks_json, title, byline, published_at, language, direction, lead_image, "
    "word_count, extracted_at, extractor_version, updated_at, pending, attempts, retry_at, failure";

// An invalid date becomes NULL, so `extracted_at IS NULL` in the queries means the same as an
// invalid extractedAt in ItemContent::state().
std::optional<qint64> msecsOf(const QDateTime& date) {
    return date.isValid() ? std::optional(date.toMSecsSinceEpoch()) : std::nullopt;
}

QDateTime dateOf(const std::optional<qint64>& msecs) {
    return msecs ? QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC) : QDateTime();
}

void bindOptText(SqliteStatement& s, int index, const QString& text) {
    if (text.isEmpty())
        s.bindNull(index);
    else
        s.bindText(index, text);
}

void bindOptInt(SqliteStatement& s, int index, const std::optional<qint64>& value) {
    if (value)
        s.bindInt(index, *value);
    else
        s.bindNull(index);
}

// Expects a statement that selected kColumns and stands on a row; it must run before the statement
// is reset.
ItemContent contentAt(const SqliteStatement& s) {
    ItemContent content;
    content.itemId = s.textAt(0);
    Article& article = content.article;
    article.text = s.textAt(1);
    // Text that does not parse as a JSON array gives an empty array, and so an article without
    // blocks, not an error.
    article.blocks = article_json::fromJson(QJsonDocument::fromJson(s.textAt(2).toUtf8()).array());
    article.title = s.textAt(3);
    article.byline = s.textAt(4);
    article.published = dateOf(s.optIntAt(5));
    article.language = s.textAt(6);
    article.direction =
        s.textAt(7) == QLatin1String("rtl") ? Qt::RightToLeft : Qt::LeftToRight;
    article.leadImage = s.textAt(8);
    article.wordCount = int(s.intAt(9));
    article.readingMinutes = articleReadingMinutes(article.wordCount);
    content.extractedAt = dateOf(s.optIntAt(10));
    content.extractorVersion = int(s.intAt(11));
    content.updatedAt = s.textAt(12);
    content.pending = s.intAt(13) != 0;
    content.attempts = int(s.intAt(14));
    content.retryAt = dateOf(s.optIntAt(15));
    content.failure = s.textAt(16);
    return content;
}

// The items the setting keeps the copies of, as a condition on `column`.
QString keptCondition(CopiesKept kept, const QString& column) {
    // All and None become the constants 1 and 0, so callers can put the result after AND or NOT
    // whatever the setting.
    switch (kept) {
    case CopiesKept::All:
        return QStringLiteral("1");
    case CopiesKept::None:
        return QStringLiteral("0");
    case CopiesKept::NewestAndPinned:
        break;
    }
    // The newest items sit in a subquery of their own because SQLite takes ORDER BY and LIMIT only
    // at the end of a whole UNION. Pinned items do not use up extra places: with 1,500 live items
    // and 20 pinned, 5 of them among the newest 1,000, 1,015 are kept. Deleted items match neither
    // half.
    return QStringLiteral("%1 IN (SELECT id FROM items_table WHERE deleted_at IS NULL AND "
                          "is_pinned = 1 UNION ALL SELECT id FROM (SELECT id FROM items_table "
                          "WHERE deleted_at IS NULL ORDER BY created_order DESC, id_order DESC "
                          "LIMIT %2))")
        .arg(column)
        .arg(kNewestKept);
}

// Items with an address, no copy (nor a copy kept elsewhere), and no fetch
// due later or tried too often.
QString withoutCopyFrom(CopiesKept kept) {
    // Leaves one `?` for the current time in milliseconds, which callers bind first. The LEFT JOIN
    // keeps items without a row; a NULL retry_at counts as 0 and is due at once. After 4 failed
    // fetches the attempts test drops the item.
    return QStringLiteral("FROM items_table i LEFT JOIN item_contents c ON c.item_id = i.id "
                          "WHERE i.deleted_at IS NULL AND ifnull(i.url, '') <> '' AND "
                          "(c.item_id IS NULL OR (c.extracted_at IS NULL AND c.attempts < %1 AND "
                          "ifnull(c.retry_at, 0) <= ?)) AND %2")
        .arg(ItemContentRepository::kMaxAttempts)
        .arg(keptCondition(kept, QStringLiteral("i.id")));
}

} // namespace

// Each further failure shifts by two bits, which is four times the wait: attempts 1, 2, 3 and 4
// give 15, 60, 240 and 960 minutes. The clamp keeps the shift from going negative for 0 attempts
// and stops the growth at 9.
QDateTime nextTry(const QDateTime& now, int attempts) {
    // 15 minutes, then an hour, then 4 hours, ...
    const qint64 minutes = 15LL << (2 * std::clamp(attempts - 1, 0, 8));
    return now.addSecs(minutes * 60);
}

// A row of failed fetches is returned too, with state Missing; callers that want a copy must check
// extractedAt, as readMany does.
std::optional<ItemContent> read(SqliteConnection& c, const QString& itemId) {
    auto& s = c.prepare(QStringLiteral("SELECT %1 FROM item_contents WHERE item_id = ? AND NOT "
                                       "(extracted_at IS NOT NULL AND blocks_json IS NULL)")
                            .arg(QLatin1String(kColumns)));
    s.bindText(1, itemId);
    std::optional<ItemContent> found;
    if (s.step())
        found = contentAt(s);
    // An unreset SELECT would keep its read open on the connection, so it is reset once the row
    // has been copied out.
    s.reset();
    return found;
}

// Tests the very condition that read excludes; the two have to change together.
bool isKeptElsewhere(SqliteConnection& c, const QString& itemId) {
    auto& s = c.prepare(QStringLiteral("SELECT 1 FROM item_contents WHERE item_id = ? AND "
                                       "extracted_at IS NOT NULL AND blocks_json IS NULL"));
    s.bindText(1, itemId);
    const bool found = s.step();
    s.reset();
    return found;
}

QList<ItemContent> readMany(SqliteConnection& c, const QStringList& itemIds) {
    QList<ItemContent> found;
    for (const auto& id : itemIds) {
        // Leaves out unknown items, failed fetches and copies not kept here, so the result can be
        // shorter than itemIds. Pages found to have no article are included.
        if (auto content = read(c, id); content && content->extractedAt.isValid())
            found.append(std::move(*content));
    }
    return found;
}

// Overwrites even a copy still waiting to be sent, so a caller that must spare one checks first,
// as storeSynced does. The `pending` argument decides the flag; content.pending, attempts, retryAt
// and failure are ignored.
void write(SqliteConnection& c, const ItemContent& content, bool pending) {
    // An upsert, not a replace: a row replaced would leave the triggers of
    // an index over the table unaware of the old row going.
    auto& s = c.prepare(
        QStringLiteral(
            "INSERT INTO item_contents (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
            "NULL, NULL) ON CONFLICT (item_id) DO UPDATE SET body = excluded.body, blocks_json = "
            "excluded.blocks_json, title = excluded.title, byline = excluded.byline, "
            "published_at = excluded.published_at, language = excluded.language, direction = "
            "excluded.direction, lead_image = excluded.lead_image, word_count = "
            "excluded.word_count, extracted_at = excluded.extracted_at, extractor_version = "
            "excluded.extractor_version, updated_at = excluded.updated_at, pending = "
            "excluded.pending, attempts = 0, retry_at = NULL, failure = NULL")
            .arg(QLatin1String(kColumns)));
    const Article& article = content.article;
    s.bindText(1, content.itemId);
    bindOptText(s, 2, article.text);
    // An article without blocks is stored as "[]", not NULL, since NULL beside an extracted_at
    // marks a copy not kept here.
    s.bindText(3, QString::fromUtf8(QJsonDocument(article_json::toJson(article.blocks))
                                        .toJson(QJsonDocument::Compact)));
    bindOptText(s, 4, article.title);
    bindOptText(s, 5, article.byline);
    bindOptInt(s, 6, msecsOf(article.published));
    bindOptText(s, 7, article.language);
    s.bindText(8, article.direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                       : QStringLiteral("ltr"));
    bindOptText(s, 9, article.leadImage);
    s.bindInt(10, article.wordCount);
    bindOptInt(s, 11, msecsOf(content.extractedAt));
    s.bindInt(12, content.extractorVersion);
    bindOptText(s, 13, content.updatedAt);
    s.bindInt(14, pending ? 1 : 0);
    s.run();
}

namespace {

bool itemKept(SqliteConnection& c, const QString& itemId, CopiesKept kept) {
    // All and None are answered without SQL, as their condition has no `?` to bind the id to.
    if (kept != CopiesKept::NewestAndPinned)
        return kept == CopiesKept::All;
    auto& s = c.prepare(QStringLiteral("SELECT %1").arg(keptCondition(kept, QStringLiteral("?"))));
    s.bindText(1, itemId);
    const bool yes = s.step() && s.intAt(0) != 0;
    s.reset();
    return yes;
}

} // namespace

QStringList storeSynced(SqliteConnection& c, const QList<ItemContent>& rows, CopiesKept kept) {
    auto& known = c.prepare(QStringLiteral(
        "SELECT (SELECT count(*) FROM items_table WHERE id = ?1 AND deleted_at IS NULL), "
        "(SELECT pending FROM item_contents WHERE item_id = ?1)"));
    auto& strip = c.prepare(QStringLiteral(
        "UPDATE item_contents SET body = NULL, blocks_json = NULL WHERE item_id = ?"));
    QStringList written;
    for (const auto& row : rows) {
        known.bindText(1, row.itemId);
        // A SELECT of two subqueries gives one row even when both find nothing, so the pending
        // value can be read for an unknown item as well. Both values are taken before the reset.
        const bool hasItem = known.step() && known.intAt(0) > 0;
        const bool pending = known.optIntAt(1).value_or(0) != 0;
        known.reset();
        if (!hasItem || pending)
            continue;
        write(c, row, false);
        // Written whole first and stripped after, so the title, size and times are stored and the
        // item is not fetched again. Its id is still returned.
        if (!itemKept(c, row.itemId, kept)) {
            strip.bindText(1, row.itemId);
            strip.run();
        }
        written.append(row.itemId);
    }
    return written;
}

// A newer copy may be written while this one is on its way, so the row must still match what was
// sent. If the copy of 10:00 was sent and one of 10:05 replaced it, extracted_at differs, no row
// changes and the newer copy stays pending.
void markSent(SqliteConnection& c, const QString& itemId, const ItemContent& sent,
              const QString& updatedAt) {
    auto& s = c.prepare(QStringLiteral(
        "UPDATE item_contents SET pending = 0, updated_at = ? WHERE item_id = ? AND pending = 1 "
        "AND extracted_at IS ? AND extractor_version = ? AND ifnull(body, '') = ?"));
    bindOptText(s, 1, updatedAt);
    s.bindText(2, itemId);
    // Compared with IS, because `=` is not true between two NULLs; body goes through ifnull for
    // the same reason, as write stores empty text as NULL.
    bindOptInt(s, 3, msecsOf(sent.extractedAt));
    s.bindInt(4, sent.extractorVersion);
    s.bindText(5, sent.article.text);
    s.run();
}

// Reads the count, then writes it back one higher, so both steps belong in one transaction. A
// first failure finds no row and stores 1 attempt, due in 15 minutes; a third finds 2 and stores
// 3, due in 4 hours.
void recordFailure(SqliteConnection& c, const QString& itemId, const QString& failure,
                   const QDateTime& now) {
    auto& attempts = c.prepare(QStringLiteral(
        "SELECT attempts, extracted_at IS NOT NULL FROM item_contents WHERE item_id = ?"));
    attempts.bindText(1, itemId);
    int made = 0;
    bool hasCopy = false;
    if (attempts.step()) {
        made = int(attempts.intAt(0));
        hasCopy = attempts.intAt(1) != 0;
    }
    attempts.reset();
    // A copy made before stays: only a missing one counts failed fetches.
    if (hasCopy)
        return;
    auto& s = c.prepare(QStringLiteral(
        "INSERT INTO item_contents (item_id, attempts, retry_at, failure) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (item_id) DO UPDATE SET attempts = excluded.attempts, retry_at = "
        "excluded.retry_at, failure = excluded.failure"));
    s.bindText(1, itemId);
    s.bindInt(2, made + 1);
    s.bindInt(3, nextTry(now, made + 1).toMSecsSinceEpoch());
    bindOptText(s, 4, failure);
    s.run();
}

// Takes the row whatever its form, an unsent copy and the count of failures included. A live item
// with an address that the setting keeps is then due at once.
void remove(SqliteConnection& c, const QString& itemId) {
    auto& s = c.prepare(QStringLiteral("DELETE FROM item_contents WHERE item_id = ?"));
    s.bindText(1, itemId);
    s.run();
}

QStringList idsWithoutCopy(SqliteConnection& c, CopiesKept kept, const QDateTime& now, int limit) {
    auto& s = c.prepare(QStringLiteral("SELECT i.id %1 ORDER BY i.created_order DESC, "
                                       "i.id_order DESC LIMIT ?")
                            .arg(withoutCopyFrom(kept)));
    s.bindInt(1, now.toMSecsSinceEpoch());
    // SQLite reads a negative LIMIT as no limit, so -1 is turned into 0 and gives an empty list.
    s.bindInt(2, std::max(limit, 0));
    QStringList ids;
    while (s.step())
        ids.append(s.textAt(0));
    s.reset();
    return ids;
}

// Uses the same condition as idsWithoutCopy, so items put off until later or out of attempts are
// not counted.
int countWithoutCopy(SqliteConnection& c, CopiesKept kept, const QDateTime& now) {
    auto& s = c.prepare(QStringLiteral("SELECT count(*) %1").arg(withoutCopyFrom(kept)));
    s.bindInt(1, now.toMSecsSinceEpoch());
    const int count = s.step() ? int(s.intAt(0)) : 0;
    s.reset();
    return count;
}

// Works one way: with All nothing is done, and rows stripped earlier stay stripped.
int prune(SqliteConnection& c, CopiesKept kept) {
    if (kept == CopiesKept::All)
        return 0;
    // Rows already stripped are kept out by the blocks_json test, so the count covers just those
    // that lose their text now.
    auto& s = c.prepare(
        QStringLiteral("UPDATE item_contents SET body = NULL, blocks_json = NULL WHERE pending = 0 "
                       "AND extracted_at IS NOT NULL AND blocks_json IS NOT NULL AND NOT (%1)")
            .arg(keptCondition(kept, QStringLiteral("item_id"))));
    s.run();
    // changes() reports on the connection's latest INSERT, UPDATE or DELETE, so no other write may
    // come between the update and this query.
    auto& changes = c.prepare(QStringLiteral("SELECT changes()"));
    const int count = changes.step() ? int(changes.intAt(0)) : 0;
    changes.reset();
    return count;
}

} // namespace brinka::item_contents_mirror
