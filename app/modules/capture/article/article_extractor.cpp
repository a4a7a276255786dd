/*
 * Finds the main text of an HTML page and returns it as blocks, together with the title, author,
 * date, image, language and direction the page states. extractArticle prefilters the markup,
 * parses it into an Arena that owns every node, reads the page's facts, and then runs
 * extractBlocks under one or more Pass settings, keeping the longest text. In each run a Tree
 * measures the elements, scoreCandidates and chooseTop pick the one holding the article, and a
 * Renderer turns it into blocks. The Tree stores its indexes in the parsed nodes themselves, so
 * each run needs a new generation number, and no node pointer may outlive the Arena.
 */
#include "article_extractor.h"

#include "content_hints.h"
#include "markup_prefilter.h"

#include <gumbo.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace brinka {

namespace {

// ---------------------------------------------------------------------------
// Parsing within bounds. The parser allocates from an arena that also counts:
// past its memory or time budget the parse is abandoned (the arena frees
// everything at once, so nothing the parser held is leaked).

struct Arena {
    // Owns all memory handed to the parser; destroying the Arena frees the whole tree at once.
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    size_t left = 0;
    // Counts whole blocks rather than the bytes handed out, and it is this sum that is held
    // against limit.
    size_t reserved = 0;
    size_t limit = 0;
    unsigned calls = 0;
    QElapsedTimer clock;
    qint64 budgetMs = 0;
    // Set by parseBounded before the parser starts; arenaAllocate jumps here when a budget is
    // exceeded, leaving the parser's frames behind.
    std::jmp_buf escape;
};

// Hands out memory by moving a pointer through the current block. The jumps out of here skip
// destructors, so no object that has one may be alive in this function or in parseBounded when
// they happen.
void* arenaAllocate(void* userdata, size_t size) {
    auto* arena = static_cast<Arena*>(userdata);
    // Rounds up to a multiple of 16 so that each piece starts aligned for what the parser puts
    // there: 1 becomes 16, 17 becomes 32.
    size = (size + 15) & ~size_t(15);
    if (size > arena->left) {
        // A request above 256 KiB gets a block of its own size. Whatever was left in the previous
        // block is given up.
        const size_t block = std::max<size_t>(size, 256 * 1024);
        if (arena->reserved + block > arena->limit)
            std::longjmp(arena->escape, 1);
        arena->blocks.emplace_back(new char[block]);
        arena->reserved += block;
        arena->next = arena->blocks.back().get();
        arena->left = block;
    }
    // Reads the clock only on every 16384th call, since doing so for each small allocation would
    // slow the parse.
    if ((++arena->calls & 0x3FFF) == 0 && arena->clock.elapsed() > arena->budgetMs)
        std::longjmp(arena->escape, 1);
    void* memory = arena->next;
    arena->next += size;
    arena->left -= size;
    return memory;
}

// Does nothing, so buffers the parser outgrows stay allocated and keep counting toward the limit
// until the Arena goes.
void arenaFree(void*, void*) {}

// Returns null when the parse ran out of memory or time. A returned tree lives in the arena and is
// not to be passed to gumbo's own destroy function.
GumboOutput* parseBounded(Arena& arena, const QByteArray& markup) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    // Keeps the parser from collecting parse errors, which would use up arena memory and are not
    // read here.
    options.max_errors = 0;
    // A fixed 64 MiB plus 40 bytes for each byte of markup: a page of 1 MiB may take 104 MiB.
    arena.limit = 64u * 1024 * 1024 + size_t(markup.size()) * 40;
    arena.budgetMs = 8000; // a last resort: the prefilter already keeps the work linear
    arena.clock.start();
    // Yields 0 when called directly and 1 when arenaAllocate jumps back. The tree is half built at
    // that point, so it is given up.
    if (setjmp(arena.escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, markup.constData(), size_t(markup.size()));
}

// ---------------------------------------------------------------------------
// Small helpers over the tree.

constexpr int kMinArticleWords = 25;
constexpr int kMaxDepth = 320; // past the prefilter's bound; keeps every walk within a small stack
static_assert(sizeof(size_t) == 8, "measures are tagged in the upper half of a size_t");

// Template nodes keep their data in the same union member as elements, so v.element may be read
// for both.
bool isElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Gives an unknown tag for text and document nodes, so callers can compare tags without checking
// the node type first.
GumboTag tagOf(const GumboNode* node) {
    return isElement(node) ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
}

// The node must be a document or an element; for a text node this would read the wrong member of
// the union.
const GumboVector& childrenOf(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                             : node->v.element.children;
}

GumboNode* childAt(const GumboVector& children, unsigned i) {
    return static_cast<GumboNode*>(children.data[i]);
}

// The view points into the parser's memory and is valid only as long as the arena. An absent
// attribute and an empty one both read as empty; hasAttribute tells them apart.
QByteArrayView attribute(const GumboNode* node, const char* name) {
    if (!isElement(node))
        return {};
    const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QByteArrayView(a->value) : QByteArrayView();
}

bool hasAttribute(const GumboNode* node, const char* name) {
    return isElement(node) && gumbo_get_attribute(&node->v.element.attributes, name);
}

QString attributeText(const GumboNode* node, const char* name) {
    return QString::fromUtf8(attribute(node, name)).trimmed();
}

bool isSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Collapses runs of white space to one space, trimmed.
QString collapsed(const QString& text) {
    return text.simplified();
}

// Relies on H1 to H6 being consecutive in gumbo's enum, as does the heading level computed in
// Renderer::block.
bool isHeading(GumboTag tag) {
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

// Used in three places that must agree: which containers count as paragraphs when measuring, where
// the renderer ends a paragraph, and where nodeText puts a space between words.
bool isBlockTag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_DL: case GUMBO_TAG_DIV: case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_H1: case GUMBO_TAG_H2:
    case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER: case GUMBO_TAG_HR: case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_PRE: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_TABLE: case GUMBO_TAG_UL: case GUMBO_TAG_LI: case GUMBO_TAG_DD:
    case GUMBO_TAG_DT: case GUMBO_TAG_DETAILS: case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH:
    case GUMBO_TAG_TBODY: case GUMBO_TAG_THEAD: case GUMBO_TAG_TFOOT: case GUMBO_TAG_CENTER:
        return true;
    default:
        return false;
    }
}

// Elements that never hold article text: scripts and styles, embedded
// documents and players, form controls, the page's chrome.
bool isJunkTag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_SVG: case GUMBO_TAG_MATH: case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_IFRAME: case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_APPLET: case GUMBO_TAG_INPUT: case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_OPTION:
    case GUMBO_TAG_LABEL: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE: case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_MENU: case GUMBO_TAG_HEAD: case GUMBO_TAG_TITLE:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_AUDIO: case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_MAP: case GUMBO_TAG_AREA: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_KEYGEN: case GUMBO_TAG_PROGRESS: case GUMBO_TAG_METER: case GUMBO_TAG_OUTPUT:
    case GUMBO_TAG_DATALIST:
        return true;
    default:
        return false;
    }
}

// +25 for a content-like name, -25 for a chrome-like one, 0 for neither;
// `negative` and `never` as content_hints.h says.
int hintWeight(const GumboNode* node, bool* negative = nullptr, bool* never = nullptr) {
    const article::NameHints hints =
        article::nameHints(attribute(node, "class"), attribute(node, "id"));
    if (negative)
        *negative = hints.negative;
    if (never)
        *never = hints.never;
    return hints.weight;
}

// Landmarks the page marks as its chrome: navigation, asides, the footer,
// dialogs (consent and sign-up boxes), search.
bool hasChromeRole(const GumboNode* node) {
    const QByteArrayView role = attribute(node, "role");
    return !role.isEmpty() &&
           (role == "navigation" || role == "complementary" || role == "contentinfo" ||
            role == "dialog" || role == "alertdialog" || role == "search" || role == "menu" ||
            role == "menubar");
}

bool isHidden(const GumboNode* node) {
    if (hasAttribute(node, "hidden"))
        return true;
    const QByteArrayView style = attribute(node, "style");
    if (style.isEmpty())
        return false;
    // White space is removed and ASCII letters lowered first, so "Display : None" is matched too.
    // Only the element's own style attribute is looked at, not style sheets.
    QByteArray squeezed;
    for (char c : style)
        if (!isSpaceByte(c))
            squeezed.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return squeezed.contains("display:none") || squeezed.contains("visibility:hidden");
}

// ---------------------------------------------------------------------------
// Per-element measures: text (in characters), link text, commas, and counts
// of what the element holds, gathered bottom-up in one walk.

struct Measure {
    // Characters other than white space, including those of descendants that were not removed.
    int text = 0;
    int linkText = 0;
    int commas = 0;
    int paragraphs = 0;
    int images = 0;
    int listItems = 0;
    int inputs = 0;
    int headings = 0;
    // The weight of the element's class and id, or 0 in passes that do not weigh them.
    int weight = 0;
    // Filled in by scoreCandidates, before any discount for links.
    double score = 0;
    // The element is left out together with its content, which is then neither measured nor added
    // to its ancestors.
    bool removed = false;
    // Whether scoreCandidates has given the element its starting score; unscored elements keep a
    // score of 0 that says nothing about them.
    bool scored = false;
};

// Which rules for leaving things out apply to one try. extractArticle goes from all three on to
// all three off.
struct Pass {
    bool stripUnlikely = true;
    bool weighClasses = true;
    bool cleanConditionally = true;
};

// The measures of one walk over the tree. Call measure() before anything else, and ask known()
// before of(): an element below a removed one was never visited and has no measure.
class Tree {
public:
    explicit Tree(const Pass& pass) : pass_(pass) {}

    // Each element measured in this walk carries its measure's index, tagged
    // with the walk's number (the tree is walked again on a later try), in
    // the place the parser kept its index among its siblings: nothing reads
    // that after the parse (the tree is walked through the children lists)
    // and the tree is freed with the arena, not by the parser.
    Measure& of(const GumboNode* node) {
        // The lower 32 bits are the index into measures_, the upper 32 the walk's number. The
        // reference is good only until measures_ grows, which happens throughout walk().
        return measures_[node->index_within_parent & 0xFFFFFFFFu];
    }
    // An element not visited in this walk still holds the parser's own small index or an earlier
    // walk's number, so its upper half does not match.
    bool known(const GumboNode* node) const {
        return isElement(node) && (node->index_within_parent >> 32) == generation_;
    }

    // The generation must not be 0, which is what the parser's untouched indexes carry in their
    // upper half, and must differ from that of earlier walks over the same nodes.
    void measure(GumboNode* root, size_t generation) {
        generation_ = generation;
        measures_.clear();
        paragraphs_.clear();
        articleBodies_.clear();
        walk(root, 0, false);
    }

    const std::vector<GumboNode*>& paragraphs() const { return paragraphs_; }
    const std::vector<GumboNode*>& articleBodies() const { return articleBodies_; }
    // Whether this walk left out an element only for its name.
    bool strippedUnlikely() const { return strippedUnlikely_; }

    double linkDensity(const GumboNode* node) {
        const Measure& m = of(node);
        return m.text > 0 ? double(m.linkText) / m.text : 0;
    }

private:
    // Returns what the node adds to its parent's sums; a removed element returns zeros. inLink
    // says that some ancestor is a link, so all text below counts as link text.
    Measure walk(GumboNode* node, int depth, bool inLink) {
        Measure sum;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA) {
            for (const char* c = node->v.text.text; *c; ++c) {
                // Skipping UTF-8 continuation bytes makes this count characters, not bytes: "é, b"
                // has 5 bytes but gives 3 characters and one comma.
                if ((*c & 0xC0) == 0x80 || isSpaceByte(*c))
                    continue;
                ++sum.text;
                if (*c == ',')
                    ++sum.commas;
                else if (c[0] == '\xD8' && c[1] == '\x8C') // Arabic comma
                    ++sum.commas;
            }
            if (inLink)
                sum.linkText = sum.text;
            return sum;
        }
        if (!isElement(node) && node->type != GUMBO_NODE_DOCUMENT)
            return sum;
        const GumboTag tag = tagOf(node);
        if (isElement(node)) {
            // The index is taken before the children are walked, so a parent's entry precedes
            // those of its descendants.
            node->index_within_parent = (generation_ << 32) | measures_.size();
            measures_.emplace_back();
        }
        // The entry made above stays, marked as removed: known() is then true for the element
        // itself and dropped() can see the mark.
        if (isElement(node) &&
            (isJunkTag(tag) || isHidden(node) || hasChromeRole(node) || depth > kMaxDepth)) {
            of(node).removed = true;
            return sum;
        }
        bool negative = false, never = false;
        const int weight = isElement(node) ? hintWeight(node, &negative, &never) : 0;
        const bool itemArticleBody = attribute(node, "itemprop").contains("articleBody");
        // A name that reads like page chrome removes the element in strict passes, and in every
        // pass when the hint is `never`. The page's main containers, headings, links and a marked
        // article body are exempt, as a misleading class there could cost the whole article.
        if ((pass_.stripUnlikely || never) && negative && tag != GUMBO_TAG_BODY &&
            tag != GUMBO_TAG_HTML && tag != GUMBO_TAG_ARTICLE && tag != GUMBO_TAG_MAIN &&
            !itemArticleBody && !isHeading(tag) && tag != GUMBO_TAG_A) {
            of(node).removed = true;
            // Elements marked `never` do not count here, because a later pass would strip them
            // again and gain nothing.
            strippedUnlikely_ = strippedUnlikely_ || !never;
            return sum;
        }
        if (itemArticleBody)
            articleBodies_.push_back(node);
        const bool link = inLink || (tag == GUMBO_TAG_A && hasAttribute(node, "href"));
        const GumboVector& children = childrenOf(node);
        bool blockChildren = false;
        for (unsigned i = 0; i < children.length; ++i) {
            GumboNode* child = childAt(children, i);
            const Measure c = walk(child, depth + 1, link);
            sum.text += c.text;
            sum.linkText += c.linkText;
            sum.commas += c.commas;
            sum.paragraphs += c.paragraphs;
            sum.images += c.images;
            sum.listItems += c.listItems;
            sum.inputs += c.inputs;
            sum.headings += c.headings;
            // Looks at direct children only and decides below whether a div or section is itself
            // treated as a paragraph.
            if (isElement(child) && isBlockTag(tagOf(child)))
                blockChildren = true;
        }
        if (!isElement(node))
            return sum;
        switch (tag) {
        case GUMBO_TAG_P: ++sum.paragraphs; break;
        case GUMBO_TAG_IMG: ++sum.images; break;
        case GUMBO_TAG_LI: ++sum.listItems; break;
        case GUMBO_TAG_INPUT: case GUMBO_TAG_SELECT: case GUMBO_TAG_TEXTAREA: ++sum.inputs; break;
        default: if (isHeading(tag)) ++sum.headings; break;
        }
        // Looked up only now, because walking the children added entries and may have moved the
        // storage of measures_.
        Measure& m = of(node);
        const double score = m.score;
        m = sum;
        m.score = score;
        m.weight = pass_.weighClasses ? weight : 0;
        // These are the elements that hand out points in scoreCandidates. A div or section counts
        // only without block children; otherwise its paragraphs speak for it.
        if (tag == GUMBO_TAG_P || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TD ||
            tag == GUMBO_TAG_BLOCKQUOTE || (tag == GUMBO_TAG_DIV && !blockChildren) ||
            (tag == GUMBO_TAG_SECTION && !blockChildren))
            paragraphs_.push_back(node);
        return sum;
    }

    Pass pass_;
    size_t generation_ = 0;
    bool strippedUnlikely_ = false;
    std::vector<Measure> measures_;
    std::vector<GumboNode*> paragraphs_;
    std::vector<GumboNode*> articleBodies_;
};

// ---------------------------------------------------------------------------
// Choosing the article's element.

double tagBase(GumboTag tag) {
    // The score an element starts with: generic containers are favoured, while lists, forms and
    // headings have to earn more from their paragraphs to win.
    switch (tag) {
    case GUMBO_TAG_DIV: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_MAIN: case GUMBO_TAG_SECTION:
        return 5;
    case GUMBO_TAG_PRE: case GUMBO_TAG_TD: case GUMBO_TAG_BLOCKQUOTE:
        return 3;
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_OL: case GUMBO_TAG_UL: case GUMBO_TAG_DL:
    case GUMBO_TAG_DD: case GUMBO_TAG_DT: case GUMBO_TAG_LI: case GUMBO_TAG_FORM:
        return -3;
    case GUMBO_TAG_TH: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
        return -5;
    default:
        return 0;
    }
}

struct Candidate {
    GumboNode* node = nullptr;
    double score = 0;
};

// Each paragraph gives its parent its score, its grandparent half and the
// next one a third; an element's total is then discounted by its links.
std::vector<Candidate> scoreCandidates(Tree& tree) {
    std::vector<GumboNode*> scored;
    for (GumboNode* paragraph : tree.paragraphs()) {
        const Measure& p = tree.of(paragraph);
        // Short scraps such as captions and button rows say nothing about where the article is.
        if (p.text < 25)
            continue;
        // One point for being there, one for each comma, and one per full 100 characters up to
        // three: 250 characters with 4 commas give 1 + 4 + 2 = 7.
        const double points = 1 + p.commas + std::min(p.text / 100, 3);
        GumboNode* ancestor = paragraph->parent;
        // Climbs at most three ancestors and stops at the first one this walk did not measure,
        // which lies above the element the walk began at.
        for (int level = 0; level < 3 && ancestor && tree.known(ancestor); ++level) {
            Measure& a = tree.of(ancestor);
            // The starting score is given once, when the first paragraph reaches the ancestor;
            // later paragraphs only add to it.
            if (!a.scored) {
                a.scored = true;
                a.score = tagBase(tagOf(ancestor)) + a.weight;
                scored.push_back(ancestor);
            }
            // The divisors are 1, 2 and 3 * 2 = 6: a paragraph worth 7 points adds 7 to its
            // parent, 3.5 to its grandparent and about 1.17 to the one above.
            a.score += points / (level == 0 ? 1 : level == 1 ? 2 : 3 * level);
            ancestor = ancestor->parent;
        }
    }
    std::vector<Candidate> candidates;
    candidates.reserve(scored.size());
    // The discount goes into the candidate only: with 30 % link text a score of 100 becomes 70
    // here, while the Tree keeps 100.
    for (GumboNode* node : scored)
        candidates.push_back({node, tree.of(node).score * (1 - tree.linkDensity(node))});
    // chooseTop relies on this order, as it takes the first entry as the best.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return candidates;
}

GumboNode* chooseTop(Tree& tree, const std::vector<Candidate>& candidates) {
    // Marked by the page itself as the article's body: taken when it holds
    // a good part of what the best-scored element holds.
    for (GumboNode* body : tree.articleBodies()) {
        // A marked body under 200 characters is more likely a teaser than the article.
        if (tree.of(body).removed || tree.of(body).text < 200)
            continue;
        // A body of 400 characters is taken while the best candidate holds at most 800. With no
        // candidates there is nothing to compare, and the body is taken as it is.
        if (candidates.empty() || tree.of(body).text * 2 >= tree.of(candidates[0].node).text)
            return body;
    }
    if (candidates.empty())
        return nullptr;
    GumboNode* top = candidates[0].node;
    const double best = candidates[0].score;
    // Several near-best candidates under one ancestor: the article is split
    // over them, so the ancestor holds it.
    std::vector<GumboNode*> close;
    // Looks at the five runners-up and keeps those with at least three quarters of the best score:
    // with a best of 40, those from 30 up.
    for (size_t i = 1; i < candidates.size() && i < 6; ++i)
        if (candidates[i].score >= best * 0.75)
            close.push_back(candidates[i].node);
    if (close.size() >= 2) {
        // Climbs from the best candidate, so the first ancestor that qualifies is also the lowest
        // one. If none below body does, the best candidate stays the choice.
        for (GumboNode* ancestor = top->parent; ancestor && tree.known(ancestor);
             ancestor = ancestor->parent) {
            if (tagOf(ancestor) == GUMBO_TAG_BODY)
                break;
            int holds = 0;
            for (GumboNode* other : close)
                for (GumboNode* up = other->parent; up; up = up->parent)
                    if (up == ancestor) {
                        ++holds;
                        break;
                    }
            // At least two of the near-best others must lie below this ancestor, in addition to
            // the best one it was reached from.
            if (holds >= 2) {
                top = ancestor;
                break;
            }
        }
    }
    // An element that is its parent's only content is as good as the parent.
    while (top->parent && tree.known(top->parent) && tagOf(top->parent) != GUMBO_TAG_BODY &&
           tree.of(top->parent).text <= tree.of(top).text + 10)
        top = top->parent;
    return top;
}

// ---------------------------------------------------------------------------
// Addresses.

QString resolvedWebAddress(const QUrl& base, QByteArrayView raw) {
    // Returns an empty string for whatever is not a web address once resolved. A bare fragment
    // only points within the page and is refused at once.
    const QString text = QString::fromUtf8(raw).trimmed();
    if (text.isEmpty() || text.startsWith(u'#'))
        return {};
    const QUrl relative(text);
    if (!relative.isValid())
        return {};
    const QUrl url = base.resolved(relative);
    // Checked after resolving, so relative addresses take the scheme of the base, while mailto:,
    // javascript: and data: are refused.
    if ((url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

// The first address of a srcset ("a.jpg 1x, b.jpg 2x").
QByteArrayView firstSrcset(QByteArrayView srcset) {
    qsizetype start = 0;
    while (start < srcset.size() && isSpaceByte(srcset[start]))
        ++start;
    qsizetype end = start;
    while (end < srcset.size() && !isSpaceByte(srcset[end]) && srcset[end] != ',')
        ++end;
    return srcset.sliced(start, end - start);
}

QString imageAddress(const QUrl& base, const GumboNode* img) {
    // Pages that load images late often keep a placeholder in src and the real address in a data
    // attribute, hence src comes last.
    for (const char* name : {"data-src", "data-lazy-src", "data-original", "data-url",
                             "data-hi-res-src", "src"}) {
        const QByteArrayView value = attribute(img, name);
        // An inline data: image is usually that placeholder; skipping it lets the next attribute
        // be tried.
        if (value.isEmpty() || value.startsWith("data:"))
            continue;
        const QString address = resolvedWebAddress(base, value);
        if (!address.isEmpty())
            return address;
    }
    for (const char* name : {"data-srcset", "srcset"}) {
        const QString address = resolvedWebAddress(base, firstSrcset(attribute(img, name)));
        if (!address.isEmpty())
            return address;
    }
    return {};
}

// Icons, spacers and tracking pixels say how small they are.
bool isTinyImage(const GumboNode* img) {
    // One small side is enough. Values that are not plain numbers, such as "100%" or "auto", and 0
    // say nothing about the size and are passed over.
    for (const char* name : {"width", "height"}) {
        const QByteArrayView value = attribute(img, name);
        bool ok = false;
        const int size = QByteArray(value.data(), value.size()).toInt(&ok);
        if (ok && size > 0 && size < 48)
            return true;
    }
    return false;
}

// Searches the descendants in document order and never returns the node itself. Gives null when
// there is no match or the node is not an element.
GumboNode* findFirst(GumboNode* node, GumboTag tag, int depth = 0) {
    if (!isElement(node) || depth > kMaxDepth)
        return nullptr;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        GumboNode* child = childAt(children, i);
        if (tagOf(child) == tag)
            return child;
        if (GumboNode* found = findFirst(child, tag, depth + 1))
            return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Turning the chosen elements into blocks.

using Kind = ArticleBlock::Kind;

ArticleBlock textBlock(Kind kind, ArticleSpans content, int level = 0) {
    ArticleBlock block;
    block.kind = kind;
    block.level = level;
    block.content = std::move(content);
    return block;
}

ArticleBlock figure(const QString& src, const QString& alt, ArticleSpans caption) {
    ArticleBlock block = textBlock(Kind::Figure, std::move(caption));
    block.src = src;
    block.alt = alt;
    return block;
}

// Walks the chosen elements and builds blocks. Text gathers as styled spans in line_ until flush()
// closes it into a paragraph; other kinds of block flush first, so that the reading order is kept.
// The Tree must hold the measures of the current walk, as dropped() decides by them.
class Renderer {
public:
    Renderer(Tree& tree, const QUrl& base, const Pass& pass, GumboNode* top)
        : tree_(tree), base_(base), pass_(pass), top_(top) {}

    // May be called for several elements in turn; their blocks add up in call order. The final
    // flush keeps text that no block element closed.
    void render(GumboNode* node) {
        block(node, 0);
        flush();
    }

    QList<ArticleBlock> takeBlocks() { return std::move(blocks_); }

private:
    struct Style {
        bool bold = false;
        bool italic = false;
        bool code = false;
        QString href;
    };

    // Whether an element inside the article is left out: chrome by its
    // markup, or, on the first tries, a container that reads like chrome by
    // its measures (mostly links, more images or list items than text).
    bool dropped(GumboNode* node) {
        // Elements without a measure lie below a removed one.
        if (!tree_.known(node))
            return true;
        const Measure& m = tree_.of(node);
        if (m.removed)
            return true;
        // The element chosen as the article is not judged by its measures, or a page with many
        // links could lose its whole text here.
        if (node == top_)
            return false;
        const GumboTag tag = tagOf(node);
        // A header inside the article usually holds a title and byline; with three or more
        // paragraphs it is taken as part of the text.
        if (tag == GUMBO_TAG_HEADER)
            return m.paragraphs < 3;
        if (tag == GUMBO_TAG_FORM)
            return m.paragraphs < 3 || m.inputs > 0;
        // While names are weighed, a heading goes if its name reads like chrome or more than a
        // third of it is link text, as in the title of a "related" box.
        if (isHeading(tag))
            return pass_.weighClasses && (m.weight < 0 || tree_.linkDensity(node) > 0.33);
        // A paragraph that is mostly links points elsewhere ("Read more: ...", "Don't miss").
        if (tag == GUMBO_TAG_P && pass_.cleanConditionally &&
            tree_.linkDensity(node) > 0.8)
            return true;
        // In the last, most lenient pass the tests below are off and the container stays.
        if (!pass_.cleanConditionally)
            return false;
        const bool container = tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION ||
                               tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL ||
                               tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_DL ||
                               tag == GUMBO_TAG_CENTER;
        if (!container)
            return false;
        if (m.weight < 0)
            return true;
        // Ten commas suggest running prose, which outweighs the tests that follow.
        if (m.commas >= 10)
            return false;
        const double links = tree_.linkDensity(node);
        const bool list = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL;
        // A gallery or thumbnail strip: 4 images with 1 paragraph give 0.25 paragraphs an image,
        // and the container is dropped if it has under 100 characters.
        if (m.images > 1 && double(m.paragraphs) / m.images < 0.5 && !list &&
            m.text < 25 * m.images)
            return true;
        if (!list && m.listItems > m.paragraphs + 3 && links > 0.3)
            return true;
        if (m.inputs > m.paragraphs / 3)
            return true;
        // Almost empty containers go, but one or two images or a heading are reason enough to keep
        // them.
        if (!list && m.text < 25 && (m.images == 0 || m.images > 2) && m.headings == 0)
            return true;
        // Lists of links read as "more stories"; a list may link some of its words.
        if (m.weight < 25 && links > (list ? 0.5 : 0.25) && m.text < 500)
            return true;
        // Reached also by containers with a good name or a long text, which the stricter limit
        // above lets through: more than half link text is too much for those as well.
        if (links > 0.5)
            return true;
        return false;
    }

    // Handles one node by its kind. Cases that return have dealt with the whole subtree; those
    // that break go on to the general treatment at the end, as a block or as inline content.
    void block(GumboNode* node, int depth) {
        if (depth > kMaxDepth)
            return;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            text(node->v.text.text);
            return;
        }
        if (!isElement(node) || dropped(node))
            return;
        const GumboTag tag = tagOf(node);
        switch (tag) {
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
        case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: {
            flush();
            ArticleSpans spans = inlineContent(node, depth);
            // A heading left without text, for example one that held only an image, produces no
            // block.
            if (!spans.isEmpty())
                blocks_.append(textBlock(Kind::Heading, std::move(spans), int(tag - GUMBO_TAG_H1) + 1));
            return;
        }
        case GUMBO_TAG_UL: case GUMBO_TAG_OL: {
            flush();
            ArticleBlock list = textBlock(Kind::List, {});
            list.ordered = tag == GUMBO_TAG_OL;
            listItems(node, 0, depth, list.items);
            if (!list.items.isEmpty())
                blocks_.append(std::move(list));
            return;
        }
        case GUMBO_TAG_BLOCKQUOTE: {
            flush();
            // The quote is read by a renderer of its own, so its paragraphs do not mix with the
            // blocks outside and can be turned into items afterwards.
            Renderer inner(tree_, base_, pass_, top_);
            inner.inQuote_ = true;
            inner.children(node, depth);
            inner.flush();
            ArticleBlock quote = textBlock(Kind::Quote, {});
            // A quote holds only items, so the inner blocks are flattened: lists and inner quotes
            // hand over their items with their levels, code becomes one span in code style, and a
            // figure leaves just its caption.
            for (ArticleBlock& b : inner.blocks_) {
                if (b.kind == Kind::List || b.kind == Kind::Quote)
                    for (ArticleItem& item : b.items)
                        quote.items.append(std::move(item));
                else if (b.kind == Kind::Code)
                    quote.items.append({0, {ArticleSpan{b.text, false, false, true, {}}}});
                else if (!b.content.isEmpty())
                    quote.items.append({0, std::move(b.content)});
            }
            if (!quote.items.isEmpty())
                blocks_.append(std::move(quote));
            return;
        }
        case GUMBO_TAG_PRE: {
            flush();
            QString code;
            // Read as raw text because line breaks and indentation matter here; text() would
            // collapse them.
            rawText(node, depth, code);
            while (code.endsWith(u'\n'))
                code.chop(1);
            if (code.trimmed().isEmpty())
                return;
            QString language = codeLanguage(node);
            // The language is often named on a code element inside the pre; the class of the pre
            // itself takes precedence.
            if (GumboNode* inner = findFirst(node, GUMBO_TAG_CODE); inner && language.isEmpty())
                language = codeLanguage(inner);
            ArticleBlock pre = textBlock(Kind::Code, {});
            pre.text = code;
            pre.language = language;
            blocks_.append(std::move(pre));
            return;
        }
        case GUMBO_TAG_FIGURE: {
            GumboNode* img = findFirst(node, GUMBO_TAG_IMG);
            const QString src = img ? imageAddress(base_, img) : QString();
            if (src.isEmpty())
                break; // a figure of something else: its content as it is
            flush();
            ArticleSpans caption;
            if (GumboNode* figcaption = findFirst(node, GUMBO_TAG_FIGCAPTION))
                caption = inlineContent(figcaption, depth);
            blocks_.append(figure(src, attributeText(img, "alt"), std::move(caption)));
            return;
        }
        case GUMBO_TAG_IMG: {
            // Quote items have no place for an image, and tiny ones are icons or spacers.
            if (inQuote_ || isTinyImage(node))
                return;
            const QString src = imageAddress(base_, node);
            if (src.isEmpty())
                return;
            // Ends the paragraph so far, so that outside inline content the image comes between
            // the text before it and the text after it.
            flush();
            blocks_.append(figure(src, attributeText(node, "alt"), {}));
            return;
        }
        case GUMBO_TAG_TABLE:
            if (simpleTable(node, depth))
                return;
            break;
        case GUMBO_TAG_BR:
            // Two breaks in a row end the paragraph. For "one<br> <br>two" the first adds a line
            // break, the space after it is swallowed by text(), and the second removes that break
            // and flushes, giving two paragraphs.
            if (!line_.isEmpty() && line_.last().text.endsWith(u'\n')) {
                line_.last().text.chop(1);
                flush();
            } else {
                newline();
            }
            return;
        case GUMBO_TAG_HR:
            flush();
            return;
        case GUMBO_TAG_DT: {
            flush();
            ArticleSpans spans = inlineContent(node, depth);
            // A term becomes a bold paragraph of its own; its description follows as ordinary
            // text.
            for (ArticleSpan& s : spans)
                s.bold = true;
            if (!spans.isEmpty())
                blocks_.append(textBlock(Kind::Paragraph, std::move(spans)));
            return;
        }
        default:
            break;
        }
        if (isBlockTag(tag) || tag == GUMBO_TAG_FIGURE) {
            // Flushing on both sides keeps the element's text from running into that of its
            // neighbours.
            flush();
            children(node, depth);
            flush();
            return;
        }
        inlineElement(node, depth);
    }

    void children(GumboNode* node, int depth) {
        const GumboVector& list = node->v.element.children;
        for (unsigned i = 0; i < list.length; ++i)
            block(childAt(list, i), depth + 1);
    }

    void inlineElement(GumboNode* node, int depth) {
        const GumboTag tag = tagOf(node);
        // Saved because styles add up on the way down and must end with the element: in
        // <b>a<i>b</i>c</b>, b is bold and italic and c is only bold again.
        const Style saved = style_;
        switch (tag) {
        case GUMBO_TAG_B: case GUMBO_TAG_STRONG: style_.bold = true; break;
        case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_DFN:
            style_.italic = true;
            break;
        case GUMBO_TAG_CODE: case GUMBO_TAG_KBD: case GUMBO_TAG_SAMP: case GUMBO_TAG_TT:
        case GUMBO_TAG_VAR:
            style_.code = true;
            break;
        // An address that is refused leaves href empty, so the words stay as plain text.
        case GUMBO_TAG_A: style_.href = resolvedWebAddress(base_, attribute(node, "href")); break;
        default: break;
        }
        children(node, depth);
        style_ = saved;
    }

    // The inline content of an element as spans: block elements inside it
    // are read as text too, separated by spaces.
    ArticleSpans inlineContent(GumboNode* node, int depth) {
        // Sets the line being built aside, so the content collects in an empty one; it is put back
        // at the end. The current style is kept and applies to the content.
        ArticleSpans saved = std::move(line_);
        const Style savedStyle = style_;
        const bool savedInline = inlineOnly_;
        // A moved-from list has no guaranteed content, so it is cleared before use.
        line_.clear();
        // From here on flush() only separates words instead of closing paragraphs.
        inlineOnly_ = true;
        children(node, depth);
        inlineOnly_ = savedInline;
        style_ = savedStyle;
        ArticleSpans spans = std::move(line_);
        line_ = std::move(saved);
        trimSpans(spans);
        return spans;
    }

    // Appends the entries to one flat list in reading order; nesting survives only as each item's
    // level.
    void listItems(GumboNode* list, int level, int depth, QList<ArticleItem>& items) {
        const GumboVector& children = list->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            GumboNode* li = childAt(children, i);
            if (!isElement(li) || dropped(li))
                continue;
            // Some pages put a list directly inside another without an item around it; its entries
            // count as one level deeper.
            if (tagOf(li) == GUMBO_TAG_UL || tagOf(li) == GUMBO_TAG_OL) {
                listItems(li, level + 1, depth + 1, items);
                continue;
            }
            // The item's own text, then any list nested in it one level down.
            ArticleSpans saved = std::move(line_);
            const bool savedInline = inlineOnly_;
            line_.clear();
            inlineOnly_ = true;
            const GumboVector& parts = li->v.element.children;
            // Closes the text gathered so far as an item. It runs before each nested list and at
            // the end, so text A, a nested item B, then text C give A at level 0, B at level 1 and
            // C at level 0.
            auto take = [&] {
                ArticleSpans spans = std::move(line_);
                line_.clear();
                trimSpans(spans);
                if (!spans.isEmpty())
                    items.append({level, std::move(spans)});
            };
            for (unsigned k = 0; k < parts.length; ++k) {
                GumboNode* part = childAt(parts, k);
                if (tagOf(part) == GUMBO_TAG_UL || tagOf(part) == GUMBO_TAG_OL) {
                    if (dropped(part))
                        continue;
                    take();
                    listItems(part, level + 1, depth + 2, items);
                } else {
                    block(part, depth + 2);
                }
            }
            take();
            // Restored for each item, so the caller's line and mode are intact when the list ends.
            inlineOnly_ = savedInline;
            line_ = std::move(saved);
        }
    }

    // A table of data (no table inside, short cells) as rows of cells; a
    // table used for layout is read as its content instead.
    bool simpleTable(GumboNode* table, int depth) {
        std::vector<GumboNode*> rows;
        std::vector<GumboNode*> stack{table};
        bool nested = false;
        while (!stack.empty()) {
            GumboNode* node = stack.back();
            stack.pop_back();
            const GumboVector& children = node->v.element.children;
            for (unsigned i = children.length; i-- > 0;) {
                GumboNode* child = childAt(children, i);
                const GumboTag tag = tagOf(child);
                if (tag == GUMBO_TAG_TR)
                    rows.push_back(child);
                else if (tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT)
                    stack.push_back(child);
                else if (tag == GUMBO_TAG_TABLE)
                    nested = true;
            }
        }
        std::reverse(rows.begin(), rows.end());
        // Only tables without another table inside count as data, and a page can mark a layout
        // table itself with role="presentation".
        if (nested || rows.empty() || attribute(table, "role") == "presentation")
            return false;
        ArticleBlock block = textBlock(Kind::Table, {});
        size_t columns = 0;
        for (GumboNode* row : rows) {
            QStringList cells;
            const GumboVector& children = row->v.element.children;
            bool allHeaders = true;
            for (unsigned i = 0; i < children.length; ++i) {
                GumboNode* cell = childAt(children, i);
                const GumboTag tag = tagOf(cell);
                if (tag != GUMBO_TAG_TD && tag != GUMBO_TAG_TH)
                    continue;
                // A cell with a table in it, with several paragraphs or with over 400 characters
                // points to layout. One such cell is enough to refuse the whole table, and the
                // caller then reads its content as ordinary blocks.
                if (!tree_.known(cell) || findFirst(cell, GUMBO_TAG_TABLE) ||
                    tree_.of(cell).paragraphs > 1 || tree_.of(cell).text > 400)
                    return false;
                allHeaders = allHeaders && tag == GUMBO_TAG_TH;
                QString text;
                for (const ArticleSpan& span : inlineContent(cell, depth + 2))
                    text += span.text;
                // Breaks and indentation inside a cell become single spaces, so each cell is one
                // line of text.
                cells.append(collapsed(text));
            }
            if (row == rows.front())
                block.header = allHeaders && !cells.isEmpty();
            columns = std::max(columns, size_t(cells.size()));
            bool empty = true;
            for (const QString& cell : cells)
                empty = empty && cell.isEmpty();
            // Rows used only for spacing are left out.
            if (!empty)
                block.rows.append(cells);
        }
        // A single column is a list or a frame around text rather than data.
        if (columns < 2 || block.rows.isEmpty())
            return false;
        flush();
        blocks_.append(std::move(block));
        return true;
    }

    static QString codeLanguage(const GumboNode* node) {
        // Takes the first class word with one of the prefixes: "hljs language-cpp" gives "cpp". A
        // bare prefix with nothing after it is ignored.
        for (const QByteArray& word : QByteArray(attribute(node, "class").toByteArray()).split(' ')) {
            for (const char* prefix : {"language-", "lang-"})
                if (word.startsWith(prefix) && word.size() > qsizetype(std::strlen(prefix)))
                    return QString::fromUtf8(word.mid(qsizetype(std::strlen(prefix))));
        }
        return {};
    }

    // Gathers the text with its white space untouched, leaving out removed elements such as
    // buttons placed inside the code.
    void rawText(GumboNode* node, int depth, QString& out) {
        if (depth > kMaxDepth)
            return;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(node->v.text.text);
            return;
        }
        if (!isElement(node) || (tree_.known(node) && tree_.of(node).removed))
            return;
        if (tagOf(node) == GUMBO_TAG_BR) {
            // Some pages break code lines with br instead of newline characters.
            out += u'\n';
            return;
        }
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            rawText(childAt(children, i), depth + 1, out);
    }

    // Text as the reader sees it: white space collapsed to one space.
    void text(const char* utf8) {
        QString piece = QString::fromUtf8(utf8);
        QString collapsedPiece;
        collapsedPiece.reserve(piece.size());
        // Carries the state over from the previous node, so white space split over two nodes still
        // collapses: "a " followed by " b" gives "a b".
        bool space = !line_.isEmpty() && endsInSpace(line_.last().text);
        if (line_.isEmpty())
            space = true; // no leading space in a paragraph
        for (const QChar c : piece) {
            if (c.isSpace()) {
                if (!space)
                    collapsedPiece += u' ';
                space = true;
            } else {
                collapsedPiece += c;
                space = false;
            }
        }
        append(collapsedPiece);
    }

    static bool endsInSpace(const QString& text) {
        // A line break counts as space, so the line after a br does not begin with one.
        return !text.isEmpty() && (text.back() == u' ' || text.back() == u'\n');
    }

    void newline() {
        if (line_.isEmpty())
            return;
        // A space before the break would be invisible to the reader; a break at the very start of
        // a paragraph is ignored above.
        if (line_.last().text.endsWith(u' '))
            line_.last().text.chop(1);
        append(QStringLiteral("\n"));
    }

    void append(const QString& piece) {
        if (piece.isEmpty())
            return;
        if (!line_.isEmpty()) {
            ArticleSpan& last = line_.last();
            // Text in the same style joins the previous span, so one run of text is not split
            // merely because the parser delivered it in several nodes.
            if (last.bold == style_.bold && last.italic == style_.italic &&
                last.code == style_.code && last.href == style_.href) {
                last.text += piece;
                return;
            }
        }
        line_.append({piece, style_.bold, style_.italic, style_.code, style_.href});
    }

    // Trims the run as a whole: a span that becomes empty is removed and trimming goes on in the
    // next, so the spans " " and " a" leave only "a".
    static void trimSpans(ArticleSpans& spans) {
        while (!spans.isEmpty()) {
            QString& t = spans.first().text;
            qsizetype start = 0;
            while (start < t.size() && t.at(start).isSpace())
                ++start;
            t.remove(0, start);
            if (!t.isEmpty())
                break;
            spans.removeFirst();
        }
        while (!spans.isEmpty()) {
            QString& t = spans.last().text;
            qsizetype end = t.size();
            while (end > 0 && t.at(end - 1).isSpace())
                --end;
            t.truncate(end);
            if (!t.isEmpty())
                break;
            spans.removeLast();
        }
    }

    // Ends the current paragraph. Lines with nothing but white space produce no block, so calling
    // it repeatedly does no harm.
    void flush() {
        if (inlineOnly_) {
            // Inside a heading, an item or a cell: blocks read as words apart.
            if (!line_.isEmpty() && !endsInSpace(line_.last().text))
                append(QStringLiteral(" "));
            return;
        }
        trimSpans(line_);
        if (!line_.isEmpty())
            blocks_.append(textBlock(Kind::Paragraph, std::move(line_)));
        line_.clear();
    }

    Tree& tree_;
    QUrl base_;
    Pass pass_;
    // The article's main element; dropped() exempts it from the tests on its measures.
    GumboNode* top_;
    QList<ArticleBlock> blocks_;
    // The spans read since the last flush; inlineContent and listItems swap it out while they
    // collect their own.
    ArticleSpans line_;
    Style style_;
    bool inlineOnly_ = false;
    // Set only on the inner renderer of a blockquote, to leave out images that stand alone.
    bool inQuote_ = false;
};

// ---------------------------------------------------------------------------
// What the page states about itself: <html lang dir>, <title>, <meta>, and
// schema.org data in JSON-LD.

struct PageFacts {
    QString title;
    QString headingTitle; // the first h1
    QString metaTitle;    // og:title, twitter:title
    QString byline;
    // Kept as the page wrote it; parseDate interprets it later.
    QString published;
    QString image;
    QString language;
    QString direction;
    QUrl base; // <base href>, when the page names one
};

// Plain text of a subtree, without elements that isJunkTag lists. It needs no measures, so it also
// works before any Tree exists.
QString nodeText(const GumboNode* node, int depth = 0) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA)
        return QString::fromUtf8(node->v.text.text);
    if (!isElement(node) || depth > kMaxDepth || isJunkTag(tagOf(node)))
        return {};
    QString text;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        text += nodeText(childAt(children, i), depth + 1);
        // Without the space, the words of neighbouring blocks would run together: two paragraphs
        // "a" and "b" give "a b".
        if (i + 1 < children.length && isBlockTag(tagOf(childAt(children, i))))
            text += u' ';
    }
    return text;
}

// Collects facts in document order. Nearly all of them keep the first value found, which is why
// the cases test for empty before they assign.
void gatherFacts(const GumboNode* node, int depth, PageFacts& facts, const QUrl& base) {
    if (!isElement(node) || depth > kMaxDepth)
        return;
    const GumboTag tag = tagOf(node);
    switch (tag) {
    case GUMBO_TAG_BASE:
        if (facts.base.isEmpty()) {
            const QString address = resolvedWebAddress(base, attribute(node, "href"));
            if (!address.isEmpty())
                facts.base = QUrl(address);
        }
        return;
    case GUMBO_TAG_HTML:
        facts.language = attributeText(node, "lang");
        if (facts.language.isEmpty())
            facts.language = attributeText(node, "xml:lang");
        facts.direction = attributeText(node, "dir").toLower();
        break;
    case GUMBO_TAG_BODY:
        // The direction on html takes precedence; that on body only fills a gap.
        if (facts.direction.isEmpty())
            facts.direction = attributeText(node, "dir").toLower();
        break;
    case GUMBO_TAG_TITLE:
        // nodeText returns nothing for a title element, since isJunkTag lists it, so its text
        // child is read instead.
        if (facts.title.isEmpty())
            facts.title = collapsed(nodeText(node->v.element.children.length
                                                 ? childAt(node->v.element.children, 0)
                                                 : node));
        return;
    case GUMBO_TAG_H1:
        if (facts.headingTitle.isEmpty())
            facts.headingTitle = collapsed(nodeText(node));
        return;
    case GUMBO_TAG_META: {
        // Pages name the key in property, name or itemprop; the first that is not empty counts.
        QString key = attributeText(node, "property").toLower();
        if (key.isEmpty())
            key = attributeText(node, "name").toLower();
        if (key.isEmpty())
            key = attributeText(node, "itemprop").toLower();
        const QString content = attributeText(node, "content");
        const QString httpEquiv = attributeText(node, "http-equiv").toLower();
        if (content.isEmpty())
            return;
        // Among keys for the same fact the first in the document wins, not a preferred key. An
        // author given as an address is passed over, because the byline is meant to be read.
        if ((key == u"og:title" || key == u"twitter:title") && facts.metaTitle.isEmpty())
            facts.metaTitle = collapsed(content);
        else if ((key == u"og:image" || key == u"og:image:url" || key == u"og:image:secure_url" ||
                  key == u"twitter:image" || key == u"twitter:image:src" || key == u"image") &&
                 facts.image.isEmpty())
            facts.image = resolvedWebAddress(base, content.toUtf8());
        else if ((key == u"author" || key == u"article:author" || key == u"byl" ||
                  key == u"sailthru.author" || key == u"parsely-author") &&
                 facts.byline.isEmpty() && !content.startsWith(u"http"))
            facts.byline = collapsed(content);
        else if ((key == u"article:published_time" || key == u"datepublished" ||
                  key == u"date" || key == u"pubdate" || key == u"publishdate" ||
                  key == u"publish-date" || key == u"dc.date.issued" ||
                  key == u"parsely-pub-date" || key == u"sailthru.date") &&
                 facts.published.isEmpty())
            facts.published = content;
        else if ((httpEquiv == u"content-language" || key == u"og:locale" ||
                  key == u"language") &&
                 facts.language.isEmpty())
            facts.language = content;
        return;
    }
    case GUMBO_TAG_TIME:
        if (facts.published.isEmpty() && attribute(node, "itemprop") == "datePublished")
            facts.published = attributeText(node, "datetime");
        return;
    default:
        // Head is on the junk list but holds the title and meta elements, so it alone is still
        // entered.
        if (isJunkTag(tag) && tag != GUMBO_TAG_HEAD)
            return;
        break;
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        gatherFacts(childAt(children, i), depth + 1, facts, base);
}

// Schema.org allows an author as a plain string, as an object with a name, or as an array of
// these; names from an array are joined with commas and empty ones left out.
QString jsonName(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return value.toObject().value("name").toString();
    if (value.isArray()) {
        QStringList names;
        for (const QJsonValue& v : value.toArray())
            if (const QString name = jsonName(v); !name.isEmpty())
                names.append(name);
        return names.join(QStringLiteral(", "));
    }
    return {};
}

QString jsonImage(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return value.toObject().value("url").toString();
    // Of several images the first is taken.
    if (value.isArray() && !value.toArray().isEmpty())
        return jsonImage(value.toArray().first());
    return {};
}

bool isArticleType(const QJsonValue& type) {
    if (type.isArray()) {
        // "@type" may list several types; one that fits is enough.
        for (const QJsonValue& t : type.toArray())
            if (isArticleType(t))
                return true;
        return false;
    }
    const QString name = type.toString();
    // Matching part of the name covers the subtypes, such as NewsArticle or BlogPosting.
    return name.contains(u"Article") || name.contains(u"Posting") || name == u"Report";
}

// Searches arrays and "@graph" for the first article object. The result points into `keep`,
// because the objects read from JSON are temporaries; it stays valid only while `keep` exists and
// is not reallocated.
const QJsonObject* findArticleObject(const QJsonValue& value, std::vector<QJsonObject>& keep,
                                     int depth = 0) {
    // Limits the recursion however deeply the data is nested.
    if (depth > 6)
        return nullptr;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (const QJsonObject* found = findArticleObject(v, keep, depth + 1))
                return found;
        return nullptr;
    }
    if (!value.isObject())
        return nullptr;
    const QJsonObject object = value.toObject();
    if (isArticleType(object.value("@type"))) {
        keep.push_back(object);
        return &keep.back();
    }
    return findArticleObject(object.value("@graph"), keep, depth + 1);
}

void linkedDataFacts(const QList<QByteArray>& scripts, PageFacts& facts, QString& headline,
                     const QUrl& base) {
    // Uses the first script that contains an article and ignores the rest. A script that is not
    // valid JSON reads as an empty object and is passed over.
    for (const QByteArray& script : scripts) {
        const QJsonDocument document = QJsonDocument::fromJson(script.trimmed());
        std::vector<QJsonObject> keep;
        keep.reserve(8);
        const QJsonObject* article = findArticleObject(
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
            keep);
        if (!article)
            continue;
        if (headline.isEmpty())
            headline = collapsed(article->value("headline").toString());
        // Author and date replace what the meta elements gave, while image and language only fill
        // gaps. gatherFacts must therefore have run before.
        if (const QString author = collapsed(jsonName(article->value("author")));
            !author.isEmpty())
            facts.byline = author;
        if (const QString date = article->value("datePublished").toString(); !date.isEmpty())
            facts.published = date;
        if (facts.image.isEmpty())
            facts.image = resolvedWebAddress(base, jsonImage(article->value("image")).toUtf8());
        if (facts.language.isEmpty())
            facts.language = article->value("inLanguage").toString();
        return;
    }
}

QDateTime parseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    QDateTime date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    // As a last attempt the first ten characters are read as a plain date at midnight, which helps
    // when the time part is in an unknown form. If that fails too, the result is invalid.
    if (!date.isValid() && trimmed.size() >= 10)
        date = QDateTime(QDate::fromString(trimmed.left(10), Qt::ISODate), QTime(0, 0));
    return date;
}

bool isRightToLeftLanguage(const QString& language) {
    // Only the primary subtag decides: "fa-IR" and "fa_IR" both give "fa".
    const QString primary = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    static const QStringList rtl{"ar", "he", "iw", "fa", "ur", "ps", "sd", "ug", "yi", "dv",
                                 "ckb", "ku"};
    return rtl.contains(primary);
}

// Only letters and digits, case folded: how titles and headings are compared.
QString foldedWords(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    return out;
}

// Tries the sources from the most explicit to the least: the structured headline, the meta title,
// the first h1, and the title element.
QString chooseTitle(const PageFacts& facts, const QString& headline) {
    if (!headline.isEmpty())
        return headline;
    if (!facts.metaTitle.isEmpty())
        return facts.metaTitle;
    // An h1 can be the site's name or logo, so it is trusted over the title element only if the
    // title contains it, compared without case, spaces and punctuation.
    if (!facts.headingTitle.isEmpty() && !facts.title.isEmpty() &&
        foldedWords(facts.title).contains(foldedWords(facts.headingTitle)))
        return facts.headingTitle;
    if (!facts.title.isEmpty()) {
        // "Headline | Site" or "Headline - Site": the longest part before a separator.
        for (const QString& separator : {QStringLiteral(" | "), QStringLiteral(" - "),
                                         QStringLiteral(" – "), QStringLiteral(" — "),
                                         QStringLiteral(" :: ")}) {
            const qsizetype at = facts.title.lastIndexOf(separator);
            // At least three words must remain: "Big storm hits coast | Site" is cut to its first
            // part, but "News | Site" stays whole.
            if (at > 0 && facts.title.left(at).split(u' ').size() >= 3)
                return facts.title.left(at).trimmed();
        }
        return facts.title;
    }
    return facts.headingTitle;
}

QList<ArticleBlock> extractBlocks(GumboNode* body, const QUrl& base, const Pass& pass,
                                  size_t generation, const QString& title,
                                  bool* strippedUnlikely) {
    // Each pass measures anew, because what is stripped and how names are weighed changes the sums
    // of all ancestors.
    Tree tree(pass);
    tree.measure(body, generation);
    *strippedUnlikely = *strippedUnlikely || tree.strippedUnlikely();
    const std::vector<Candidate> candidates = scoreCandidates(tree);
    GumboNode* top = chooseTop(tree, candidates);
    // No paragraph was long enough to score and no marked body fits, so this pass yields nothing.
    if (!top)
        return {};
    Renderer renderer(tree, base, pass, top);
    GumboNode* parent = top->parent;
    if (!parent || !tree.known(parent) || tagOf(top) == GUMBO_TAG_BODY) {
        renderer.render(top);
    } else {
        // The top element and those of its siblings that read like more of it.
        const double topScore = tree.of(top).scored ? tree.of(top).score : 0;
        // A sibling needs a fifth of the top element's score, but no less than 10: a top score of
        // 80 asks for 16, one of 30 for 10.
        const double threshold = std::max(10.0, topScore * 0.2);
        const QByteArrayView topClass = attribute(top, "class");
        const GumboVector& siblings = parent->v.element.children;
        // Siblings are visited in document order and the top element is rendered at its own place,
        // so an introduction before it stays before it.
        for (unsigned i = 0; i < siblings.length; ++i) {
            GumboNode* sibling = childAt(siblings, i);
            if (sibling == top) {
                renderer.render(sibling);
                continue;
            }
            if (!tree.known(sibling) || tree.of(sibling).removed)
                continue;
            const Measure& m = tree.of(sibling);
            bool append = false;
            // A sibling of the same class is likely more of the same.
            const bool sameClass = !topClass.isEmpty() && attribute(sibling, "class") == topClass;
            // Sharing the class adds a fifth of the top score. At 80 that is 16, the whole
            // threshold, so such a sibling needs only a score that is not negative.
            const double bonus = sameClass ? topScore * 0.2 : 0;
            const double links = tree.linkDensity(sibling);
            if (m.scored && m.score * (1 - links) + bonus >= threshold) {
                append = true;
            } else if (m.text >= 25 && m.paragraphs > 0 && links < 0.25 &&
                       (sameClass || m.text * 4 >= tree.of(top).text)) {
                // Text that gained too few points still belongs here if it has a paragraph and few
                // links, and either shares the top's class or has at least a quarter of its text.
                append = true;
            } else if (tagOf(sibling) == GUMBO_TAG_P) {
                const double links = tree.linkDensity(sibling);
                const QString text = collapsed(nodeText(sibling));
                // A loose paragraph is taken when it is longer than 80 characters with few links,
                // or when it is short, has no link and reads like a sentence, with a full stop in
                // it or at its end.
                if (m.text > 80 && links < 0.25)
                    append = true;
                else if (m.text > 0 && m.text <= 80 && links == 0 &&
                         (text.contains(QStringLiteral(". ")) || text.endsWith(u'.')))
                    append = true;
            }
            if (append)
                renderer.render(sibling);
        }
    }
    QList<ArticleBlock> blocks = renderer.takeBlocks();
    // The headline shown above the article is not repeated in it.
    const QString foldedTitle = foldedWords(title);
    // Only the first three blocks are searched, so a later section that repeats the title keeps
    // its heading.
    for (qsizetype i = 0; i < blocks.size() && i < 3; ++i) {
        if (blocks[i].kind != Kind::Heading)
            continue;
        QString heading;
        for (const ArticleSpan& span : blocks[i].content)
            heading += span.text;
        if (!foldedTitle.isEmpty() && foldedWords(heading) == foldedTitle) {
            blocks.removeAt(i);
            break;
        }
    }
    return blocks;
}

} // namespace

Article extractArticle(QByteArrayView html, const QUrl& pageUrl) {
    Article result;
    const article::PrefilteredPage page = article::prefilterMarkup(html);
    // Owns the parsed tree until this function returns; what goes into the result is copied out as
    // strings.
    Arena arena;
    GumboOutput* output = parseBounded(arena, page.markup);
    // A parse that was given up yields an empty article without even a title.
    if (!output || !output->root)
        return result;

    PageFacts facts;
    gatherFacts(output->root, 0, facts, pageUrl);
    QString headline;
    linkedDataFacts(page.linkedData, facts, headline, pageUrl);
    result.title = chooseTitle(facts, headline);
    result.byline = facts.byline;
    result.published = parseDate(facts.published);
    result.leadImage = facts.image;
    // Locale forms are brought to the language tag form: "en_US" becomes "en-US".
    result.language = facts.language.replace(u'_', u'-');

    GumboNode* body = findFirst(output->root, GUMBO_TAG_BODY);
    if (!body)
        body = output->root;
    // Strict first; when that leaves too little, with fewer of the rules
    // that leave things out, keeping the longest result.
    const Pass passes[] = {{true, true, true}, {false, true, true}, {false, false, true},
                           {false, false, false}};
    // Links and images in the text resolve against the page's <base href> when it has one.
    const QUrl base = facts.base.isEmpty() ? pageUrl : facts.base;
    QString bestText;
    size_t generation = 0;
    bool strippedUnlikely = false;
    for (const Pass& pass : passes) {
        // The second try differs from the first only by what the first
        // stripped for its names: when nothing was, it would find the same.
        if (!pass.stripUnlikely && generation == 1 && !strippedUnlikely)
            continue;
        // The number is raised before each run, so it starts at 1 and marks left by an earlier run
        // are not taken for current ones.
        QList<ArticleBlock> blocks = extractBlocks(body, base, pass, ++generation, result.title,
                                                   &strippedUnlikely);
        QString text = articlePlainText(blocks);
        // Only a strictly longer text replaces the best, so on a tie the result of the stricter
        // pass stays.
        if (text.size() > bestText.size()) {
            bestText = std::move(text);
            result.blocks = std::move(blocks);
        }
        // 500 characters are taken as enough, and the more lenient passes, which let in more of
        // the page's surroundings, are not run.
        if (bestText.size() >= 500)
            break;
    }
    result.text = bestText;
    result.wordCount = articleWordCount(result.text);
    // A few words (a player's buttons, a shop's price) are no article.
    if (result.wordCount < kMinArticleWords) {
        // Clearing the blocks makes isEmpty() true. Title, byline and the other facts stay, so the
        // caller can still describe the page.
        result.blocks.clear();
        result.text.clear();
        result.wordCount = 0;
    }
    result.readingMinutes = articleReadingMinutes(result.wordCount);
    // Without an image named by the page, the first figure of the article stands in.
    if (result.leadImage.isEmpty())
        for (const ArticleBlock& block : result.blocks)
            if (block.kind == Kind::Figure) {
                result.leadImage = block.src;
                break;
            }

    // A direction stated by the page wins, then the language decides. The text's own direction is
    // asked only if no language is known.
    if (facts.direction == u"rtl")
        result.direction = Qt::RightToLeft;
    else if (facts.direction == u"ltr")
        result.direction = Qt::LeftToRight;
    else if (isRightToLeftLanguage(result.language))
        result.direction = Qt::RightToLeft;
    else if (facts.language.isEmpty() && result.text.isRightToLeft())
        result.direction = Qt::RightToLeft;
    return result;
}

} // namespace brinka
