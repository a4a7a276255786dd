/*
 * Lists the links saved more than once as flat rows, each tagged with its normalised address as
 * the group. A reload asks the cubit for the duplicates and replaces all rows at once. Keeping one
 * item takes the other ids of its group from the current rows, deletes them in one call and
 * reloads. The cubit is held weakly, so both tasks end early when it is gone.
 */
#include "modules/transfer/logic/duplicates_model.h"

#include "core/di/service_registry.h"
#include "core/helpers/helpers.h"
#include "core/helpers/url_normalization.h"
#include "core/logging/log_categories.h"
#include "modules/items/logic/items_cubit.h"

#include <QDebug>

namespace brinka {

DuplicatesModel::DuplicatesModel(QObject* parent)
    : QAbstractListModel(parent), m_items(sl().find<ItemsCubit>().get()) {}

void DuplicatesModel::setItems(ItemsCubit* items) {
    m_items = items;
}

ItemsCubit* DuplicatesModel::items() const {
    return m_items.data();
}

// The list is flat: a valid parent is a row, and rows have no children.
int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    const ItemModel& item = row.item;
    switch (role) {
    case IdRole:
        return item.id.value_or(QString());
    case GroupRole:
        return row.group;
    case DisplayTitleRole:
        return item.title && !item.title->isEmpty() ? *item.title : item.url.value_or(QString());
    case UrlRole:
        return item.url.value_or(QString());
    case CollectionNameRole:
        return item.collection ? item.collection->name.value_or(QString()) : QString();
    case SavedOnRole:
        return item.createdAt ? Helpers::toddMMMyy(item.createdAt->toLocalTime()) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> DuplicatesModel::roleNames() const {
    return {{IdRole, "itemId"},
            {GroupRole, "group"},
            {DisplayTitleRole, "displayTitle"},
            {UrlRole, "url"},
            {CollectionNameRole, "collectionName"},
            {SavedOnRole, "savedOn"}};
}

// Finds the item's group first, then collects the rest: for rows a, b and c of one address, "b"
// gives a and c. An unknown id or an empty address gives an empty list, so keepOneTask deletes
// nothing.
QStringList DuplicatesModel::othersOf(const QString& id) const {
    QString group;
    for (const auto& row : m_rows) {
        if (row.item.id == id)
            group = row.group;
    }
    QStringList others;
    if (group.isEmpty())
        return others;
    for (const auto& row : m_rows) {
        if (row.group == group && row.item.id != id)
            others.append(row.item.id.value_or(QString()));
    }
    return others;
}

// Counts a group wherever the address differs from the row before, so items of one address must
// arrive next to each other: x, x, y, y, y gives 2, while x, y, x would give 3.
void DuplicatesModel::setRows(const QList<ItemModel>& items) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(items.size());
    QString previous;
    int groups = 0;
    for (const auto& item : items) {
        Row row{item, normalizedUrl(item.url.value_or(QString()))};
        if (row.group != previous)
            ++groups;
        previous = row.group;
        m_rows.append(std::move(row));
    }
    // Set before the reset ends, so whoever reacts to it or to countChanged, which also announces
    // groupCount, reads the new number.
    m_groupCount = groups;
    endResetModel();
    emit countChanged();
}

QCoro::Task<void> DuplicatesModel::reloadTask() {
    QPointer<DuplicatesModel> self(this);
    QPointer<ItemsCubit> cubit(items());
    if (!cubit)
        co_return;
    // Connected on the first reload only; another connection would run an extra reload for each
    // removal.
    if (!m_removed)
        // Items deleted anywhere (here, the list, a sync) may end a group.
        m_removed = connect(cubit, &ItemsCubit::itemsRemoved, this, [this] { reload(); });
    QList<ItemModel> found;
    // After a failed read the list is empty, and loaded still turns true, so a view waiting for it
    // does not wait on.
    try {
        found = co_await cubit->duplicatesTask();
    } catch (const std::exception& error) {
        qCWarning(lcTransfer).noquote() << QStringLiteral("Reading the links saved twice failed: ") +
                                            QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    setRows(found);
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

QCoro::Task<bool> DuplicatesModel::keepOneTask(QString id) {
    QPointer<DuplicatesModel> self(this);
    QPointer<ItemsCubit> cubit(items());
    // Worked out before the wait, from the rows as they are when the user chooses.
    QStringList others = othersOf(id);
    if (!cubit || others.isEmpty())
        co_return false;
    const auto outcome = co_await cubit->bulkDeleteItemsTask(std::move(others));
    if (!self)
        co_return false;
    // Any outcome but Saved counts as a failure and emits keepFailed.
    const bool deleted = outcome == ItemsCubit::ChangeOutcome::Saved;
    if (!deleted)
        emit keepFailed();
    // Runs after a failure too, so the rows again match what the mirror holds.
    co_await reloadTask();
    co_return deleted;
}

} // namespace brinka
