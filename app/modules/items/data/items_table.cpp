#include "modules/items/data/items_table.h"

#include "core/services/sync/outbox_store.h"
#include "modules/collections/data/collections_table.h"

#include "core/database/folding_tokenizer.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/table_json.h"
#include "core/helpers/json_read.h"
#include "core/helpers/text_folding.h"
#include "core/helpers/url_normalization.h"
#include "modules/items/data/items_schema.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <algorithm>
#include <limits>

namespace brinka {

namespace {

using R = ItemRow;
using W = ItemsTableCompanion;
// items_table: every column named here once (the migrations create them).
const auto kItems = describeTable(
    "items_table", column("id", &R::id, &W::id), column("created_at", &R::createdAt, &W::createdAt),
    column("updated_at", &R::updatedAt, &W::updatedAt),
    column("deleted_at", &R::deletedAt, &W::deletedAt), column("url", &R::url, &W::url),
    column("title", &R::title, &W::title), column("description", &R::description, &W::description),
    column("thumbnail_url", &R::thumbnailUrl, &W::thumbnailUrl),
    column("content_type", &R::contentType, &W::contentType),
    column("tags_json", &R::tagsJson, &W::tagsJson),
    column("collection_json", &R::collectionJson, &W::collectionJson),
    column("collection_id", &R::collectionId, &W::collectionId),
    column("platform", &R::platform, &W::platform),
    column("related_links_json", &R::relatedLinksJson, &W::relatedLinksJson),
    column("color", &R::color, &W::color), column("is_pinned", &R::isPinned, &W::isPinned),
    column("updated_at_exact", &R::updatedAtExact, &W::updatedAtExact),
    column("url_normalized", &R::urlNormalized, &W::urlNormalized),
    column("link_status", &R::linkStatus, &W::linkStatus),
    column("link_checked_at", &R::linkCheckedAt, &W::linkCheckedAt),
    column("edited_at", &R::editedAt, &W::editedAt));

// The stretches of a search between its wildcards that are long enough for
// the trigram index (three characters), as phrases that must all occur.
QString searchPhrases(const QString& query) {
    // Splitting at the LIKE wildcards leaves text that must occur literally: "rust%async_io" gives
    // the runs "rust", "async" and "io", and the result is "rust" AND "async", because "io" is too
    // short for a trigram.
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    QStringList phrases;
    for (const auto& run : query.split(wildcards, Qt::SkipEmptyParts)) {
        // Length is counted in code points, not UTF-16 units, so an emoji stored as a surrogate
        // pair counts as one character. A quote inside a run is doubled, since it would otherwise
        // end the phrase and turn the rest into query syntax.
        if (run.toUcs4().size() >= 3)
            phrases.append(u'"' + QString(run).replace(u'"', QLatin1String("\"\"")) + u'"');
    }
    // Empty when no run reaches three characters; the callers take that to mean the index cannot
    // narrow the search.
    return phrases.join(QLatin1String(" AND "));
}

// Whether the index's phrase match is the LIKE's answer: no wildcards, three
// characters or more, each one ASCII or without case (Arabic, digits,
// emoji). Then the index, which folds every letter's case, and LIKE, which
// folds ASCII only, agree. Otherwise a row with every phrase is only a
// candidate and the LIKE decides.
bool indexAnswers(const QString& query) {
    if (query.contains(u'%') || query.contains(u'_'))
        return false;
    // Fewer than three characters make no phrase, so there is no index result that could stand in
    // for the LIKE.
    const QList<uint> characters = query.toUcs4();
    if (characters.size() < 3)
        return false;
    // "cafe" passes as plain ASCII. "café" does not: é has an upper case, which the index folds
    // and LIKE does not, so the two could find different rows.
    return std::all_of(characters.begin(), characters.end(), [](uint c) {
        return c < 0x80 || (QChar::toLower(c) == c && QChar::toUpper(c) == c);
    });
}

// The rows of the search index a search finds: a WHERE over items_search,
// with its values; empty for no search.
struct SearchMatch {
    // Placeholders in `where` and entries in `values` must match in number and order, because
    // binding goes by position.
    QString where;
    QList<SqliteValue> values;
    bool usesIndex = false;
};

// Gives one of three forms. "ab" is too short for the index and uses LIKE alone; "rust" uses MATCH
// alone; "100%" or "café" uses MATCH to narrow the rows and LIKE to decide among them.
SearchMatch searchMatchOf(const std::optional<ItemsFilterModel>& filter) {
    SearchMatch match;
    if (!filter || !filter->searchQ || filter->searchQ->isEmpty())
        return match;
    // A substring of the title, the description, the address, a tag or the
    // site, case-insensitive; the user's "%" and "_" stay wildcards, as in
    // any LIKE search.
    const QString& query = *filter->searchQ;
    const QString phrases = searchPhrases(query);
    match.usesIndex = !phrases.isEmpty();
    if (match.usesIndex) {
        match.where = QStringLiteral("items_search MATCH ?");
        match.values.append(phrases);
        // Returning here leaves the LIKE out altogether, which is right only while indexAnswers
        // accepts nothing the two would judge differently.
        if (indexAnswers(query))
            return match;
        match.where += QLatin1String(" AND ");
    }
    match.where += QLatin1String("(title LIKE ? OR description LIKE ? OR url LIKE ? OR "
                                 "tags LIKE ? OR platform LIKE ?)");
    // The query goes in unescaped between two "%", so it matches anywhere in a column. One copy is
    // bound for each of the five columns named above; adding a column there means raising the
    // loop's count as well.
    const QString pattern = u'%' + query + u'%';
    for (int i = 0; i < 5; ++i)
        match.values.append(pattern);
    return match;
}

// The WHERE clause of a filter, with its values in order.
struct Condition {
    // Starts with a condition that always applies, so each later part can be added with a leading
    // " AND " without checking whether it is the first.
    QString sql = QStringLiteral(" WHERE deleted_at IS NULL");
    QList<SqliteValue> values;

    // SQLite numbers its placeholders from 1, the list from 0.
    void bindTo(SqliteStatement& statement) const {
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
    }
};

// `broad`: the search finds many rows, so the list's order index is walked
// and each row looked up among them, rather than sorting them all.
Condition conditionOf(const std::optional<ItemsFilterModel>& filter, bool broad = false) {
    Condition condition;
    if (!filter)
        return condition;
    switch (filter->itemCategory) {
    case ItemCategory::All:
        break;
    case ItemCategory::Pinned:
        condition.sql += QLatin1String(" AND is_pinned = 1");
        break;
    case ItemCategory::Unsorted:
        // Tests the column, which toCompanion fills from the collection's own id.
        condition.sql += QLatin1String(" AND collection_id IS NULL");
        break;
    case ItemCategory::None:
        // Without a parent this adds nothing, so the filter matches the same rows as All.
        if (filter->parentId) {
            condition.sql += QLatin1String(" AND collection_id = ?");
            condition.values.append(*filter->parentId);
        }
        break;
    case ItemCategory::Broken:
        // An equality test, so links with no status yet (NULL) are left out.
        condition.sql += QLatin1String(" AND link_status = ?");
        condition.values.append(QString::fromLatin1(ItemModel::kLinkGone));
        break;
    }
    // The search comes after the category, so its values are appended after the category's, in the
    // order their placeholders appear in the text.
    const SearchMatch match = searchMatchOf(filter);
    if (!match.where.isEmpty()) {
        // ("+rowid" keeps the planner off the row id, onto the order index.)
        condition.sql += broad ? QLatin1String(" AND +rowid IN (SELECT rowid FROM items_search "
                                               "WHERE ")
                               : QLatin1String(" AND rowid IN (SELECT rowid FROM items_search "
                                               "WHERE ");
        condition.sql += match.where + u')';
        condition.values += match.values;
    }
    return condition;
}

// The search's words as the readable copies' index takes them: each word
// a phrase (folded by the index's tokenizer), all of them to occur. Empty
// when the search has no word.
QString bodyPhrases(const std::optional<ItemsFilterModel>& filter) {
    if (!filter || !filter->searchQ)
        return {};
    QStringList phrases;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty() && !foldText(word).isEmpty())
            phrases.append(u'"' + word + u'"');
        word.clear();
    };
    for (const char32_t c : filter->searchQ->toUcs4()) {
        if (!isWordCharacter(c)) {
            flush();
            continue;
        }
        word += QString::fromUcs4(&c, 1);
    }
    flush();
    return phrases.join(u' ');
}

// The words around the first of `terms` (folded words) in a copy's text,
// every one of them there marked between kSnippetMarkStart and
// kSnippetMarkEnd, on one line; "…" where the text goes on.
constexpr int kWordsBefore = 6;
constexpr int kWordsAfter = 14;

// `text` (UTF-8) from `offset` on.
QString snippetOf(const QByteArray& text, int offset, const QList<QByteArray>& terms) {
    struct Span {
        int start = 0;
        int end = 0;
        bool hit = false;
    };
    const QByteArray utf8 = text.mid(offset);
    QList<Span> spans;
    qsizetype firstHit = -1;
    bool stopped = false;
    foldWords(utf8, false, [&](const FoldedWord& word) {
        const bool hit = std::any_of(terms.begin(), terms.end(),
                                     [&](const QByteArray& term) { return term == word.folded; });
        if (word.colocated) {
            // Another form of the word just taken.
            if (hit && !spans.isEmpty()) {
                spans.last().hit = true;
                if (firstHit < 0)
                    firstHit = spans.size() - 1;
            }
            return true;
        }
        if (firstHit >= 0 && spans.size() - 1 - firstHit >= kWordsAfter) {
            stopped = true;
            return false;
        }
        if (firstHit < 0 && spans.size() > kWordsBefore)
            spans.removeFirst();
        spans.append({word.start, word.end, hit});
        if (hit && firstHit < 0)
            firstHit = spans.size() - 1;
        return true;
    });
    if (spans.isEmpty())
        return {};
    if (firstHit < 0) {
        // No word of the search in the text (a search by its other fields).
        return QString::fromUtf8(utf8.left(320)).left(160).simplified();
    }
    QByteArray out;
    if (offset + spans.first().start > 0)
        out += "\xe2\x80\xa6 "; // …
    int from = spans.first().start;
    for (const Span& span : std::as_const(spans)) {
        out += utf8.mid(from, span.start - from);
        if (span.hit)
            out += '\x02' + utf8.mid(span.start, span.end - span.start) + '\x03';
        else
            out += utf8.mid(span.start, span.end - span.start);
        from = span.end;
    }
    if (!stopped)
        out += utf8.mid(from); // what follows the last word
    else
        out += " \xe2\x80\xa6";
    QString snippet = QString::fromUtf8(out);
    for (QChar& c : snippet) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return snippet;
}

bool copiesFindMany(SqliteConnection& connection, const QString& phrases, qint64 many);

// bodyPhrases when a readable copy has every word; empty otherwise, so a
// search no copy answers reads the search index alone.
QString copyPhrases(SqliteConnection& connection, const std::optional<ItemsFilterModel>& filter) {
    const QString phrases = bodyPhrases(filter);
    if (phrases.isEmpty() || !copiesFindMany(connection, phrases, 0))
        return {};
    return phrases;
}

// The rows whose readable copy has every word of the search.
const QLatin1String kBodyMatch("id IN (SELECT item_id FROM item_contents_ids WHERE rowid IN "
                               "(SELECT rowid FROM content_search WHERE content_search MATCH ?))");

// Whether the search index's phrases find more than `many` rows: read from
// the index, and no further than that.
bool findsMany(SqliteConnection& connection, const std::optional<ItemsFilterModel>& filter,
               qint64 many) {
    if (!filter || !filter->searchQ || filter->searchQ->isEmpty())
        return false;
    const QString phrases = searchPhrases(*filter->searchQ);
    if (phrases.isEmpty())
        return true;
    auto& statement = connection.prepare(
        QStringLiteral("SELECT 1 FROM items_search WHERE items_search MATCH ? LIMIT 1 OFFSET ?"));
    statement.bindText(1, phrases);
    statement.bind(2, SqliteValue(many));
    const bool found = statement.step();
    statement.reset();
    return found;
}

// Above this many candidates a search walks the list's order.
constexpr qint64 kBroadSearch = 2000;

bool isSearch(const std::optional<ItemsFilterModel>& filter) {
    return filter && filter->searchQ && !filter->searchQ->isEmpty();
}

// A search reads items_search: rows a bulk load left out of it go in first.
// The list's read-only connection cannot add them: its reads are preceded
// by catchUpBeforeSearch on the writer.
void indexBeforeSearch(SqliteConnection& connection,
                       const std::optional<ItemsFilterModel>& filter) {
    if (isSearch(filter) && !connection.isReadOnly())
        ensureSearchIndexed(connection);
}

// Whether more than `many` readable copies have every word: read from the
// index, and no further than that.
bool copiesFindMany(SqliteConnection& connection, const QString& phrases, qint64 many) {
    auto& statement = connection.prepare(QStringLiteral(
        "SELECT 1 FROM content_search WHERE content_search MATCH ? LIMIT 1 OFFSET ?"));
    statement.bindText(1, phrases);
    statement.bind(2, SqliteValue(many));
    const bool found = statement.step();
    statement.reset();
    return found;
}

// Above this many copies with the words, a search walks the list's order
// for them rather than finding every match's item: a fortieth of the
// library (measured at 100,000 items: below it the walk reads too many rows
// for each it lists), and never fewer than kBroadSearch.
qint64 broadCopies(SqliteConnection& connection) {
    auto& statement =
        connection.prepare(QStringLiteral("SELECT ifnull(sum(n), 0) FROM item_counts"));
    const qint64 rows = statement.step() ? statement.intAt(0) : 0;
    statement.reset();
    return std::max(kBroadSearch, rows / 40);
}

QList<ItemRow> readRows(SqliteConnection& connection, const QString& where,
                        QList<SqliteValue> values, const std::optional<ItemsKey>& after,
                        int limit) {
    QString sql = u"SELECT " % kItems.selectList() % u" FROM " % kItems.name % where;
    if (after) {
        sql += QLatin1String(" AND (is_pinned, created_order, id_order) < (?, ?, ?)");
        values << qint64(after->isPinned ? 1 : 0) << after->createdOrder << after->idOrder;
    }
    sql += QLatin1String(" ORDER BY is_pinned DESC, created_order DESC, id_order DESC");
    if (limit >= 0) {
        sql += QLatin1String(" LIMIT ?");
        values.append(qint64(limit));
    }
    auto& statement = connection.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    QList<ItemRow> rows;
    if (limit >= 0)
        rows.reserve(limit);
    while (statement.step())
        rows.append(kItems.read(statement));
    return rows;
}

// The rows found in their readable copy and nowhere else, with the words
// around the match.
QList<ItemRow> bodyOnlyRows(SqliteConnection& connection,
                            const std::optional<ItemsFilterModel>& filter, const QString& phrases,
                            const std::optional<ItemsKey>& after, int limit) {
    Condition condition =
        conditionOf(filter.value().copyWith({}, {}, [] { return std::optional<QString>(); }));
    const SearchMatch match = searchMatchOf(filter);
    if (limit >= 0 && copiesFindMany(connection, phrases, broadCopies(connection))) {
        // Many copies have the words: the list's order index is walked with
        // the LIMIT, each row's copy found by its item (the key's index) and
        // looked up among the matches, rather than every match's item found.
        condition.sql += QLatin1String(
            " AND (SELECT c.rowid FROM item_contents AS c WHERE c.item_id = items_table.id) IN "
            "(SELECT rowid FROM content_search WHERE content_search MATCH ?)");
        condition.sql += QLatin1String(" AND +rowid NOT IN (SELECT rowid FROM items_search WHERE ");
    } else {
        condition.sql += QLatin1String(" AND ") + kBodyMatch;
        condition.sql += QLatin1String(" AND rowid NOT IN (SELECT rowid FROM items_search WHERE ");
    }
    condition.values.append(phrases);
    condition.sql += match.where + u')';
    condition.values += match.values;
    QList<ItemRow> rows = readRows(connection, condition.sql, condition.values, after, limit);
    QList<QByteArray> terms;
    foldWords(filter->searchQ->toUtf8(), true, [&](const FoldedWord& word) {
        terms.append(word.folded.toByteArray());
        return true;
    });
    // Where the first match is, from the index: only the words before it
    // are split, and only the words around it folded.
    auto& body = connection.prepare(
        QStringLiteral("SELECT first_match(content_search), body FROM content_search "
                       "WHERE content_search MATCH ? AND rowid = "
                       "(SELECT rowid FROM item_contents WHERE item_id = ?)"));
    for (auto& row : rows) {
        body.reset();
        body.bindText(1, phrases);
        body.bindText(2, row.id);
        if (!body.step()) {
            row.snippet = QString();
            continue;
        }
        const QByteArray text = body.utf8At(1);
        const int position = int(body.intAt(0));
        const int from = position < 0 ? 0 : wordStart(text, std::max(0, position - kWordsBefore));
        row.snippet = snippetOf(text, std::max(0, from), terms);
    }
    body.reset();
    return rows;
}

QList<ItemRow> queryItems(SqliteConnection& connection,
                          const std::optional<ItemsFilterModel>& filter,
                          const std::optional<ItemsKey>& after, int limit) {
    indexBeforeSearch(connection, filter);
    const QString phrases = copyPhrases(connection, filter);
    QList<ItemRow> rows;
    if (!after || !after->bodyOnly) {
        // A search finding many rows walks the list's order index with its
        // LIMIT; one finding few sorts them.
        const bool broad = limit >= 0 && findsMany(connection, filter, kBroadSearch);
        const Condition condition = conditionOf(filter, broad);
        rows = readRows(connection, condition.sql, condition.values, after, limit);
    }
    if (phrases.isEmpty() || (limit >= 0 && rows.size() >= limit))
        return rows;
    const std::optional<ItemsKey> bodyAfter =
        after && after->bodyOnly ? after : std::optional<ItemsKey>();
    rows += bodyOnlyRows(connection, filter, phrases, bodyAfter,
                         limit < 0 ? -1 : limit - int(rows.size()));
    return rows;
}

int countItems(SqliteConnection& connection, const std::optional<ItemsFilterModel>& filter) {
    indexBeforeSearch(connection, filter);
    const SearchMatch match = searchMatchOf(filter);
    if (match.where.isEmpty()) {
        // The totals the triggers keep: no row is read.
        QString where;
        QList<SqliteValue> values;
        switch (filter ? filter->itemCategory : ItemCategory::All) {
        case ItemCategory::All:
            break;
        case ItemCategory::Pinned:
            where = QStringLiteral(" WHERE is_pinned = 1");
            break;
        case ItemCategory::Unsorted:
            where = QStringLiteral(" WHERE unsorted = 1");
            break;
        case ItemCategory::None:
            if (filter->parentId) {
                where = QStringLiteral(" WHERE unsorted = 0 AND collection = ?");
                values.append(*filter->parentId);
            }
            break;
        case ItemCategory::Broken:
            where = QStringLiteral(" WHERE is_gone = 1");
            break;
        }
        auto& statement = connection.prepare(u"SELECT ifnull(sum(n), 0) FROM item_counts" % where);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        const int count = statement.step() ? int(statement.intAt(0)) : 0;
        statement.reset();
        return count;
    }
    const QString phrases = copyPhrases(connection, filter);
    // A search over the whole library that cannot find a copy counts in the
    // search index, which holds exactly the rows the list shows.
    const bool wholeLibrary = filter && filter->itemCategory == ItemCategory::All;
    Condition condition;
    QString sql;
    if (wholeLibrary && phrases.isEmpty()) {
        sql = u"SELECT count(*) FROM items_search WHERE " % match.where;
        condition.values = match.values;
    } else if (phrases.isEmpty()) {
        condition = conditionOf(filter);
        sql = u"SELECT count(*) FROM " % kItems.name % condition.sql;
    } else {
        condition = conditionOf(filter->copyWith({}, {}, [] { return std::optional<QString>(); }));
        // The rows either index finds, each once; an item's row is found
        // from its copy by the key's index alone.
        sql = u"SELECT count(*) FROM " % kItems.name % condition.sql %
              u" AND rowid IN (SELECT rowid FROM items_search WHERE " % match.where %
              u" UNION SELECT t.rowid FROM item_contents_ids AS m JOIN items_table AS t"
              u" ON t.id = m.item_id WHERE m.rowid IN"
              u" (SELECT rowid FROM content_search WHERE content_search MATCH ?))";
        condition.values += match.values;
        condition.values.append(phrases);
    }
    auto& statement = connection.prepare(sql);
    condition.bindTo(statement);
    const int count = statement.step() ? int(statement.intAt(0)) : 0;
    statement.reset();
    return count;
}

// Never checked, a link to fetch, and nothing a fetch would fill is there.
const QLatin1String kUncheckedWithoutDetails(
    " WHERE link_checked_at IS NULL AND deleted_at IS NULL AND ifnull(url, '') <> '' AND "
    "ifnull(description, '') = '' AND ifnull(thumbnail_url, '') = ''");

} // namespace

ItemsKey listKeyOf(const ItemModel& item) {
    return {item.snippet.has_value(), item.isPinned,
            item.createdAt ? item.createdAt->toSecsSinceEpoch() : 0,
            listIdOrder(item.id.value_or(QString()))};
}

// Makes text comparison order numeric ids by value. "7" and "42" are padded to 19 digits behind a
// "0", so 7 comes before 42, while a UUID gets a leading "1" and sorts after every number. As the
// list runs descending, ids made on the device come first within a second.
QString listIdOrder(const QString& id) {
    // isDigit also accepts digits of other scripts, hence the ASCII check. Empty ids, signs and
    // anything longer than 19 characters are ordered as text.
    const bool number =
        !id.isEmpty() && id.size() <= 19 &&
        std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    if (!number)
        return QLatin1Char('1') + id;
    // As SQLite's printf('%019d', CAST(id AS INTEGER)): leading zeros go.
    return QLatin1Char('0') + QString::number(id.toLongLong()).rightJustified(19, QLatin1Char('0'));
}

// Carries the plain id, not listIdOrder's form, because the walk it serves compares and sorts by
// the id column itself.
UncheckedKey uncheckedKeyOf(const ItemModel& item) {
    return {item.createdAt ? item.createdAt->toSecsSinceEpoch() : 0, item.id.value_or(QString())};
}

QCoro::Task<QList<ItemRow>>
ItemsTable::getUncheckedWithoutDetails(std::optional<UncheckedKey> after, int limit) {
    // The key holds values rather than pointing at a row, so the walk goes on correctly even when
    // the last item returned has since been checked or deleted and no longer matches.
    return m_db.run<QList<ItemRow>>([after = std::move(after), limit](SqliteConnection& c) {
        QString sql =
            u"SELECT " % kItems.selectList() % u" FROM " % kItems.name % kUncheckedWithoutDetails;
        if (after)
            sql += QLatin1String(" AND (created_order, id) < (?, ?)");
        sql += QLatin1String(" ORDER BY created_order DESC, id DESC LIMIT ?");
        auto& statement = c.prepare(sql);
        // The key's two placeholders exist only when `after` is given, so the limit is bound at 3
        // with a key and at 1 without.
        int index = 1;
        if (after) {
            statement.bind(index++, SqliteValue(after->createdOrder));
            statement.bind(index++, SqliteValue(after->id));
        }
        statement.bind(index, SqliteValue(qint64(limit)));
        QList<ItemRow> rows;
        while (statement.step())
            rows.append(kItems.read(statement));
        return rows;
    });
}

QCoro::Task<int> ItemsTable::countUncheckedWithoutDetails() {
    // Shares its WHERE text with the walk above, so the total and the rows walked follow the same
    // rule.
    return m_db.run<int>([](SqliteConnection& c) {
        auto& statement =
            c.prepare(u"SELECT count(*) FROM " % kItems.name % kUncheckedWithoutDetails);
        const int count = statement.step() ? int(statement.intAt(0)) : 0;
        statement.reset();
        return count;
    });
}

QCoro::Task<> ItemsTable::catchUpBeforeSearch(const std::optional<ItemsFilterModel>& filter) {
    if (!isSearch(filter))
        return AppDatabase::nothingToDo();
    return m_db.run<void>([](SqliteConnection& c) { ensureSearchIndexed(c); });
}

QCoro::Task<QList<ItemRow>> ItemsTable::getItems(std::optional<ItemsFilterModel> filter,
                                                 std::optional<ItemsKey> after, int limit) {
    co_await catchUpBeforeSearch(filter);
    // Named: g++ 12 destroys a prvalue lambda's captures twice in co_await.
    auto read = [filter = std::move(filter), after = std::move(after), limit](SqliteConnection& c) {
        return queryItems(c, filter, after, limit);
    };
    co_return co_await m_db.read<QList<ItemRow>>(read);
}

QCoro::Task<ItemRowsPage> ItemsTable::getFirstItems(std::optional<ItemsFilterModel> filter,
                                                    int limit) {
    co_await catchUpBeforeSearch(filter);
    auto read = [filter = std::move(filter), limit](SqliteConnection& c) {
        // One read transaction: the count and the rows agree.
        ItemRowsPage page;
        c.transaction([&] {
            page.rows = queryItems(c, filter, std::nullopt, limit);
            page.total = countItems(c, filter);
        });
        return page;
    };
    co_return co_await m_db.read<ItemRowsPage>(read);
}

QCoro::Task<std::optional<ItemRow>> ItemsTable::getItem(QString id) {
    return m_db.run<std::optional<ItemRow>>([id = std::move(id)](SqliteConnection& c) {
        // A row marked deleted gives the same empty result as an unknown id.
        auto& statement = c.prepare(u"SELECT " % kItems.selectList() % u" FROM " % kItems.name %
                                    u" WHERE id = ? AND deleted_at IS NULL");
        statement.bindText(1, id);
        std::optional<ItemRow> row;
        if (statement.step())
            row = kItems.read(statement);
        statement.reset();
        return row;
    });
}

QCoro::Task<std::optional<ItemRow>> ItemsTable::findByAddress(QString url, QString exceptId) {
    // The stored side of the comparison was made by normalizedUrl too, in toCompanion; both must
    // use the same function or equal addresses would not meet.
    return m_db.run<std::optional<ItemRow>>([normalized = normalizedUrl(url),
                                             exceptId = std::move(exceptId)](SqliteConnection& c) {
        std::optional<ItemRow> row;
        // An address that normalises to nothing has no match, and rows without an address store
        // NULL, so they are not found as each other's duplicates.
        if (normalized.isEmpty())
            return row;
        auto& statement = c.prepare(u"SELECT " % kItems.selectList() % u" FROM " % kItems.name %
                                    u" WHERE url_normalized = ? AND deleted_at IS NULL AND id <> ?"
                                    u" ORDER BY created_order DESC, id_order DESC LIMIT 1");
        statement.bindText(1, normalized);
        statement.bindText(2, exceptId);
        if (statement.step())
            row = kItems.read(statement);
        statement.reset();
        return row;
    });
}

QCoro::Task<QList<ItemRow>> ItemsTable::getDuplicates() {
    // Finds the addresses held by more than one live row, then joins back to fetch those rows.
    // With address A created at 10 and 50 and B at 30 and 40, the order is A50, A10, B40, B30.
    // Sorting by url_normalized after `newest` keeps two groups with the same newest second from
    // mixing.
    return m_db.run<QList<ItemRow>>([](SqliteConnection& c) {
        // Both sides use the partial index on url_normalized.
        auto& statement = c.prepare(
            u"WITH groups AS (SELECT url_normalized, max(created_order) AS newest FROM " %
            kItems.name %
            u" WHERE deleted_at IS NULL AND url_normalized IS NOT NULL"
            u" GROUP BY url_normalized HAVING count(*) > 1)"
            u" SELECT " %
            kItems.selectList() % u" FROM " % kItems.name %
            u" JOIN groups USING (url_normalized) WHERE deleted_at IS NULL"
            u" ORDER BY groups.newest DESC, url_normalized, created_order DESC, id_order DESC");
        QList<ItemRow> rows;
        while (statement.step())
            rows.append(kItems.read(statement));
        return rows;
    });
}

QCoro::Task<QList<TagUse>> ItemsTable::getTagUses() {
    return m_db.run<QList<TagUse>>([](SqliteConnection& c) {
        // A row whose tags are not a JSON array of texts gives none.
        auto& statement = c.prepare(
            u"SELECT tag.value, count(*) FROM " % kItems.name %
            u" AS item, json_each(CASE WHEN json_valid(item.tags_json)"
            u" AND json_type(item.tags_json) = 'array' THEN item.tags_json ELSE '[]' END) AS tag"
            u" WHERE item.deleted_at IS NULL AND tag.type = 'text'"
            u" GROUP BY tag.value");
        QList<TagUse> uses;
        while (statement.step())
            uses.append({statement.textAt(0), static_cast<int>(statement.intAt(1))});
        statement.reset();
        return uses;
    });
}

namespace {

void upsertRows(SqliteConnection& c, const QList<ItemsTableCompanion>& rows) {
    kItems.upsertAll(c, rows);
    // A row keeps a copy of its collection as the answer had it; the list
    // shows the collection as the mirror has it (renamed here since, or by
    // the load of the collections).
    QSet<qint64> collections;
    for (const auto& row : rows) {
        if (row.collectionId.isPresent() && row.collectionId.value())
            collections.insert(*row.collectionId.value());
    }
    for (qint64 id : std::as_const(collections))
        collections_mirror::refreshItemCopies(c, id);
}

void deleteRows(SqliteConnection& c, const QStringList& ids) {
    auto& statement = c.prepare(QStringLiteral("DELETE FROM items_table WHERE id = ?"));
    // An item's readable copy goes with it.
    auto& copies = c.prepare(QStringLiteral("DELETE FROM item_contents WHERE item_id = ?"));
    for (const auto& id : ids) {
        statement.bindText(1, id);
        statement.run();
        copies.bindText(1, id);
        copies.run();
    }
}

} // namespace

void ItemsTable::writeRows(SqliteConnection& connection, const QList<ItemsTableCompanion>& rows) {
    upsertRows(connection, rows);
}

// Besides the items this drops their rows in item_conflicts, which would otherwise stay behind for
// an item that is gone. Both deletes belong in the caller's transaction.
void ItemsTable::removeRows(SqliteConnection& connection, const QStringList& ids) {
    deleteRows(connection, ids);
    auto& conflicts =
        connection.prepare(QStringLiteral("DELETE FROM item_conflicts WHERE item_id = ?"));
    for (const auto& id : ids) {
        conflicts.bindText(1, id);
        conflicts.run();
    }
}

void ItemsTable::rekey(SqliteConnection& connection, const QString& from, const QString& to) {
    // A row the backend already sent back through a sync would be there twice.
    deleteRows(connection, {to});
    auto& statement =
        connection.prepare(QStringLiteral("UPDATE items_table SET id = ? WHERE id = ?"));
    statement.bindText(1, to);
    statement.bindText(2, from);
    statement.run();
    // Its readable copy follows it (its send waited for the item's).
    auto& copy = connection.prepare(
        QStringLiteral("UPDATE item_contents SET item_id = ? WHERE item_id = ?"));
    copy.bindText(1, to);
    copy.bindText(2, from);
    copy.run();
}

QCoro::Task<> ItemsTable::upsertItems(QList<ItemsTableCompanion> rows) {
    return upsertAndDelete(std::move(rows), {});
}

QCoro::Task<> ItemsTable::hardDeleteItems(QStringList ids) {
    return upsertAndDelete({}, std::move(ids));
}

QCoro::Task<> ItemsTable::upsertAndDelete(QList<ItemsTableCompanion> rows, QStringList deletedIds) {
    // With nothing to write, no job is handed to the database and no transaction is opened.
    if (rows.isEmpty() && deletedIds.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>(
        [rows = std::move(rows), deletedIds = std::move(deletedIds)](SqliteConnection& c) {
            // Deletes run after the writes, so an id present in both lists ends up deleted.
            c.transaction([&] {
                upsertRows(c, rows);
                deleteRows(c, deletedIds);
            });
        });
}

QCoro::Task<> ItemsTable::storeFromBackend(QList<ItemModel> items, QStringList deletedIds) {
    if (items.isEmpty() && deletedIds.isEmpty())
        return AppDatabase::nothingToDo();
    return m_db.run<void>([items = std::move(items),
                           deletedIds = std::move(deletedIds)](SqliteConnection& c) {
        // Turned into rows here, on the database's thread, while the
        // caller's thread reads the next page.
        QList<ItemsTableCompanion> rows;
        rows.reserve(items.size());
        for (const auto& item : items) {
            if (item.id)
                rows.append(toCompanion(item));
        }
        c.transaction([&] {
            const QSet<QString> waiting = outbox_store::pendingTargets(c, QStringLiteral("items."));
            if (waiting.isEmpty()) {
                upsertRows(c, rows);
            } else {
                QList<ItemsTableCompanion> kept;
                kept.reserve(rows.size());
                for (const auto& row : rows) {
                    if (!waiting.contains(row.id.value()))
                        kept.append(row);
                }
                upsertRows(c, kept);
            }
            removeRows(c, deletedIds);
        });
    });
}

QCoro::Task<> ItemsTable::deferSearchIndex() {
    return m_db.run<void>([](SqliteConnection& c) { deferSearchIndexing(c); });
}

QCoro::Task<bool> ItemsTable::indexSearchBacklog(int limit) {
    return m_db.run<bool>(
        [limit](SqliteConnection& c) { return brinka::indexSearchBacklog(c, limit); });
}

ItemsTableCompanion toCompanion(const ItemModel& item) {
    if (!item.id)
        throw std::invalid_argument("An item without an id cannot be stored");
    ItemsTableCompanion companion;
    companion.id = *item.id;
    companion.createdAt = item.createdAt;
    companion.updatedAt = item.updatedAt;
    companion.deletedAt = item.deletedAt;
    companion.url = item.url;
    companion.title = item.title;
    companion.description = item.description;
    companion.thumbnailUrl = item.thumbnailUrl;
    companion.contentType = item.contentType;
    companion.tagsJson = encodeList(item.tags);
    companion.collectionJson =
        item.collection ? std::optional(encodeJson(item.collection->toLocalJson())) : std::nullopt;
    companion.collectionId = item.collection ? item.collection->id : std::nullopt;
    companion.platform = item.platform;
    companion.relatedLinksJson = encodeList(item.relatedLinks);
    companion.color = item.color;
    companion.isPinned = item.isPinned;
    companion.updatedAtExact = item.updatedAtExact;
    const QString normalized = item.url ? normalizedUrl(*item.url) : QString();
    companion.urlNormalized =
        normalized.isEmpty() ? std::nullopt : std::optional<QString>(normalized);
    companion.linkStatus = item.linkStatus;
    companion.linkCheckedAt = item.linkCheckedAt;
    companion.editedAt = item.editedAt;
    return companion;
}

ItemModel toItemModel(const ItemRow& row) {
    ItemModel item;
    item.id = row.id;
    item.createdAt = row.createdAt;
    item.updatedAt = row.updatedAt;
    item.deletedAt = row.deletedAt;
    item.url = row.url;
    item.title = row.title;
    item.description = row.description;
    item.thumbnailUrl = row.thumbnailUrl;
    item.contentType = row.contentType;
    item.tags = decodeStringList(QStringLiteral("tags_json"), row.tagsJson);
    const QString collectionColumn = QStringLiteral("collection_json");
    if (const auto collection =
            json::optObject(decodeColumn(collectionColumn, row.collectionJson), collectionColumn))
        item.collection = CollectionModel::fromJson(*collection);
    item.platform = row.platform;
    item.relatedLinks =
        decodeStringList(QStringLiteral("related_links_json"), row.relatedLinksJson);
    item.color = row.color;
    item.isPinned = row.isPinned;
    item.updatedAtExact = row.updatedAtExact;
    item.linkStatus = row.linkStatus;
    item.linkCheckedAt = row.linkCheckedAt;
    item.editedAt = row.editedAt;
    item.snippet = row.snippet;
    return item;
}

} // namespace brinka
