#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brinka {

// A run of text in one style. A link's address is absolute http(s), or empty.
struct ArticleSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    QString href;

    bool operator==(const ArticleSpan&) const = default;
};

using ArticleSpans = QList<ArticleSpan>;

// One list entry (its nesting level, 0 outermost) or one paragraph of a quote.
struct ArticleItem {
    int level = 0;
    ArticleSpans content;

    bool operator==(const ArticleItem&) const = default;
};

// One block of the article, in reading order. Which fields a kind uses:
//   Heading    level (1 to 6), content
//   Paragraph  content
//   List       ordered, items
//   Quote      items (its paragraphs)
//   Code       text (as written, line breaks kept), language (may be empty)
//   Figure     src (absolute http(s)), alt, content (the caption, may be empty)
//   Table      rows of cells' text, the first row a header when header is set
struct ArticleBlock {
    enum class Kind { Heading, Paragraph, List, Quote, Code, Figure, Table };

    Kind kind = Kind::Paragraph;
    int level = 0;
    bool ordered = false;
    bool header = false;
    ArticleSpans content;
    QList<ArticleItem> items;
    QString text;
    QString language;
    QString src;
    QString alt;
    QList<QStringList> rows;

    bool operator==(const ArticleBlock&) const = default;
};

// The readable article of one page. Fields the page does not state are empty
// (published: invalid). `text` is the blocks' words as plain text, paragraphs
// separated by blank lines.
struct Article {
    QString title;
    QString byline;
    QDateTime published;
    QString leadImage;
    QString language;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<ArticleBlock> blocks;
    QString text;
    int wordCount = 0;
    int readingMinutes = 0;

    // Whether the page had an article at all ("No readable text on this page").
    [[nodiscard]] bool isEmpty() const { return blocks.isEmpty(); }

    bool operator==(const Article&) const = default;
};

namespace article_json {

// The blocks as JSON, the form they are stored and synced in: an array of
// objects with "type" ("heading", "paragraph", "list", "quote", "code",
// "figure", "table") and that kind's fields; spans are objects with "text"
// and, when set, "bold", "italic", "code" and "href". Defaults are left out.
[[nodiscard]] QJsonArray toJson(const QList<ArticleBlock>& blocks);

// The blocks read back. What does not read as a block (an unknown type, a
// value of the wrong kind) is skipped, and so is a link or an image whose
// address is not absolute http(s): stored blocks may come from elsewhere.
[[nodiscard]] QList<ArticleBlock> fromJson(const QJsonArray& blocks);

} // namespace article_json

// The plain text of blocks, paragraphs separated by blank lines.
[[nodiscard]] QString articlePlainText(const QList<ArticleBlock>& blocks);

// Words in a text: runs of letters, marks and digits; each ideograph or kana
// counts as one (those scripts do not separate words by spaces).
[[nodiscard]] int articleWordCount(const QString& text);

// Minutes to read that many words, rounded up; 0 for none.
[[nodiscard]] int articleReadingMinutes(int words);

} // namespace brinka
