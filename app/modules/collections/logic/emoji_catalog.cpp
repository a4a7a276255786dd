/*
 * Serves a fixed emoji table by category and by word search, and keeps a short newest-first list
 * of picked emojis. The two tables are compile-time constants joined only by the text of the
 * category key, and the lookups walk them from start to end, so table order is result order. The
 * recent list is read from the preferences once, in the constructor; from then on m_recent is the
 * working copy, which remember() changes, saves and then signals. The preferences must therefore
 * be initialised before the instance is built for saved emojis to appear.
 */
#include "modules/collections/logic/emoji_catalog.h"

#include "core/ui/qml_singleton.h"

#include "core/services/cache/cache_helper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <array>

namespace brinka {

namespace {

// A category of the catalog. The key is the text that Emoji::category must repeat exactly, and
// titleKey is handed on untranslated.
struct Category {
    const char* key;
    const char* titleKey;
    const char* icon;
};

// The length is deduced from the entries, so a category is added by adding one here. Their order
// is the order categories() returns. A new key also needs rows in kEmojis, or emojisOf() gives an
// empty list for it.
constexpr std::array kCategories{
    Category{"smileys", "emoji_smileys", "😀"},       Category{"people", "emoji_people", "👋"},
    Category{"animals", "emoji_animals", "🐶"},       Category{"food", "emoji_food", "🍎"},
    Category{"activities", "emoji_activities", "⚽"}, Category{"travel", "emoji_travel", "✈️"},
    Category{"objects", "emoji_objects", "💡"},       Category{"symbols", "emoji_symbols", "❤️"},
};

// One row of the emoji table. The names are lower-case words parted by single spaces, because
// search() lowers the query but not the names: a word written with a capital would not match. A
// row whose category is not in kCategories would be out of reach through the listed categories,
// though search() would still find it.
struct Emoji {
    const char* category;
    const char* emoji;
    const char* names;
};

// clang-format off
constexpr std::array kEmojis{
    Emoji{"smileys", "😀", "grinning face smile happy"},
    Emoji{"smileys", "😃", "smiley happy joy"},
    Emoji{"smileys", "😄", "smile laugh happy"},
    Emoji{"smileys", "😁", "grin beaming"},
    Emoji{"smileys", "😆", "laughing satisfied"},
    Emoji{"smileys", "😅", "sweat smile relief"},
    Emoji{"smileys", "😂", "joy tears laugh"},
    Emoji{"smileys", "🤣", "rofl rolling laugh"},
    Emoji{"smileys", "😊", "blush smile"},
    Emoji{"smileys", "😇", "innocent halo angel"},
    Emoji{"smileys", "🙂", "slight smile"},
    Emoji{"smileys", "😉", "wink"},
    Emoji{"smileys", "😍", "heart eyes love"},
    Emoji{"smileys", "🥰", "smiling hearts love"},
    Emoji{"smileys", "😘", "kiss blow"},
    Emoji{"smileys", "😋", "yum tasty delicious"},
    Emoji{"smileys", "😜", "wink tongue crazy"},
    Emoji{"smileys", "🤓", "nerd geek glasses"},
    Emoji{"smileys", "😎", "cool sunglasses"},
    Emoji{"smileys", "🤩", "star struck excited"},
    Emoji{"smileys", "🥳", "party celebrate"},
    Emoji{"smileys", "🤔", "thinking hmm"},
    Emoji{"smileys", "🤗", "hug hugging"},
    Emoji{"smileys", "😴", "sleeping tired"},
    Emoji{"smileys", "😌", "relieved calm"},
    Emoji{"smileys", "😢", "cry sad tear"},
    Emoji{"smileys", "😭", "sob crying"},
    Emoji{"smileys", "😡", "angry rage"},
    Emoji{"smileys", "😱", "scream shock fear"},
    Emoji{"smileys", "🤯", "mind blown exploding"},
    Emoji{"smileys", "🥶", "cold freezing"},
    Emoji{"smileys", "🤠", "cowboy"},
    Emoji{"smileys", "🤖", "robot bot ai"},
    Emoji{"smileys", "👻", "ghost"},
    Emoji{"smileys", "💩", "poop"},
    Emoji{"smileys", "👽", "alien"},

    Emoji{"people", "👋", "wave hello hand"},
    Emoji{"people", "👍", "thumbs up like yes"},
    Emoji{"people", "👎", "thumbs down dislike no"},
    Emoji{"people", "👏", "clap applause"},
    Emoji{"people", "🙌", "raised hands celebrate"},
    Emoji{"people", "🙏", "pray thanks please"},
    Emoji{"people", "🤝", "handshake deal"},
    Emoji{"people", "✌️", "victory peace"},
    Emoji{"people", "👌", "ok perfect"},
    Emoji{"people", "💪", "muscle strong flex gym"},
    Emoji{"people", "✍️", "writing hand write"},
    Emoji{"people", "👀", "eyes look watch"},
    Emoji{"people", "🧠", "brain mind think"},
    Emoji{"people", "👶", "baby child"},
    Emoji{"people", "👨‍💻", "man technologist developer coder"},
    Emoji{"people", "👩‍💻", "woman technologist developer coder"},
    Emoji{"people", "👩‍🍳", "cook chef kitchen"},
    Emoji{"people", "👨‍🎓", "student graduate school"},
    Emoji{"people", "👩‍🎨", "artist painter"},
    Emoji{"people", "🧑‍🚀", "astronaut space"},
    Emoji{"people", "🧘", "yoga meditation calm"},
    Emoji{"people", "🏃", "running runner"},
    Emoji{"people", "👪", "family home"},
    Emoji{"people", "🗣️", "speaking talk"},

    Emoji{"animals", "🐶", "dog puppy pet"},
    Emoji{"animals", "🐱", "cat kitten pet"},
    Emoji{"animals", "🐭", "mouse"},
    Emoji{"animals", "🐰", "rabbit bunny"},
    Emoji{"animals", "🦊", "fox"},
    Emoji{"animals", "🐻", "bear"},
    Emoji{"animals", "🐼", "panda"},
    Emoji{"animals", "🐨", "koala"},
    Emoji{"animals", "🐯", "tiger"},
    Emoji{"animals", "🦁", "lion"},
    Emoji{"animals", "🐮", "cow"},
    Emoji{"animals", "🐸", "frog"},
    Emoji{"animals", "🐵", "monkey"},
    Emoji{"animals", "🐔", "chicken"},
    Emoji{"animals", "🐧", "penguin"},
    Emoji{"animals", "🐦", "bird"},
    Emoji{"animals", "🦉", "owl wise"},
    Emoji{"animals", "🦋", "butterfly"},
    Emoji{"animals", "🐝", "bee honey"},
    Emoji{"animals", "🐢", "turtle slow"},
    Emoji{"animals", "🐍", "snake python"},
    Emoji{"animals", "🐙", "octopus"},
    Emoji{"animals", "🐳", "whale"},
    Emoji{"animals", "🐬", "dolphin"},
    Emoji{"animals", "🐟", "fish"},
    Emoji{"animals", "🐪", "camel desert"},
    Emoji{"animals", "🐎", "horse"},
    Emoji{"animals", "🌵", "cactus desert"},
    Emoji{"animals", "🌲", "tree evergreen forest"},
    Emoji{"animals", "🌴", "palm tree"},
    Emoji{"animals", "🌱", "seedling plant grow"},
    Emoji{"animals", "🍀", "clover luck"},
    Emoji{"animals", "🌸", "blossom flower cherry"},
    Emoji{"animals", "🌻", "sunflower flower"},
    Emoji{"animals", "🌹", "rose flower"},
    Emoji{"animals", "🍁", "maple leaf autumn"},

    Emoji{"food", "🍎", "apple red fruit"},
    Emoji{"food", "🍊", "orange tangerine fruit"},
    Emoji{"food", "🍋", "lemon fruit"},
    Emoji{"food", "🍌", "banana fruit"},
    Emoji{"food", "🍉", "watermelon fruit"},
    Emoji{"food", "🍇", "grapes fruit"},
    Emoji{"food", "🍓", "strawberry fruit"},
    Emoji{"food", "🍒", "cherries fruit"},
    Emoji{"food", "🥑", "avocado"},
    Emoji{"food", "🥕", "carrot vegetable"},
    Emoji{"food", "🌽", "corn"},
    Emoji{"food", "🥐", "croissant bakery"},
    Emoji{"food", "🍞", "bread bakery"},
    Emoji{"food", "🧀", "cheese"},
    Emoji{"food", "🍳", "cooking egg breakfast"},
    Emoji{"food", "🍔", "burger hamburger"},
    Emoji{"food", "🍟", "fries"},
    Emoji{"food", "🍕", "pizza"},
    Emoji{"food", "🌮", "taco"},
    Emoji{"food", "🥗", "salad healthy"},
    Emoji{"food", "🍜", "noodles ramen"},
    Emoji{"food", "🍣", "sushi"},
    Emoji{"food", "🍰", "cake dessert"},
    Emoji{"food", "🍩", "doughnut donut"},
    Emoji{"food", "🍪", "cookie"},
    Emoji{"food", "🍫", "chocolate"},
    Emoji{"food", "🍿", "popcorn movie"},
    Emoji{"food", "☕", "coffee tea hot"},
    Emoji{"food", "🍵", "tea green"},
    Emoji{"food", "🧃", "juice box"},
    Emoji{"food", "🍷", "wine glass"},
    Emoji{"food", "🍽️", "plate dinner recipe"},

    Emoji{"activities", "⚽", "soccer football ball"},
    Emoji{"activities", "🏀", "basketball"},
    Emoji{"activities", "🏈", "american football"},
    Emoji{"activities", "⚾", "baseball"},
    Emoji{"activities", "🎾", "tennis"},
    Emoji{"activities", "🏐", "volleyball"},
    Emoji{"activities", "🏓", "ping pong table tennis"},
    Emoji{"activities", "🏸", "badminton"},
    Emoji{"activities", "⛳", "golf"},
    Emoji{"activities", "🎯", "target goal dart"},
    Emoji{"activities", "🎮", "video game controller gaming"},
    Emoji{"activities", "🕹️", "joystick arcade gaming"},
    Emoji{"activities", "🎲", "dice game"},
    Emoji{"activities", "♟️", "chess pawn"},
    Emoji{"activities", "🧩", "puzzle piece"},
    Emoji{"activities", "🎨", "art palette paint"},
    Emoji{"activities", "🎬", "movie film clapper"},
    Emoji{"activities", "🎤", "microphone sing karaoke"},
    Emoji{"activities", "🎧", "headphones music podcast"},
    Emoji{"activities", "🎸", "guitar music"},
    Emoji{"activities", "🎹", "piano keyboard music"},
    Emoji{"activities", "🎻", "violin music"},
    Emoji{"activities", "🏆", "trophy winner award"},
    Emoji{"activities", "🥇", "gold medal first"},
    Emoji{"activities", "🎉", "party popper celebrate tada"},
    Emoji{"activities", "🎁", "gift present"},
    Emoji{"activities", "🎄", "christmas tree"},
    Emoji{"activities", "🎃", "pumpkin halloween"},
    Emoji{"activities", "🏋️", "weight lifting gym fitness"},
    Emoji{"activities", "🚴", "cycling bike"},
    Emoji{"activities", "🏊", "swimming"},
    Emoji{"activities", "🧗", "climbing"},

    Emoji{"travel", "✈️", "airplane flight travel"},
    Emoji{"travel", "🚀", "rocket launch space"},
    Emoji{"travel", "🚗", "car auto"},
    Emoji{"travel", "🚕", "taxi"},
    Emoji{"travel", "🚌", "bus"},
    Emoji{"travel", "🚆", "train"},
    Emoji{"travel", "🚲", "bicycle bike"},
    Emoji{"travel", "🛵", "scooter"},
    Emoji{"travel", "⛵", "sailboat boat"},
    Emoji{"travel", "🚢", "ship cruise"},
    Emoji{"travel", "🗺️", "map world"},
    Emoji{"travel", "🧭", "compass navigation"},
    Emoji{"travel", "🏔️", "mountain snow"},
    Emoji{"travel", "🏕️", "camping tent"},
    Emoji{"travel", "🏖️", "beach umbrella vacation"},
    Emoji{"travel", "🏝️", "island desert"},
    Emoji{"travel", "🏜️", "desert"},
    Emoji{"travel", "🏠", "house home"},
    Emoji{"travel", "🏢", "office building work"},
    Emoji{"travel", "🏫", "school"},
    Emoji{"travel", "🏥", "hospital health"},
    Emoji{"travel", "🏛️", "classical building museum"},
    Emoji{"travel", "🕌", "mosque"},
    Emoji{"travel", "🗽", "statue of liberty"},
    Emoji{"travel", "🗼", "tower tokyo"},
    Emoji{"travel", "🌍", "globe earth world africa europe"},
    Emoji{"travel", "🌙", "moon night crescent"},
    Emoji{"travel", "☀️", "sun sunny weather"},
    Emoji{"travel", "⛅", "cloud sun weather"},
    Emoji{"travel", "🌈", "rainbow"},
    Emoji{"travel", "❄️", "snowflake snow winter"},
    Emoji{"travel", "🔥", "fire hot flame"},

    Emoji{"objects", "💡", "bulb idea light"},
    Emoji{"objects", "📚", "books library reading"},
    Emoji{"objects", "📖", "book open read"},
    Emoji{"objects", "📝", "memo note write"},
    Emoji{"objects", "📌", "pushpin pin"},
    Emoji{"objects", "📎", "paperclip attach"},
    Emoji{"objects", "📁", "folder file"},
    Emoji{"objects", "📂", "open folder file"},
    Emoji{"objects", "🗂️", "dividers index folders"},
    Emoji{"objects", "📅", "calendar date"},
    Emoji{"objects", "📊", "bar chart stats"},
    Emoji{"objects", "📈", "chart increasing growth"},
    Emoji{"objects", "💼", "briefcase work business"},
    Emoji{"objects", "💻", "laptop computer"},
    Emoji{"objects", "🖥️", "desktop computer"},
    Emoji{"objects", "📱", "phone mobile"},
    Emoji{"objects", "⌨️", "keyboard"},
    Emoji{"objects", "📷", "camera photo"},
    Emoji{"objects", "🎥", "movie camera video"},
    Emoji{"objects", "📺", "television tv"},
    Emoji{"objects", "📻", "radio"},
    Emoji{"objects", "🔋", "battery"},
    Emoji{"objects", "🔧", "wrench tool"},
    Emoji{"objects", "🔨", "hammer tool"},
    Emoji{"objects", "🛠️", "tools build"},
    Emoji{"objects", "⚙️", "gear settings"},
    Emoji{"objects", "🔬", "microscope science"},
    Emoji{"objects", "🔭", "telescope astronomy"},
    Emoji{"objects", "💊", "pill medicine health"},
    Emoji{"objects", "💰", "money bag"},
    Emoji{"objects", "💳", "credit card payment"},
    Emoji{"objects", "🛒", "shopping cart"},
    Emoji{"objects", "🎓", "graduation cap education"},
    Emoji{"objects", "✏️", "pencil"},
    Emoji{"objects", "🔑", "key"},
    Emoji{"objects", "🔒", "lock private"},
    Emoji{"objects", "📦", "package box"},
    Emoji{"objects", "✉️", "envelope mail letter"},
    Emoji{"objects", "🔗", "link chain url"},
    Emoji{"objects", "🧪", "test tube lab experiment"},

    Emoji{"symbols", "❤️", "red heart love"},
    Emoji{"symbols", "🧡", "orange heart"},
    Emoji{"symbols", "💛", "yellow heart"},
    Emoji{"symbols", "💚", "green heart"},
    Emoji{"symbols", "💙", "blue heart"},
    Emoji{"symbols", "💜", "purple heart"},
    Emoji{"symbols", "🖤", "black heart"},
    Emoji{"symbols", "🤍", "white heart"},
    Emoji{"symbols", "💔", "broken heart"},
    Emoji{"symbols", "⭐", "star favourite favorite"},
    Emoji{"symbols", "🌟", "glowing star"},
    Emoji{"symbols", "✨", "sparkles magic"},
    Emoji{"symbols", "⚡", "lightning zap energy"},
    Emoji{"symbols", "💯", "hundred perfect score"},
    Emoji{"symbols", "✅", "check mark done"},
    Emoji{"symbols", "❌", "cross mark no"},
    Emoji{"symbols", "❗", "exclamation important"},
    Emoji{"symbols", "❓", "question"},
    Emoji{"symbols", "⚠️", "warning caution"},
    Emoji{"symbols", "🚫", "prohibited forbidden"},
    Emoji{"symbols", "♻️", "recycle"},
    Emoji{"symbols", "🔔", "bell notification"},
    Emoji{"symbols", "🎵", "music note"},
    Emoji{"symbols", "💬", "speech bubble chat comment"},
    Emoji{"symbols", "💭", "thought bubble"},
    Emoji{"symbols", "🔴", "red circle"},
    Emoji{"symbols", "🟢", "green circle"},
    Emoji{"symbols", "🔵", "blue circle"},
    Emoji{"symbols", "🟡", "yellow circle"},
    Emoji{"symbols", "🟣", "purple circle"},
    Emoji{"symbols", "🏁", "chequered flag finish"},
    Emoji{"symbols", "🚩", "red flag"},
};
// clang-format on

QString text(const char* utf8) {
    // The tables hold UTF-8 bytes in plain char literals; decoding them as Latin-1 would turn each
    // emoji into several wrong characters.
    return QString::fromUtf8(utf8);
}

// A name matches when every query word begins one of its words.
bool nameMatches(const QStringList& nameWords, const QStringList& queryWords) {
    // For the names "red heart love", the query words hea and lo match through heart and love,
    // while eart fails because only the start of a word counts. Word order does not matter, and
    // one name word may satisfy two query words. With no query words the loop does not run and the
    // answer is true, so search() has to turn a blank query away first.
    for (const auto& wanted : queryWords) {
        bool found = false;
        for (const auto& word : nameWords) {
            if (word.startsWith(wanted)) {
                found = true;
                break;
            }
        }
        // A single query word without a match rejects the emoji, whatever the other words found.
        if (!found)
            return false;
    }
    return true;
}

// The preferences keep texts, so the list is stored as a JSON array text.
QStringList storedRecent() {
    const QVariant stored = CacheHelper::getData(QString::fromLatin1(EmojiCatalog::recentKey));
    QStringList recent;
    // Anything but an array of texts (an older or damaged value) counts as none.
    const auto doc = QJsonDocument::fromJson(stored.toString().toUtf8());
    // A text that does not parse leaves a null document, and array() is empty for a null document
    // as well as for an object, so the loop simply does not run.
    for (const auto& value : doc.array()) {
        // toString() gives an empty text for a number, an object or another non-text element, so
        // the check below drops that element and keeps the rest of the list.
        const QString emoji = value.toString();
        // Of repeated entries the first, and so the newest, is kept: a stored list of A, A, 5, B
        // is read as A, B.
        if (!emoji.isEmpty() && !recent.contains(emoji))
            recent.append(emoji);
    }
    // The cut comes after the filtering, so dropped entries use up none of the 24 places. A
    // shorter list is returned whole.
    return recent.mid(0, EmojiCatalog::recentLimit);
}

} // namespace

EmojiCatalog::EmojiCatalog(QObject* parent) : QObject(parent) {
    // If the preferences are not ready, the list starts empty and is not read again later, since
    // this is the one call of storedRecent(). No signal is needed, as nothing can be connected to
    // an object that is still being built.
    if (CacheHelper::isInitialized())
        m_recent = storedRecent();
}

// Builds the list afresh from the constant table on each call. The property is declared CONSTANT,
// so QML may keep the first result, and the content must not come to depend on anything that
// changes at run time.
QVariantList EmojiCatalog::categories() const {
    QVariantList out;
    // The map keys are the names QML reads, so renaming one here needs the same change there.
    for (const auto& category : kCategories)
        out.append(QVariantMap{{QStringLiteral("key"), text(category.key)},
                               {QStringLiteral("titleKey"), text(category.titleKey)},
                               {QStringLiteral("icon"), text(category.icon)}});
    return out;
}

// Goes through the whole table instead of stopping at the end of a block, so the rows of a
// category need not stand together; their relative order is kept.
QStringList EmojiCatalog::emojisOf(const QString& categoryKey) const {
    QStringList out;
    for (const auto& emoji : kEmojis) {
        // The comparison is exact and case-sensitive: food gives the food rows, Food gives none.
        if (text(emoji.category) == categoryKey)
            out.append(text(emoji.emoji));
    }
    return out;
}

// Keeps the emojis whose names pass nameMatches(). The query "Heart Eyes" becomes heart and eyes,
// and only the row "heart eyes love" has a word for both. The query gym gives two emojis, the
// muscle from people before the weight lifter from activities, because that is how the table runs.
QStringList EmojiCatalog::search(const QString& query) const {
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Lowering the query is what makes the search ignore case, as the names are lower-case
    // already. Skipping empty parts drops what leading and trailing spaces would leave. Without
    // that, a query of spaces would yield empty words, and since every word starts with the empty
    // text, all emojis would match.
    const QStringList queryWords = query.toLower().split(spaces, Qt::SkipEmptyParts);
    QStringList out;
    if (queryWords.isEmpty())
        return out;
    for (const auto& emoji : kEmojis) {
        // Splitting the names lets a query hit any of their words, not just the first: tada finds
        // the party popper through its last one.
        if (nameMatches(text(emoji.names).split(QLatin1Char(' ')), queryWords))
            out.append(text(emoji.emoji));
    }
    return out;
}

// Works on a copy, compares it with the current list, and only then stores, saves and signals. The
// emoji is not looked up in the table, so any non-empty text is accepted.
void EmojiCatalog::remember(const QString& emoji) {
    // storedRecent() drops empty texts too, so refusing them here keeps the list in memory equal
    // to what a later read would give.
    if (emoji.isEmpty())
        return;
    QStringList next = m_recent;
    // Removing before prepending keeps an emoji from appearing twice: with A, B, C, remembering C
    // gives C, A, B and the list does not grow.
    next.removeAll(emoji);
    next.prepend(emoji);
    // A new emoji on a full list makes 25 entries for a moment; the cut drops the oldest one at
    // the end.
    next = next.mid(0, recentLimit);
    // Picking the emoji that is already in front changes nothing, so neither a write nor a signal
    // follows.
    if (next == m_recent)
        return;
    // Set before the signal, so that a handler reading the property sees the new list.
    m_recent = next;
    // Without ready preferences the pick still counts for this instance but is not saved. The text
    // written is the JSON array that storedRecent() parses under the same key, so key and format
    // must change in both places together.
    if (CacheHelper::isInitialized())
        CacheHelper::saveData(QString::fromLatin1(recentKey),
                              QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_recent))
                                                    .toJson(QJsonDocument::Compact)));
    emit recentChanged();
}

// Neither engine argument is used: the caller gets the address of the shared instance, not an
// object built for its engine.
EmojiCatalog* EmojiCatalog::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&sharedInstance<EmojiCatalog>());
}

} // namespace brinka
