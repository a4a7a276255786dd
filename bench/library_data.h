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
