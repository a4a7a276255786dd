#include "modules/capture/extraction/meta_tag_scan.h"

#include <string_view>

namespace brinka::link_metadata {

namespace {

// The letters whose caseless match reaches outside ASCII.
constexpr char16_t kLongS = 0x017F;      // folds to s
constexpr char16_t kKelvinSign = 0x212A; // folds to k

bool isAsciiLetter(char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// White space as `\s` matches it without Unicode properties.
bool isSpace(char16_t unit) {
    return unit == ' ' || (unit >= '\t' && unit <= '\r');
}

bool isQuote(char16_t unit) {
    return unit == '"' || unit == '\'';
}

char16_t unitAt(QByteArrayView text, qsizetype at) {
    return static_cast<uchar>(text[at]);
}
char16_t unitAt(QStringView text, qsizetype at) {
    return text[at].unicode();
}

qsizetype find(QByteArrayView text, char unit, qsizetype from) {
    return text.indexOf(unit, from);
}
qsizetype find(QStringView text, char unit, qsizetype from) {
    return text.indexOf(QLatin1Char(unit), from);
}

bool sameLetter(char16_t unit, char wanted) {
    return unit == char16_t(wanted) || (isAsciiLetter(wanted) && (unit | 0x20) == wanted);
}

// How many units at `at` match `wanted` (an ASCII character, letters in lower
// case) without regard to case; 0 when they do not.
int foldedMatch(QStringView text, qsizetype at, char wanted) {
    const char16_t unit = text[at].unicode();
    if (sameLetter(unit, wanted))
        return 1;
    return (wanted == 's' && unit == kLongS) || (wanted == 'k' && unit == kKelvinSign) ? 1 : 0;
}

int foldedMatch(QByteArrayView text, qsizetype at, char wanted) {
    if (sameLetter(unitAt(text, at), wanted))
        return 1;
    const QByteArrayView rest = text.sliced(at);
    if (wanted == 's' && rest.startsWith("\xC5\xBF"))
        return 2;
    if (wanted == 'k' && rest.startsWith("\xE2\x84\xAA"))
        return 3;
    return 0;
}

// Where a caseless match of `pattern` starting at `at` ends, or -1.
template <typename View> qsizetype matchAt(View text, qsizetype at, std::string_view pattern) {
    for (const char wanted : pattern) {
        if (at >= text.size())
            return -1;
        const int length = foldedMatch(text, at, wanted);
        if (length == 0)
            return -1;
        at += length;
    }
    return at;
}

// Whether the ASCII word `name` ends just before `end` and starts at or after `from`.
// (Neither attribute name holds a letter that folds from outside ASCII.)
template <typename View>
bool nameEndsAt(View text, qsizetype from, qsizetype end, std::string_view name) {
    const qsizetype start = end - qsizetype(name.size());
    return start >= from && matchAt(text, start, name) == end;
}

struct AttributeValue {
    std::string_view value;
    MetaField field;
};

constexpr AttributeValue kPropertyValues[] = {
    {"og:title", MetaField::OgTitle},        {"og:description", MetaField::OgDescription},
    {"og:type", MetaField::OgType},          {"og:image", MetaField::OgImage},
    {"og:site_name", MetaField::OgSiteName},
};
constexpr AttributeValue kNameValues[] = {
    {"description", MetaField::Description},
    {"keywords", MetaField::Keywords},
};

// The field named by the quoted value that starts at `at`, when it is one we read.
template <typename View, std::size_t N>
std::optional<MetaField> quotedValueAt(View text, qsizetype at, const AttributeValue (&values)[N]) {
    for (const AttributeValue& candidate : values) {
        const qsizetype end = matchAt(text, at, candidate.value);
        if (end >= 0 && end < text.size() && isQuote(unitAt(text, end)))
            return candidate.field;
    }
    return std::nullopt;
}

// content="…" (else content='…') in the tag that opens at `open` and ends
// where `tag` ends: the first such attribute with its closing quote inside the
// tag; an empty one counts as none.
template <typename View> std::optional<TextSpan> contentOf(View tag, qsizetype open) {
    for (const char quote : {'"', '\''}) {
        const char attribute[] = {'c', 'o', 'n', 't', 'e', 'n', 't', '=', quote};
        const std::string_view pattern(attribute, sizeof attribute);
        for (qsizetype at = open; at < tag.size(); ++at) {
            const qsizetype valueStart = matchAt(tag, at, pattern);
            if (valueStart < 0)
                continue;
            const qsizetype valueEnd = find(tag, quote, valueStart);
            if (valueEnd < 0)
                break; // no later one closes either: its own quote would close this one
            if (valueEnd == valueStart)
                return std::nullopt;
            return TextSpan{valueStart, valueEnd - valueStart};
        }
    }
    return std::nullopt;
}

template <typename View> class Scanner {
public:
    explicit Scanner(View text) : m_text(text) {}

    TagScan run() {
        for (qsizetype open = find(m_text, '<', 0); open >= 0 && !settled();
             open = find(m_text, '<', open + 1)) {
            if (matchAt(m_text, open + 1, "meta") == open + 5 && open + 5 < m_text.size() &&
                isSpace(unitAt(m_text, open + 5))) {
                const qsizetype close = nextAt(m_close, '>', open + 6);
                if (close < 0)
                    break; // nothing after this closes a tag, so nothing later matches
                // A tag that opens inside the previous one ends where it ends,
                // and every attribute it holds was read with that one.
                if (close != m_lastMetaClose)
                    readMetaTag(open, close);
                m_lastMetaClose = close;
            } else if (!m_titleSettled && matchAt(m_text, open + 1, "title") == open + 6) {
                readTitle(open);
            }
        }
        return m_found;
    }

private:
    bool settled() const { return m_unsettled == 0 && m_titleSettled; }

    // Where the next `unit` at or after `from` stands, or -1. The places asked
    // for only move forward, so the answer of the last search serves until
    // `from` passes it: a page of many unclosed tags is read once, not once
    // per tag.
    struct Next {
        qsizetype at = 0;
        qsizetype from = -1;
    };
    qsizetype nextAt(Next& next, char unit, qsizetype from) {
        if (next.from >= 0 && from >= next.from && (next.at < 0 || next.at >= from))
            return next.at;
        next.at = find(m_text, unit, from);
        next.from = from;
        return next.at;
    }

    // Every property="og:…" and name="…" of the tag that opens at `open` and
    // closes at `close`; the fields it names that no earlier tag named take its content.
    void readMetaTag(qsizetype open, qsizetype close) {
        const View tag = m_text.first(close); // nothing of a tag reaches past its '>'
        const qsizetype attributesFrom = open + 6;
        std::optional<std::optional<TextSpan>> content; // read once, when first needed
        for (qsizetype equals = find(tag, '=', attributesFrom); equals >= 0;
             equals = find(tag, '=', equals + 1)) {
            if (equals + 1 >= tag.size() || !isQuote(unitAt(tag, equals + 1)))
                continue;
            std::optional<MetaField> field;
            if (nameEndsAt(tag, attributesFrom, equals, "property"))
                field = quotedValueAt(tag, equals + 2, kPropertyValues);
            else if (nameEndsAt(tag, attributesFrom, equals, "name"))
                field = quotedValueAt(tag, equals + 2, kNameValues);
            if (!field || m_settled[std::size_t(*field)])
                continue;
            if (!content)
                content = contentOf(tag, open);
            m_settled[std::size_t(*field)] = true;
            --m_unsettled;
            m_found.content[std::size_t(*field)] = *content;
        }
    }

    // <title …>text</title>, where the text holds no '<' and is not empty.
    void readTitle(qsizetype open) {
        const qsizetype textStart = nextAt(m_close, '>', open + 6) + 1;
        if (textStart == 0) {
            m_titleSettled = true; // no tag closes after here: no title can follow
            return;
        }
        const qsizetype textEnd = nextAt(m_open, '<', textStart);
        if (textEnd < 0) {
            m_titleSettled = true;
            return;
        }
        if (textEnd > textStart && matchAt(m_text, textEnd, "</title>") >= 0) {
            m_found.title = TextSpan{textStart, textEnd - textStart};
            m_titleSettled = true;
        }
    }

    View m_text;
    Next m_close; // the next '>'
    Next m_open;  // the next '<' after a title's '>'
    qsizetype m_lastMetaClose = -1;
    TagScan m_found;
    std::array<bool, kMetaFieldCount> m_settled{};
    std::size_t m_unsettled = kMetaFieldCount;
    bool m_titleSettled = false;
};

} // namespace

TagScan scanTags(QByteArrayView utf8) {
    return Scanner<QByteArrayView>(utf8).run();
}

TagScan scanTags(QStringView text) {
    return Scanner<QStringView>(text).run();
}

} // namespace brinka::link_metadata
