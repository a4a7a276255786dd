/*
 * Makes benchmark data from a seed by drawing words, sites and dates out of fixed tables. For a
 * library, collections are planned first, the plans and their stored ids become models, and items
 * are then drawn one by one and placed in those models. All these draws share one random state, so
 * a seed repeats its library only when the calls come in the same order with the same arguments.
 * The long texts come from a separate generator, which builds a ranked vocabulary once and then
 * picks words from it by frequency.
 */
#include "bench/library_data.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace brinka::bench {

namespace {

// Words are picked by index, here and in the tables below, so adding, removing or moving an entry
// changes what a given seed produces.
const char* const kEnglish[] = {
    "how",      "to",       "build",       "a",          "better",    "guide",       "for",
    "the",      "complete", "beginners",   "why",        "we",        "stopped",     "using",
    "design",   "systems",  "notes",       "on",         "modern",    "cooking",     "travel",
    "in",       "Japan",    "review",      "of",         "best",      "tools",       "2024",
    "learning", "SQLite",   "performance", "tips",       "and",       "tricks",      "history",
    "science",  "space",    "climate",     "change",     "interview", "with",        "founder",
    "startup",  "lessons",  "from",        "ten",        "years",     "photography", "recipes",
    "bread",    "coffee",   "garden",      "home",       "music",     "theory",      "video",
    "essay",    "reading",  "list",        "open",       "source",    "security",    "privacy",
    "Linux",    "Qt",       "C++",         "coroutines", "database",  "indexes",     "football",
    "health",   "sleep",    "running",     "finance",    "budget",    "kids",        "weekend",
};
const char* const kArabic[] = {
    "كيف",      "تتعلم",   "البرمجة",  "دليل",    "شامل",   "للمبتدئين", "أفضل",
    "طرق",      "تصميم",   "الواجهات", "قراءة",   "الكتب",  "السفر",     "إلى",
    "الطبخ",    "الصحة",   "تاريخ",    "العلوم",  "الفضاء", "مقالة",     "عن",
    "في",       "مع",      "من",       "الشبكات", "قواعد",  "البيانات",  "الأمن",
    "الاقتصاد", "الرياضة", "الموسيقى", "الفن",    "الذكاء", "الاصطناعي", "القهوة",
};
const char* const kOther[] = {
    "Comment",    "apprendre", "la",          "cuisine", "française",   "Die",          "besten",
    "Wanderwege", "im",        "Schwarzwald", "Cómo",    "aprender",    "programación", "東京",
    "旅行",       "ガイド",    "料理",        "レシピ",  "Путешествие", "по",           "России",
};
const char* const kTags[] = {
    "reading",  "later",   "design",   "recipes", "travel",   "music",    "video", "ai",
    "research", "health",  "finance",  "history", "science",  "tools",    "ux",    "news",
    "podcast",  "books",   "learning", "sqlite",  "database", "security", "linux", "photo",
    "art",      "sport",   "football", "kids",    "home",     "garden",   "diy",   "coffee",
    "space",    "climate", "ideas",    "قراءة",   "سفر",      "طبخ",      "عمل",   "دروس",
};
// One row supplies the address, platform, content type and picture host of an item, so that these
// agree with each other.
struct Site {
    const char* host;
    const char* platform;    // the site's name as the extraction gives it, or null
    const char* contentType; // null when the page said nothing
    const char* imageHost;
};
const Site kSites[] = {
    {"www.youtube.com", "youtube", "video", "i.ytimg.com"},
    {"vimeo.com", "vimeo", "video", "i.vimeocdn.com"},
    {"x.com", "x", "post", "pbs.twimg.com"},
    {"github.com", "GitHub", "object", "opengraph.githubassets.com"},
    {"medium.com", "Medium", "article", "miro.medium.com"},
    {"en.wikipedia.org", "Wikipedia", "article", "upload.wikimedia.org"},
    {"ar.wikipedia.org", "ويكيبيديا", "article", "upload.wikimedia.org"},
    {"www.aljazeera.net", "الجزيرة نت", "article", "www.aljazeera.net"},
    {"www.nytimes.com", "The New York Times", "article", "static01.nyt.com"},
    {"www.instagram.com", "instagram", "image", "scontent.cdninstagram.com"},
    {"www.tiktok.com", "tiktok", "video", "p16-sign.tiktokcdn.com"},
    {"www.linkedin.com", "linkedin", "article", "media.licdn.com"},
    {"www.reddit.com", "Reddit", "website", "preview.redd.it"},
    {"stackoverflow.com", "Stack Overflow", "website", "cdn.sstatic.net"},
    {"blog.example.org", nullptr, nullptr, "blog.example.org"},
};
// The roots take these names in order, one each, so the table needs at least the 20 entries that
// collections() reads.
const char* const kCollectionNames[] = {
    "Reading list", "Recipes",     "Travel", "Work",     "Music",  "Design",  "Programming",
    "Science",      "Health",      "Home",   "مقالات",   "دروس",   "أفكار",   "Finance",
    "Kids",         "Photography", "Videos", "Research", "Garden", "Someday",
};
const char* const kSubNames[] = {
    "Inbox",  "Archive", "To read", "Favourites", "2023",      "2024",
    "Drafts", "Talks",   "للقراءة", "مهم",        "Tutorials", "References",
};
const char* const kIcons[] = {"📚", "🍳", "✈️", "💼", "🎵",    "🎨", "💻", "🔬", "🩺", "🏠",
                              "📰", "🎓", "💡",      "💰", "🧸", "📷", "🎬", "🔎", "🌱",    "⭐"};
const char* const kColors[] = {"#E57373", "#64B5F6", "#81C784", "#FFD54F", "#BA68C8"};

const QDateTime kFirstSave(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);
constexpr qint64 kSpanSecs = 10LL * 365 * 24 * 3600; // ten years of saving

// Joins `count` words drawn with repetition. The bounds of the distribution are inclusive, hence
// size - 1, and the vocabulary must not be empty.
QString words(const char* const* vocabulary, size_t size, int count, std::mt19937_64& random) {
    QStringList chosen;
    std::uniform_int_distribution<size_t> index(0, size - 1);
    for (int i = 0; i < count; ++i)
        chosen.append(QString::fromUtf8(vocabulary[index(random)]));
    return chosen.join(QLatin1Char(' '));
}

} // namespace

QString LibraryGenerator::title() {
    // Mostly a few words, sometimes a long headline.
    const int count = chance(0.15) ? 10 + below(14) : 2 + below(8);
    QString text;
    // The second chance is drawn only when the first fails, so the shares are 15% Arabic, 4.25%
    // other scripts (0.85 × 0.05) and the rest English.
    if (chance(0.15))
        text = words(kArabic, std::size(kArabic), count, m_random);
    else if (chance(0.05))
        text = words(kOther, std::size(kOther), count, m_random);
    else
        text = words(kEnglish, std::size(kEnglish), count, m_random);
    // The count is at least 2, so there is a first character to change. Scripts without capitals
    // stay as they are.
    text[0] = text[0].toUpper();
    return text;
}

QString LibraryGenerator::description() {
    const int length = below(301);
    // The language is drawn once for the whole description, independently of the title's.
    const bool arabic = chance(0.15);
    QString text;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += arabic ? words(kArabic, std::size(kArabic), 1, m_random)
                       : words(kEnglish, std::size(kEnglish), 1, m_random);
    }
    // The loop stops at or past the length, so the last word may be cut. If the cut falls just
    // after a space, trimming makes the text one character shorter.
    return text.left(length).trimmed();
}

// Keeps ASCII letters and digits in lower case and turns each run of other characters into one
// hyphen: "C++ tips" becomes "c-tips" and then a number. A title wholly in Arabic shrinks to a
// single hyphen, so the number is what tells such addresses apart.
QString LibraryGenerator::slug(const QString& text) {
    QString slug;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            slug += c;
        else if (!slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    return slug.left(60) + QString::number(below(1000000));
}

QList<CollectionPlan> LibraryGenerator::collections() {
    QList<CollectionPlan> plans;
    // Returns the index of the new plan, which its children store as their parent. This holds
    // because plans are only ever appended: roots take 0 to 19, the middle level 20 to 79, the
    // lowest 80 to 199.
    const auto add = [&](QString name, int parent, int position) {
        CollectionPlan plan;
        plan.name = std::move(name);
        plan.icon = QString::fromUtf8(pick(kIcons));
        plan.parent = parent;
        plan.position = position;
        // The chance is drawn for roots only. Drawing it for children as well would shift every
        // later value of the same seed.
        plan.pinned = parent < 0 && chance(0.2);
        // Collections date from the first half of the span while items use all of it, so an item
        // can be older than its collection.
        plan.createdAt =
            kFirstSave.addSecs(std::uniform_int_distribution<qint64>(0, kSpanSecs / 2)(m_random));
        plans.append(plan);
        return static_cast<int>(plans.size()) - 1;
    };
    QList<int> roots;
    for (int i = 0; i < 20; ++i)
        roots.append(add(QString::fromUtf8(kCollectionNames[i]), -1, i));
    QList<int> middle;
    for (const int root : roots)
        for (int i = 0; i < 3; ++i)
            middle.append(add(QString::fromUtf8(pick(kSubNames)), root, i));
    // The number keeps the two siblings apart when the same name is drawn twice. In the level
    // above, siblings can share a name.
    for (const int parent : middle)
        for (int i = 0; i < 2; ++i)
            add(QString::fromUtf8(pick(kSubNames)) + QLatin1Char(' ') + QString::number(i + 1),
                parent, i);
    return plans;
}

ItemModel LibraryGenerator::nextItem(const QList<CollectionModel>& collections) {
    ItemModel item;
    const Site& site = pick(kSites);
    item.title = title();
    item.url = QStringLiteral("https://%1/%2").arg(QLatin1String(site.host), slug(*item.title));
    if (!chance(0.2))
        item.description = description();
    // The remainder is below 2^40, so it fits ten hexadecimal digits, and zeros fill shorter ones:
    // 255 gives 00000000ff.
    if (chance(0.7))
        item.thumbnailUrl = QStringLiteral("https://%1/images/%2.jpg")
                                .arg(QLatin1String(site.imageHost))
                                .arg(m_random() % 0xFFFFFFFFFFULL, 10, 16, QLatin1Char('0'));
    if (site.contentType)
        item.contentType = QString::fromUtf8(site.contentType);
    if (site.platform)
        item.platform = QString::fromUtf8(site.platform);
    QStringList tags;
    // Draws again on a duplicate until there are 0 to 5 different tags. This ends because the
    // table holds 40 different ones.
    for (int count = below(6); tags.size() < count;) {
        const QString tag = QString::fromUtf8(pick(kTags));
        if (!tags.contains(tag))
            tags.append(tag);
    }
    item.tags = tags;
    // The test for an empty list comes first because below(0) would ask for a range with no values
    // in it.
    if (!collections.isEmpty() && chance(0.75)) {
        // As a sync brings it: the collection's own row, its parent not embedded.
        CollectionModel collection = collections[below(static_cast<int>(collections.size()))];
        collection.parent = std::nullopt;
        item.collection = collection;
    }
    if (chance(0.05)) {
        QStringList links;
        // Counts down to 0 inclusive, so a drawn 0, 1 or 2 gives one, two or three links.
        for (int i = below(3); i >= 0; --i)
            links.append(QStringLiteral("https://%1/related/%2")
                             .arg(QLatin1String(site.host))
                             .arg(below(100000)));
        item.relatedLinks = links;
    }
    if (chance(0.05))
        item.color = QString::fromUtf8(pick(kColors));
    item.isPinned = chance(0.02);
    item.createdAt =
        kFirstSave.addSecs(std::uniform_int_distribution<qint64>(0, kSpanSecs)(m_random));
    // Three in ten items were changed up to 90 days after they were saved. The others keep the
    // creation time, so the update never comes before it.
    item.updatedAt = item.createdAt->addSecs(chance(0.3) ? below(90 * 24 * 3600) : 0);
    return item;
}

// Needs an id for each plan and each parent ahead of its children, since a child copies the
// finished model of its parent out of the list built so far.
QList<CollectionModel> collectionModels(const QList<CollectionPlan>& plans,
                                        const QList<qint64>& ids) {
    QList<CollectionModel> models;
    models.reserve(plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const auto& plan = plans[i];
        CollectionModel model;
        model.id = ids[i];
        model.createdAt = plan.createdAt;
        model.name = plan.name;
        model.icon = plan.icon;
        model.position = plan.position;
        model.pinned = plan.pinned;
        if (plan.parent >= 0) {
            const CollectionModel& parent = models[plan.parent];
            model.parent = parent;
            // A root has no bread crumb, so the trail of its child starts with the root's name.
            // Under the root Work, Drafts gets Work, Drafts, and its child Talks 1 gets Work,
            // Drafts, Talks 1.
            QStringList crumbs = parent.breadCrumb ? *parent.breadCrumb
                                                   : QStringList{parent.name.value_or(QString())};
            crumbs.append(plan.name);
            model.breadCrumb = crumbs;
        }
        models.append(model);
    }
    return models;
}

} // namespace brinka::bench

namespace brinka::bench {

namespace {

constexpr int kVocabulary = 30000;
const char16_t kArabicLetters[] = u"ابتثجحخدذرزسشصضطظعغفقكلمنهوي";
const char16_t kHarakat[] = {0x064E, 0x064F, 0x0650, 0x0652, 0x064B, 0x0651};
const char* const kLatinSyllables[] = {"ka", "lo",  "mi",  "ne",  "ru",  "sa",  "ti",  "vo",
                                       "de", "pa",  "gri", "sto", "bel", "mar", "fen", "qua",
                                       "zo", "lin", "tor", "chi", "val", "eth", "ors", "ump"};
const char16_t kAccented[][2] = {{u'e', u'é'}, {u'e', u'è'}, {u'a', u'à'},
                                 {u'o', u'ô'}, {u'u', u'ü'}, {u'i', u'ï'}};

} // namespace

CopyGenerator::CopyGenerator(quint64 seed) : m_random(seed) {
    // The vocabulary is the same whatever the seed: a benchmark names its
    // words by rank.
    std::mt19937_64 random(20270104);
    QSet<QString> seen;
    // A word drawn twice is skipped without growing the list, so the next try is for the same rank
    // and the pattern of kinds by rank stays exact.
    while (m_words.size() < kVocabulary) {
        Word word;
        // Ranks 2, 5, 8 and so on are Arabic, which spreads them evenly over common and rare
        // words.
        word.arabic = m_words.size() % 3 == 2;
        if (word.arabic) {
            const int letters = 3 + int(random() % 5);
            // The array also holds the terminating zero of its literal, so the draw is limited to
            // the 28 letters and not to the array's size.
            for (int i = 0; i < letters; ++i)
                word.plain += QChar(kArabicLetters[random() % 28]);
        } else {
            const int syllables = 2 + int(random() % 3);
            for (int i = 0; i < syllables; ++i)
                word.plain += QLatin1String(kLatinSyllables[random() % std::size(kLatinSyllables)]);
        }
        if (seen.contains(word.plain))
            continue;
        seen.insert(word.plain);
        word.written = word.plain;
        // Takes ranks 1, 21, 31, 51 and so on; 11 and 41 are Arabic. The first pair whose plain
        // letter occurs in the word changes that one letter: "lomi" is written "lômi". `plain`
        // stays without the accent, as a search would type it.
        if (!word.arabic && m_words.size() % 10 == 1) {
            for (const auto& [plain, accented] : kAccented) {
                const qsizetype at = word.written.indexOf(QChar(plain));
                if (at >= 0) {
                    word.written[at] = QChar(accented);
                    word.accented = true;
                    break;
                }
            }
        }
        m_words.append(word);
    }
    // Running totals of the weights 1, 1/2, 1/3 and so on: 1, 1.5, 1.83. They only grow, which the
    // binary search in next() relies on.
    double sum = 0;
    m_cumulative.reserve(kVocabulary);
    for (int rank = 0; rank < kVocabulary; ++rank) {
        sum += 1.0 / (rank + 1);
        m_cumulative.push_back(sum);
    }
}

// Arabic forms are drawn anew at each use, so one word appears in several spellings within a copy.
// One in three gets the article. After each letter, three rolls in eight add a mark and one adds a
// tatweel, though never after the last letter.
QString CopyGenerator::writtenForm(const Word& word) {
    if (!word.arabic)
        return word.written;
    QString text;
    if (m_random() % 3 == 0)
        text = QStringLiteral("ال");
    for (qsizetype i = 0; i < word.plain.size(); ++i) {
        text += word.plain[i];
        const auto roll = m_random() % 8;
        if (roll < 3)
            text += QChar(kHarakat[m_random() % std::size(kHarakat)]);
        else if (roll == 3 && i + 1 < word.plain.size())
            text += QChar(0x0640); // tatweel inside the word
    }
    return text;
}

QString CopyGenerator::next() {
    const int count = 500 + int(m_random() % 2501);
    std::uniform_real_distribution<double> share(0, m_cumulative.back());
    QString text;
    text.reserve(count * 8);
    int paragraph = 40 + int(m_random() % 80);
    for (int i = 0; i < count; ++i) {
        // Finds the first rank whose total reaches the drawn share: 1.2 lies above 1 and not above
        // 1.5, so it gives rank 1. The share does not exceed the last total, so a rank is always
        // found.
        const auto at = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), share(m_random));
        const Word& word = m_words[int(at - m_cumulative.begin())];
        if (i > 0) {
            // The counter drops before each word except the very first, so a paragraph has exactly
            // the 40 to 119 words drawn for it, unless the copy ends sooner.
            if (--paragraph == 0) {
                text += QLatin1String(".\n\n");
                paragraph = 40 + int(m_random() % 80);
            } else {
                text += m_random() % 12 == 0 ? QLatin1String(", ") : QLatin1String(" ");
            }
        }
        text += writtenForm(word);
    }
    return text + QLatin1Char('.');
}

// `rank` must lie between 0 and 29999.
QString CopyGenerator::queryWord(int rank) const {
    return m_words.at(rank).plain;
}

// Every third rank is Arabic, so this moves at most two places: 0 gives 2, and 2 gives itself. The
// last rank, 29999, is Arabic too, so each valid rank finds one.
int CopyGenerator::arabicAtOrAfter(int rank) const {
    while (!m_words.at(rank).arabic)
        ++rank;
    return rank;
}

// Accented words are sparser: from rank 2 the walk goes on to 21. The last one is at 29991, so
// `rank` must not be higher than that.
int CopyGenerator::accentedAtOrAfter(int rank) const {
    while (!m_words.at(rank).accented)
        ++rank;
    return rank;
}

} // namespace brinka::bench
