#pragma once

#include <QList>
#include <QSet>
#include <type_traits>
#include <utility>

namespace brinka {

// Brings a list model's rows to a new list by removals, moves, insertions and
// changed rows, never a reset while the rows can be told apart, so the
// delegates of rows that stay keep their state (scroll position, focus,
// running animations). A model lets it in with `friend struct ListDiff;`.
struct ListDiff {
    // keyOf(row) gives a row's identity (any hashable value). Without unique
    // keys on both sides there is nothing to diff by, and the model resets.
    template <class Model, class Row, class KeyOf>
    static void apply(Model& model, QList<Row>& rows, const QList<Row>& next, KeyOf keyOf) {
        using Key = std::decay_t<decltype(keyOf(next.first()))>;
        QSet<Key> nextKeys;
        nextKeys.reserve(next.size());
        for (const auto& row : next)
            nextKeys.insert(keyOf(row));
        QSet<Key> currentKeys;
        currentKeys.reserve(rows.size());
        for (const auto& row : std::as_const(rows))
            currentKeys.insert(keyOf(row));
        if (nextKeys.size() != next.size() || currentKeys.size() != rows.size()) {
            model.beginResetModel();
            rows = next;
            model.endResetModel();
            return;
        }

        // 1. Rows that are gone, removed in runs from the end.
        for (qsizetype row = rows.size() - 1; row >= 0; --row) {
            if (nextKeys.contains(keyOf(rows.at(row))))
                continue;
            qsizetype first = row;
            while (first > 0 && !nextKeys.contains(keyOf(rows.at(first - 1))))
                --first;
            model.beginRemoveRows({}, int(first), int(row));
            for (qsizetype r = first; r <= row; ++r)
                currentKeys.remove(keyOf(rows.at(r)));
            rows.remove(first, row - first + 1);
            model.endRemoveRows();
            row = first;
        }

        // 2. Walk the new order: keep, move up, or insert runs of new rows.
        for (qsizetype i = 0; i < next.size(); ++i) {
            const Key key = keyOf(next.at(i));
            if (currentKeys.contains(key)) {
                if (keyOf(rows.at(i)) != key) {
                    qsizetype from = i + 1;
                    while (keyOf(rows.at(from)) != key)
                        ++from;
                    model.beginMoveRows({}, int(from), int(from), {}, int(i));
                    rows.move(from, i);
                    model.endMoveRows();
                }
                if (!(rows.at(i) == next.at(i))) {
                    rows[i] = next.at(i);
                    const auto changed = model.index(int(i), 0);
                    emit model.dataChanged(changed, changed);
                }
                continue;
            }
            qsizetype last = i;
            while (last + 1 < next.size() && !currentKeys.contains(keyOf(next.at(last + 1))))
                ++last;
            model.beginInsertRows({}, int(i), int(last));
            for (qsizetype r = i; r <= last; ++r) {
                rows.insert(r, next.at(r));
                currentKeys.insert(keyOf(next.at(r)));
            }
            model.endInsertRows();
            i = last;
        }
    }
};

} // namespace brinka
