/*
 * Scores an element's class and id by the words in them, so that page chrome can be told from
 * article content. The two values are cut into lower-case words, and each word is looked up in
 * three fixed lists through an index by first letter. The tallies over both values then become one
 * NameHints. The prefilter combines its two flags through neverArticle to drop whole elements
 * before parsing, so a word added to a list here can remove content from the page.
 */
#include "content_hints.h"

#include <array>
#include <string_view>
#include <vector>

namespace brinka::article {

namespace {

struct Hint {
    std::string_view word;
    bool prefix; // also matches words that start with it ("comments", "navbar")
};

// Names no article goes by: what they mark is left out on every try. Each is
// also a chrome-like word below (a name must read as chrome as a whole).
constexpr Hint kNeverArticle[] = {
    {"comment", true},  {"disqus", true},     {"share", true},     {"sharing", true},
    {"social", true},   {"related", true},    {"recommend", true}, {"outbrain", true},
    {"taboola", true},  {"newsletter", true}, {"cookie", true},    {"breadcrumb", true},
    {"respond", true},  {"reply", true},      {"consent", true},   {"onetrust", true},
    {"gdpr", true},
};

// Short or ambiguous words match only whole: "ad" as a prefix would also catch "address", and
// "header" leaves "headers" alone. A prefix entry takes in everything that begins with it, so
// "author" also matches "authority".
constexpr Hint kNegative[] = {
    {"comment", true},    {"share", true},     {"sharing", true},   {"social", true},
    {"related", true},    {"recommend", true}, {"footer", true},    {"sidebar", true},
    {"nav", true},        {"menu", true},      {"breadcrumb", true}, {"advert", true},
    {"ad", false},        {"ads", false},      {"adv", false},      {"sponsor", true},
    {"newsletter", true}, {"subscri", true},   {"signup", true},    {"popup", true},
    {"modal", true},      {"cookie", true},    {"widget", true},    {"promo", true},
    {"masthead", true},   {"toolbar", true},   {"pagination", true}, {"pager", true},
    {"trending", true},   {"popular", true},   {"outbrain", true},  {"taboola", true},
    {"disqus", true},     {"tags", false},     {"tag", false},      {"byline", true},
    {"author", true},     {"dateline", true},  {"timestamp", true}, {"skip", true},
    {"print", false},     {"hidden", false},   {"banner", true},    {"follow", true},
    {"login", true},      {"rating", true},    {"reaction", true},  {"more", false},
    {"readmore", true},   {"recirc", true},    {"teaser", true},    {"outstream", true},
    {"newsfeed", true},   {"crosslink", true}, {"morestories", true}, {"upsell", true},
    {"donate", true},    {"header", false},   {"topbar", true},
    {"bottom", false},    {"meta", false},     {"shoutbox", true},  {"combx", true},
    {"community", true},  {"sponsored", true}, {"disclaimer", false}, {"caption", false},
    {"respond", true},    {"reply", true},     {"consent", true},   {"onetrust", true},
    {"gdpr", true},
};

constexpr Hint kPositive[] = {
    {"article", true}, {"content", true}, {"entry", true},  {"main", false},
    {"post", false},   {"story", true},   {"body", true},   {"text", true},
    {"blog", true},    {"hentry", true},  {"prose", true},  {"page", false},
    {"column", false}, {"richtext", true},
};

bool matches(std::string_view word, const Hint& hint) {
    return hint.prefix ? word.starts_with(hint.word) : word == hint.word;
}

// The hints of one list by their first letter, so a word is compared only
// with those that can match it.
template <size_t N>
struct ByLetter {
    // Holds pointers into the hint array, which must therefore outlive the index; the lists above
    // are static.
    std::array<std::vector<const Hint*>, 26> lists;

    // Each hint must start with a lower-case ASCII letter, since that letter is the array index
    // without a check.
    explicit ByLetter(const Hint (&hints)[N]) {
        for (const Hint& hint : hints)
            lists[size_t(hint.word[0] - 'a')].push_back(&hint);
    }

    // `word` must not be empty, and must be lower case already.
    bool matchesAny(std::string_view word) const {
        // A word that starts with a digit has no list to look in.
        if (word[0] < 'a' || word[0] > 'z')
            return false;
        for (const Hint* hint : lists[size_t(word[0] - 'a')])
            if (matches(word, *hint))
                return true;
        return false;
    }
};

} // namespace

// Each word adds at most one to each tally, however many hints it matches. Case does not split
// words: "relatedPosts" is read as "relatedposts" and matches "related", while "postsRelated"
// matches nothing.
NameHints nameHints(QByteArrayView className, QByteArrayView id) {
    int positive = 0, negativeWords = 0;
    bool never = false;
    for (const QByteArrayView value : {className, id}) {
        char word[40];
        qsizetype length = 0;
        for (qsizetype i = 0; i <= value.size(); ++i) {
            // The extra step past the end reads as a space, so a word that ends the value is
            // looked up too.
            const char c = i < value.size() ? value[i] : ' ';
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                               (c >= 'A' && c <= 'Z');
            if (alnum) {
                // The length goes on counting once the buffer is full, so a word over 40
                // characters is recognised below and ignored, not matched by its first 40.
                if (length < qsizetype(sizeof word))
                    word[length] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                ++length;
                continue;
            }
            if (length > 0 && length <= qsizetype(sizeof word)) {
                const std::string_view w(word, size_t(length));
                // Built on the first word looked up, then shared by all later calls.
                static const ByLetter neverIndex(kNeverArticle);
                static const ByLetter negativeIndex(kNegative);
                static const ByLetter positiveIndex(kPositive);
                never = never || neverIndex.matchesAny(w);
                negativeWords += negativeIndex.matchesAny(w) ? 1 : 0;
                positive += positiveIndex.matchesAny(w) ? 1 : 0;
            }
            length = 0;
        }
    }
    NameHints hints;
    // A tie counts as chrome: "article-header" has one word of each kind and weighs -25, while
    // "entry-content header" has two against one and weighs 25.
    hints.negative = negativeWords > 0 && negativeWords >= positive;
    hints.never = never;
    hints.weight = hints.negative ? -25 : positive > 0 ? 25 : 0;
    return hints;
}

} // namespace brinka::article
