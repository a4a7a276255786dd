/*
 * Turns article blocks into their stored JSON and back, and derives plain text, word count and
 * reading time from them. Both JSON directions look kinds up in one name table; writing leaves out
 * default values, which reading fills in again. Reading skips or clamps what it cannot use instead
 * of failing. The extractor chains the last three functions: articlePlainText feeds
 * articleWordCount, whose count feeds articleReadingMinutes. Nothing here keeps state between
 * calls.
 */
#include "article.h"

#include <QJsonObject>
#include <QUrl>

namespace brinka {

namespace {

using Kind = ArticleBlock::Kind;

struct KindName {
    Kind kind;
    const char* name;
};

// Each Kind needs an entry: a block whose kind is not listed would be written without "type", and
// fromJson would then skip it. The names are part of the stored form, so changing one makes blocks
// stored earlier unreadable.
constexpr KindName kKindNames[] = {
    {Kind::Heading, "heading"}, {Kind::Paragraph, "paragraph"}, {Kind::List, "list"},
    {Kind::Quote, "quote"},     {Kind::Code, "code"},           {Kind::Figure, "figure"},
    {Kind::Table, "table"},
};

// An address a stored block may carry: absolute http(s) with a host.
bool isWebAddress(const QString& address) {
    // Strict mode makes a malformed address invalid instead of having QUrl repair it.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

// Flags are written only when true, which matches spansFromJson, where a missing flag reads as
// false.
QJsonArray spansToJson(const ArticleSpans& spans) {
    QJsonArray out;
    for (const ArticleSpan& span : spans) {
        QJsonObject o{{"text", span.text}};
        if (span.bold)
            o.insert("bold", true);
        if (span.italic)
            o.insert("italic", true);
        if (span.code)
            o.insert("code", true);
        if (!span.href.isEmpty())
            o.insert("href", span.href);
        out.append(o);
    }
    return out;
}

ArticleSpans spansFromJson(const QJsonValue& value) {
    ArticleSpans spans;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonObject o = v.toObject();
        // A span needs a string as its text; without one the entry is dropped and the rest of the
        // run is kept.
        if (!o.value("text").isString())
            continue;
        ArticleSpan span{o.value("text").toString(), o.value("bold").toBool(),
                         o.value("italic").toBool(), o.value("code").toBool(), {}};
        // A refused address costs only the link: the span keeps its words and style with an empty
        // href.
        const QString href = o.value("href").toString();
        if (isWebAddress(href))
            span.href = href;
        spans.append(span);
    }
    return spans;
}

QString spansText(const ArticleSpans& spans) {
    QString text;
    for (const ArticleSpan& span : spans)
        text += span.text;
    return text.trimmed();
}

// Covers kana and the Han ranges. Hangul is not among them, so Korean is counted by its spaces
// like alphabetic text.
bool isIdeograph(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace

namespace article_json {

QJsonArray toJson(const QList<ArticleBlock>& blocks) {
    QJsonArray out;
    for (const ArticleBlock& block : blocks) {
        QJsonObject o;
        for (const KindName& k : kKindNames)
            if (k.kind == block.kind)
                o.insert("type", k.name);
        switch (block.kind) {
        case Kind::Heading:
            o.insert("level", block.level);
            o.insert("content", spansToJson(block.content));
            break;
        case Kind::Paragraph:
            o.insert("content", spansToJson(block.content));
            break;
        case Kind::List:
        case Kind::Quote: {
            if (block.kind == Kind::List && block.ordered)
                o.insert("ordered", true);
            QJsonArray items;
            for (const ArticleItem& item : block.items) {
                QJsonObject i{{"content", spansToJson(item.content)}};
                // Level 0 is left out because fromJson reads a missing level as 0.
                if (item.level > 0)
                    i.insert("level", item.level);
                items.append(i);
            }
            o.insert("items", items);
            break;
        }
        case Kind::Code:
            o.insert("text", block.text);
            if (!block.language.isEmpty())
                o.insert("language", block.language);
            break;
        case Kind::Figure:
            o.insert("src", block.src);
            if (!block.alt.isEmpty())
                o.insert("alt", block.alt);
            if (!block.content.isEmpty())
                o.insert("caption", spansToJson(block.content));
            break;
        case Kind::Table: {
            if (block.header)
                o.insert("header", true);
            QJsonArray rows;
            for (const QStringList& row : block.rows)
                rows.append(QJsonArray::fromStringList(row));
            o.insert("rows", rows);
            break;
        }
        }
        out.append(o);
    }
    return out;
}

QList<ArticleBlock> fromJson(const QJsonArray& blocks) {
    QList<ArticleBlock> out;
    for (const QJsonValue& value : blocks) {
        const QJsonObject o = value.toObject();
        const QString type = o.value("type").toString();
        const KindName* kind = nullptr;
        for (const KindName& k : kKindNames)
            if (type == QLatin1String(k.name))
                kind = &k;
        // Continues the loop over blocks, so an unknown or missing type drops this block only.
        if (!kind)
            continue;
        ArticleBlock block;
        block.kind = kind->kind;
        switch (block.kind) {
        case Kind::Heading:
            // A missing or non-numeric level becomes 2, and numbers are brought into 1 to 6: a
            // stored 9 reads as 6, a 0 as 1.
            block.level = std::clamp(o.value("level").toInt(2), 1, 6);
            block.content = spansFromJson(o.value("content"));
            break;
        case Kind::Paragraph:
            block.content = spansFromJson(o.value("content"));
            break;
        case Kind::List:
        case Kind::Quote:
            // The flag is honoured for lists only; a quote that carries "ordered" still reads as
            // unordered.
            block.ordered = block.kind == Kind::List && o.value("ordered").toBool();
            for (const QJsonValue& i : o.value("items").toArray())
                block.items.append({std::clamp(i.toObject().value("level").toInt(), 0, 8),
                                    spansFromJson(i.toObject().value("content"))});
            break;
        case Kind::Code:
            block.text = o.value("text").toString();
            block.language = o.value("language").toString();
            break;
        case Kind::Figure:
            block.src = o.value("src").toString();
            // Inside the switch, continue still belongs to the loop over blocks, so the figure
            // never reaches the append below.
            if (!isWebAddress(block.src))
                continue;
            block.alt = o.value("alt").toString();
            block.content = spansFromJson(o.value("caption"));
            break;
        case Kind::Table:
            block.header = o.value("header").toBool();
            for (const QJsonValue& row : o.value("rows").toArray()) {
                QStringList cells;
                for (const QJsonValue& cell : row.toArray())
                    cells.append(cell.toString());
                block.rows.append(cells);
            }
            break;
        }
        out.append(block);
    }
    return out;
}

} // namespace article_json

// Figures add their caption but not their alt text. List items are put on lines of their own,
// quote paragraphs are set apart by a blank line, and table cells are separated by tabs.
QString articlePlainText(const QList<ArticleBlock>& blocks) {
    QStringList paragraphs;
    for (const ArticleBlock& block : blocks) {
        switch (block.kind) {
        case Kind::Heading:
        case Kind::Paragraph:
        case Kind::Figure:
            paragraphs.append(spansText(block.content));
            break;
        case Kind::List:
        case Kind::Quote: {
            QStringList lines;
            for (const ArticleItem& item : block.items)
                lines.append(spansText(item.content));
            // Without this, an item with no text would leave an empty line in the joined result.
            lines.removeAll(QString());
            paragraphs.append(lines.join(block.kind == Kind::List ? u"\n" : u"\n\n"));
            break;
        }
        case Kind::Code:
            paragraphs.append(block.text);
            break;
        case Kind::Table: {
            QStringList lines;
            for (const QStringList& row : block.rows)
                lines.append(row.join(u'\t'));
            paragraphs.append(lines.join(u'\n'));
            break;
        }
        }
    }
    // Blocks that gave no text, such as a figure without a caption, would otherwise add extra
    // blank lines.
    paragraphs.removeAll(QString());
    return paragraphs.join(u"\n\n");
}

// One pass with a single flag: inWord says whether the next letter continues a word already
// counted. "abc漢字def" gives 4: one for abc, one for each ideograph, one for def.
int articleWordCount(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Characters outside the basic plane take two UTF-16 units; joining them lets the rarer
        // ideographs be recognised and counted once.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isIdeograph(c)) {
            ++words;
            // Ends any word, so letters right after an ideograph start a new one.
            inWord = false;
        } else if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            if (!inWord)
                ++words;
            // An apostrophe leaves this flag as it is, and so does a point or comma between two
            // digits, so "don't" and "3.5" each count once, while "end.Next" counts as two.
            inWord = true;
        } else if (c == u'\'' || c == 0x2019) { // "don't" is one word
        } else if ((c == u'.' || c == u',') && inWord && i > 0 && text.at(i - 1).isDigit() &&
                   i + 1 < text.size() && text.at(i + 1).isDigit()) { // and so is "3.5"
        } else {
            inWord = false;
        }
    }
    return words;
}

int articleReadingMinutes(int words) {
    constexpr int kWordsPerMinute = 220;
    // Adding 219 before the division rounds up: 220 words give 439 / 220 = 1 minute, 221 give 440
    // / 220 = 2.
    return words <= 0 ? 0 : (words + kWordsPerMinute - 1) / kWordsPerMinute;
}

} // namespace brinka
