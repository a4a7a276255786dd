#pragma once

// Small records and a scripted repository for the collections tests.

#include "core/database/app_database.h"
#include "modules/collections/data/collection_model.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "support/gate.h"
#include "support/settle_task.h"

#include <QStringList>

namespace brinka::testing {

inline CollectionModel collection(qint64 id, const QString& name, double position = 0,
                                  bool pinned = false,
                                  std::optional<CollectionModel> parent = std::nullopt) {
    CollectionModel model;
    model.id = id;
    model.name = name;
    model.position = position;
    model.pinned = pinned;
    if (parent) {
        // The backend embeds the parent one level deep: no parent of its own.
        CollectionModel embedded = *parent;
        embedded.parent = std::nullopt;
        embedded.children = std::nullopt;
        model.parent = embedded;
    }
    return model;
}

inline QStringList namesOf(const QList<CollectionModel>& collections) {
    QStringList names;
    for (const auto& c : collections)
        names.append(c.name.value_or(QStringLiteral("?")));
    return names;
}

inline void storeLocally(AppDatabase& database, const QList<CollectionModel>& collections) {
    QList<CollectionsTableCompanion> rows;
    for (const auto& c : collections)
        rows.append(toCompanion(c));
    settle(CollectionsTable(database).upsertCollections(rows));
}

inline QStringList localNames(AppDatabase& database,
                              std::optional<qint64> parentId = std::nullopt) {
    QStringList names;
    for (const auto& row : settle(CollectionsTable(database).getCollections(parentId)))
        names.append(row.name.value_or(QStringLiteral("?")));
    return names;
}

// A repository whose answers the test sets. While `gate` is closed, every
// call waits there, so a test can look at the state while a request is in
// flight.
class ScriptedRepo : public CollectionRemoteDataSource {
public:
    ScriptedRepo() : CollectionRemoteDataSource(nullptr) {}

    Either<QList<CollectionModel>> all = QList<CollectionModel>{};
    Either<QList<CollectionModel>> pinned = QList<CollectionModel>{};
    Either<CollectionModel> added = std::unexpected(Failure{QStringLiteral("not scripted")});
    Either<CollectionModel> edited = std::unexpected(Failure{QStringLiteral("not scripted")});
    Either<void> deleted;
    Either<void> reordered;

    Gate gate;

    struct Reorder {
        qint64 id;
        std::optional<qint64> nextId;
        std::optional<qint64> prevId;
        bool operator==(const Reorder&) const = default;
    };
    QList<Reorder> reorders;
    QList<CollectionModel> adds;

    QCoro::Task<Either<QList<CollectionModel>>> getAllCollections() override {
        co_await gate.pass();
        co_return answer(all);
    }
    QCoro::Task<Either<QList<CollectionModel>>> getPinnedCollections() override {
        co_await gate.pass();
        co_return answer(pinned);
    }
    QCoro::Task<Either<CollectionModel>> addCollection(CollectionModel c,
                                                       std::optional<QString>) override {
        adds.append(c);
        co_await gate.pass();
        co_return answer(added);
    }
    // The row as `all` has it.
    QCoro::Task<Either<std::optional<CollectionModel>>> getCollection(qint64 id) override {
        co_await gate.pass();
        std::optional<CollectionModel> found;
        for (const auto& row : all.value_or(QList<CollectionModel>())) {
            if (row.id == id)
                found = row;
        }
        co_return found;
    }
    QCoro::Task<Either<CollectionModel>> editCollection(qint64, std::optional<QString>,
                                                        std::optional<QString>,
                                                        std::optional<bool>) override {
        co_await gate.pass();
        // Like a backend, later loads answer with the edited row.
        if (edited && all) {
            for (auto& row : *all) {
                if (row.id == edited->id)
                    row = *edited;
            }
        }
        co_return answer(edited);
    }
    QCoro::Task<Either<void>> deleteCollection(qint64) override {
        co_await gate.pass();
        co_return answer(deleted);
    }
    QCoro::Task<Either<void>> reorderCollection(qint64 id, std::optional<qint64> nextId,
                                                std::optional<qint64> prevId) override {
        reorders.append({id, nextId, prevId});
        co_await gate.pass();
        // Like a backend, later loads answer with the row in its new place.
        if (reordered && all)
            place(*all, id, nextId, prevId);
        co_return answer(reordered);
    }

private:
    // The backend's rule: between both neighbours, or one step past the
    // only one.
    static void place(QList<CollectionModel>& rows, qint64 id, std::optional<qint64> nextId,
                      std::optional<qint64> prevId) {
        const auto positionOf = [&](std::optional<qint64> neighbour) -> std::optional<double> {
            for (const auto& row : rows) {
                if (neighbour && row.id == neighbour)
                    return row.position;
            }
            return std::nullopt;
        };
        const auto before = positionOf(prevId);
        const auto after = positionOf(nextId);
        for (auto& row : rows) {
            if (row.id != id)
                continue;
            if (before && after)
                row.position = (*before + *after) / 2;
            else if (before)
                row.position = *before + 1;
            else if (after)
                row.position = *after - 1;
        }
    }

    // QCoro moves from an lvalue handed to co_return: answer with a copy so
    // that the script stays as the test set it.
    template <typename T> static T answer(const T& scripted) { return scripted; }
};

} // namespace brinka::testing
