#pragma once

#include "modules/collections/data/collection_model.h"
#include "modules/items/data/item_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <random>

namespace brinka::bench {

// A collection of a generated library before it is stored anywhere.
struct CollectionPlan {
    QString name;
    QString icon;
    int parent = -1; // index of the parent in the list, or -1 for a root
    double position = 0;
    bool pinned = false;
    QDateTime createdAt;
};

// A library as a person fills it over years: titles of every length (some in
// Arabic, a few in other scripts), descriptions of 0 to 300 characters, a few
// tags from a shared vocabulary, links and pictures of real-looking sites,
// creation times spread over ten years, about 2% pinned. The same seed gives
// the same library.
class LibraryGenerator {
public:
    explicit LibraryGenerator(quint64 seed) : m_random(seed) {}

    // 200 collections in three levels (20 roots, 60 below them, 120 below
    // those), each parent before its children.
    QList<CollectionPlan> collections();

    // The next item; it lies in one of `collections` (three in four do) or
    // in none. Without an id: the caller numbers the rows.
    ItemModel nextItem(const QList<CollectionModel>& collections);

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <typename T, size_t N> const T& pick(const T (&values)[N]) {
        return values[static_cast<size_t>(below(static_cast<int>(N)))];
    }
    QString title();
    QString description();
    QString slug(const QString& text);

    std::mt19937_64 m_random;
};

// The collections as the mirror and a sync hold them: `ids[i]` is the stored
// id of `plans[i]`, each child carries its parent and its bread crumb.
[[nodiscard]] QList<CollectionModel> collectionModels(const QList<CollectionPlan>& plans,
                                                      const QList<qint64>& ids);

} // namespace brinka::bench

namespace brinka::bench {

// Readable copies for a generated library: 500 to 3,000 words each, in
// paragraphs, drawn with the spread of real text (a word's share falls with
// its rank) from a fixed vocabulary of 30,000 words: two in three Latin
// (some accented), one in three Arabic, written as pages write them (some
// letters with their harakat, tatweel now and then, the article on some).
// The same seed gives the same copies.
class CopyGenerator {
public:
    explicit CopyGenerator(quint64 seed);

    [[nodiscard]] QString next();

    // The vocabulary's word at `rank` (0 is the commonest) as a search
    // writes it: without harakat or article, a Latin word without accents.
    [[nodiscard]] QString queryWord(int rank) const;
    // The rank of the first Arabic word, and of the first accented Latin
    // word, at or after `rank`.
    [[nodiscard]] int arabicAtOrAfter(int rank) const;
    [[nodiscard]] int accentedAtOrAfter(int rank) const;

private:
    struct Word {
        QString plain; // the form a search writes
        QString written;
        bool arabic = false;
        bool accented = false;
    };
    QString writtenForm(const Word& word);

    std::mt19937_64 m_random;
    QList<Word> m_words;
    std::vector<double> m_cumulative;
};

} // namespace brinka::bench
