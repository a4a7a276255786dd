#include "markup_prefilter.h"

#include "content_hints.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace brinka::article {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameCaseless(const char* at, QByteArrayView word) {
    for (qsizetype i = 0; i < word.size(); ++i)
        if (lower(at[i]) != word[i])
            return false;
    return true;
}

// Elements that are never open (void) or that the tree builder closes when a
// sibling or the parent starts or ends: they cannot nest by themselves, so
// they do not count towards the depth.
bool nestsFreely(QByteArrayView name) {
    static constexpr std::string_view kFlat[] = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr", "keygen", "p", "li", "dt", "dd", "option", "optgroup", "tr",
        "td", "th", "tbody", "thead", "tfoot", "colgroup", "caption", "rb", "rt", "rp", "rtc",
        "html", "head", "body", "frame", "basefont", "bgsound", "image"};
    const std::string_view word(name.data(), size_t(name.size()));
    for (const std::string_view flat : kFlat)
        if (word == flat)
            return false;
    return true;
}

// Whether the raw text element `name` ends at `at` ("</name" and then a
// space, '/' or '>').
bool endsAt(QByteArrayView page, qsizetype at, QByteArrayView name) {
    const qsizetype after = at + 2 + name.size();
    if (after > page.size() || page[at + 1] != '/' || !sameCaseless(page.data() + at + 2, name))
        return false;
    return after == page.size() || isSpace(page[after]) || page[after] == '/' ||
           page[after] == '>';
}

// Where the end tag of the raw text element `name` starts, or the page's size.
qsizetype findEndTag(QByteArrayView page, qsizetype from, QByteArrayView name) {
    const char* data = page.data();
    for (qsizetype i = from; i < page.size();) {
        const void* found = std::memchr(data + i, '<', size_t(page.size() - i));
        if (!found)
            break;
        i = static_cast<const char*>(found) - data;
        if (endsAt(page, i, name))
            return i;
        ++i;
    }
    return page.size();
}

// The end of inline SVG, nested ones included: just past its "</svg>".
qsizetype skipSvg(QByteArrayView page, qsizetype from) {
    const char* data = page.data();
    int open = 1;
    for (qsizetype i = from; i < page.size();) {
        const void* found = std::memchr(data + i, '<', size_t(page.size() - i));
        if (!found)
            break;
        i = static_cast<const char*>(found) - data;
        if (endsAt(page, i, "svg")) {
            if (--open == 0) {
                const qsizetype gt = page.indexOf('>', i);
                return gt < 0 ? page.size() : gt + 1;
            }
        } else if (i + 4 < page.size() && sameCaseless(data + i + 1, "svg") &&
                   (isSpace(data[i + 4]) || data[i + 4] == '>' || data[i + 4] == '/')) {
            ++open;
        }
        ++i;
    }
    return page.size();
}

// The attributes the article is read from; the others (event handlers,
// styling, tracking data) never reach the parser.
bool isReadAttribute(QByteArrayView name) {
    static constexpr std::string_view kRead[] = {
        "class", "id", "href", "src", "srcset", "alt", "itemprop", "property", "name",
        "content", "http-equiv", "charset", "lang", "xml:lang", "dir", "hidden", "role",
        "width", "height", "datetime", "type", "data-src", "data-srcset", "data-lazy-src",
        "data-original", "data-url", "data-hi-res-src"};
    char lowered[24];
    if (name.size() >= qsizetype(sizeof lowered))
        return false;
    for (qsizetype k = 0; k < name.size(); ++k)
        lowered[k] = lower(name[k]);
    const std::string_view word(lowered, size_t(name.size()));
    for (const std::string_view read : kRead)
        if (word == read)
            return true;
    return false;
}

// An inline style is read only for whether it hides its element.
bool mayHide(QByteArrayView style) {
    for (qsizetype k = 0; k + 4 <= style.size(); ++k)
        if (sameCaseless(style.data() + k, "none") || sameCaseless(style.data() + k, "hidd"))
            return true;
    return false;
}

// An open element's name, lower case ("" for names too long to matter).
struct OpenElement {
    char name[15];
    quint8 length;

    QByteArrayView view() const { return QByteArrayView(name, length); }
};

// Elements the article never holds, so their whole content is left out: page
// chrome, form controls, players and embedded objects.
bool isSkippedSubtree(QByteArrayView name) {
    static constexpr std::string_view kSkipped[] = {"nav",    "aside",  "footer", "button", "select",
                                               "template", "video", "audio", "object", "canvas",
                                               "map",    "menu",   "datalist"};
    const std::string_view word(name.data(), size_t(name.size()));
    for (const std::string_view skipped : kSkipped)
        if (word == skipped)
            return true;
    return false;
}

// Elements kept whatever their names say: the document, the article's own
// element, headings and links (the extractor judges those itself).
bool mayHoldArticle(QByteArrayView name) {
    static constexpr std::string_view kKept[] = {"html", "body", "article", "main", "h1", "h2",
                                            "h3",   "h4",   "h5",      "h6",   "a"};
    const std::string_view word(name.data(), size_t(name.size()));
    for (const std::string_view keptName : kKept)
        if (word == keptName)
            return true;
    return false;
}

// Elements whose white space is kept as written.
bool keepsWhiteSpace(QByteArrayView name) {
    const std::string_view word(name.data(), size_t(name.size()));
    return word == "pre" || word == "code" || word == "listing";
}

} // namespace

PrefilteredPage prefilterMarkup(QByteArrayView input, const PrefilterLimits& limits) {
    const QByteArrayView page = input.first(std::min(input.size(), limits.maxBytes));
    const char* data = page.data();
    const qsizetype n = page.size();

    PrefilteredPage result;
    QByteArray& out = result.markup;
    out.reserve(n);
    qsizetype copied = 0; // what is before this is in `out` already, or dropped
    // While a skipped element is open, nothing is copied; it ends when the
    // open elements fall below `skipLevel` (its end tag, or an ancestor's).
    bool skipping = false;
    size_t skipLevel = 0;
    auto keepUpTo = [&](qsizetype end) {
        if (!skipping && end > copied)
            out.append(data + copied, end - copied);
    };
    auto drop = [&](qsizetype from, qsizetype to) {
        keepUpTo(from);
        copied = std::max(copied, to);
    };

    int depth = 0;
    int pageAttributes = 0;
    int preformatted = 0; // open elements that keep their white space
    std::vector<OpenElement> open;
    std::vector<std::pair<qsizetype, qsizetype>> kept; // the attributes a tag keeps
    qsizetype i = 0;
    while (i < n) {
        const void* found = std::memchr(data + i, '<', size_t(n - i));
        const qsizetype lt = found ? static_cast<const char*>(found) - data : n;
        // Text: runs of white space are read as one space anyway.
        if (!skipping && preformatted == 0) {
            for (qsizetype k = i; k + 1 < lt; ++k) {
                if (!isSpace(data[k]) || !isSpace(data[k + 1]))
                    continue;
                qsizetype end = k + 2;
                while (end < lt && isSpace(data[end]))
                    ++end;
                drop(k + 1, end);
                k = end - 1;
            }
        }
        if (lt + 1 >= n)
            break;
        const char next = data[lt + 1];

        if (next == '!' || next == '?') {
            if (next == '!' && lt + 3 < n && data[lt + 2] == '-' && data[lt + 3] == '-') {
                const qsizetype close = page.indexOf("-->", lt + 2);
                const qsizetype end = close < 0 ? n : close + 3;
                drop(lt, end);
                i = end;
            } else { // a doctype or a bogus comment, kept: it sets the parsing mode
                const qsizetype gt = page.indexOf('>', lt);
                i = gt < 0 ? n : gt + 1;
            }
            continue;
        }

        if (next == '/') {
            qsizetype nameEnd = lt + 2;
            while (nameEnd < n && !isSpace(data[nameEnd]) && data[nameEnd] != '>' &&
                   data[nameEnd] != '/')
                ++nameEnd;
            const qsizetype gt = page.indexOf('>', lt);
            const qsizetype end = gt < 0 ? n : gt + 1;
            if (lt + 2 < n && isAlpha(data[lt + 2])) {
                char name[16];
                const qsizetype length = nameEnd - (lt + 2);
                bool counted = true;
                QByteArrayView tag;
                if (length < qsizetype(sizeof name)) {
                    for (qsizetype k = 0; k < length; ++k)
                        name[k] = lower(data[lt + 2 + k]);
                    tag = QByteArrayView(name, length);
                    counted = nestsFreely(tag);
                }
                if (counted) {
                    const bool beyond = depth > limits.maxDepth;
                    if (beyond)
                        drop(lt, end);
                    depth = std::max(0, depth - 1);
                    // The element it ends, and those left open inside it.
                    for (size_t k = open.size(), looked = 0; !beyond && k-- > 0 && looked < 64;
                         ++looked) {
                        if (open[k].view() != tag || tag.isEmpty())
                            continue;
                        while (open.size() > k) {
                            if (keepsWhiteSpace(open.back().view()))
                                --preformatted;
                            open.pop_back();
                        }
                        if (skipping && open.size() < skipLevel) {
                            skipping = false;
                            // Its own end tag goes with it; an ancestor's stays.
                            copied = open.size() + 1 == skipLevel ? end : lt;
                        }
                        break;
                    }
                }
            }
            i = end;
            continue;
        }

        if (!isAlpha(next)) {
            i = lt + 1;
            continue;
        }

        // A start tag: its name, then its attributes as the tokenizer reads
        // them (a '>' inside a quoted value does not end the tag).
        qsizetype j = lt + 1;
        while (j < n && !isSpace(data[j]) && data[j] != '>' && data[j] != '/')
            ++j;
        const qsizetype nameEnd = j;
        char name[16];
        const qsizetype nameLength = j - (lt + 1);
        const bool shortName = nameLength < qsizetype(sizeof name);
        if (shortName)
            for (qsizetype k = 0; k < nameLength; ++k)
                name[k] = lower(data[lt + 1 + k]);
        const QByteArrayView tag = shortName ? QByteArrayView(name, nameLength) : QByteArrayView();
        const std::string_view tagName(tag.data(), size_t(tag.size()));

        int attributes = 0;
        bool rewrite = false; // some attribute is left out: the tag is written anew
        kept.clear();
        bool linkedData = false;
        bool selfClosing = false;
        bool articleBody = false;
        QByteArrayView className, id;
        while (j < n) {
            while (j < n && (isSpace(data[j]) || data[j] == '/')) {
                selfClosing = data[j] == '/';
                ++j;
            }
            if (j >= n || data[j] == '>')
                break;
            selfClosing = false;
            const qsizetype attributeStart = j;
            ++j; // a first '=' belongs to the name
            while (j < n && !isSpace(data[j]) && data[j] != '/' && data[j] != '>' &&
                   data[j] != '=')
                ++j;
            const QByteArrayView attributeName = page.sliced(attributeStart, j - attributeStart);
            qsizetype valueStart = j, valueEnd = j;
            qsizetype k = j;
            while (k < n && isSpace(data[k]))
                ++k;
            if (k < n && data[k] == '=') {
                ++k;
                while (k < n && isSpace(data[k]))
                    ++k;
                if (k < n && (data[k] == '"' || data[k] == '\'')) {
                    const qsizetype close = page.indexOf(data[k], k + 1);
                    valueStart = k + 1;
                    valueEnd = close < 0 ? n : close;
                    k = close < 0 ? n : close + 1;
                } else {
                    valueStart = k;
                    while (k < n && !isSpace(data[k]) && data[k] != '>')
                        ++k;
                    valueEnd = k;
                }
                j = k;
            }
            const bool withinBounds = ++attributes <= limits.maxAttributes &&
                                      ++pageAttributes <= limits.maxPageAttributes;
            const bool read = attributeName.size() == 5 && sameCaseless(attributeName.data(), "style")
                                  ? mayHide(page.sliced(valueStart, valueEnd - valueStart))
                                  : isReadAttribute(attributeName);
            if (withinBounds && read)
                kept.push_back({attributeStart, j});
            else
                rewrite = true;
            const QByteArrayView value = page.sliced(valueStart, valueEnd - valueStart);
            if (attributeName.size() == 5 && sameCaseless(attributeName.data(), "class"))
                className = value;
            else if (attributeName.size() == 2 && sameCaseless(attributeName.data(), "id"))
                id = value;
            else if (attributeName.size() == 8 && sameCaseless(attributeName.data(), "itemprop"))
                articleBody = value.contains("articleBody");
            if (tagName == "script" && attributeName.size() == 4 &&
                sameCaseless(attributeName.data(), "type")) {
                const QByteArray type =
                    page.sliced(valueStart, valueEnd - valueStart).toByteArray().toLower();
                linkedData = type.contains("ld+json");
            }
        }
        const qsizetype tagEnd = j < n ? j + 1 : n;

        if (tagName == "script" || tagName == "style" || tagName == "xmp" || tagName == "iframe" ||
            tagName == "noembed" || tagName == "noframes" || tagName == "textarea") {
            const qsizetype close = findEndTag(page, tagEnd, tag);
            if (linkedData)
                result.linkedData.append(page.sliced(tagEnd, close - tagEnd).toByteArray());
            const qsizetype gt = close < n ? page.indexOf('>', close) : -1;
            const qsizetype end = gt < 0 ? n : gt + 1;
            drop(lt, end);
            i = end;
            continue;
        }
        if (tagName == "link") { // stylesheets, icons, feeds: nothing the article reads
            drop(lt, tagEnd);
            i = tagEnd;
            continue;
        }
        if (tagName == "svg") {
            const qsizetype end = selfClosing ? tagEnd : skipSvg(page, tagEnd);
            drop(lt, end);
            i = end;
            continue;
        }
        if (tagName == "plaintext")
            break;

        const bool counted = !selfClosing && (!shortName || nestsFreely(tag));
        if (counted && ++depth > limits.maxDepth) {
            drop(lt, tagEnd);
        } else {
            if (counted) {
                OpenElement element{};
                if (shortName) {
                    std::memcpy(element.name, name, size_t(nameLength));
                    element.length = quint8(nameLength);
                }
                open.push_back(element);
                if (keepsWhiteSpace(tag))
                    ++preformatted;
                if (!skipping && shortName &&
                    (isSkippedSubtree(tag) ||
                     ((!className.isEmpty() || !id.isEmpty()) && !articleBody &&
                      !mayHoldArticle(tag) && neverArticle(nameHints(className, id))))) {
                    keepUpTo(lt);
                    skipping = true;
                    skipLevel = open.size();
                }
            }
            if (rewrite && j < n && !skipping) {
                keepUpTo(nameEnd);
                for (const auto& [from, to] : kept) {
                    out.append(' ');
                    out.append(data + from, to - from);
                }
                out.append(selfClosing ? "/>" : ">");
                copied = tagEnd;
            }
        }
        i = tagEnd;
        // A title holds text, not tags, up to its end tag.
        if (tagName == "title")
            i = findEndTag(page, tagEnd, tag);
    }
    keepUpTo(n);
    return result;
}

} // namespace brinka::article
