/*
 * Keeps the chosen ids in the order they were picked, with a select-mode flag that goes off when
 * the last id leaves. Once setItems() has connected a cubit, items it reports as removed drop out
 * through forget().
 */
#include "modules/items/logic/item_selection.h"

#include "modules/items/logic/items_cubit.h"

namespace brinka {

void ItemSelection::select(const QString& id) {
    if (m_selectMode && m_ids.contains(id))
        return;
    m_selectMode = true;
    if (!m_ids.contains(id))
        m_ids.append(id);
    emit changed();
}

void ItemSelection::toggle(const QString& id) {
    if (m_ids.removeOne(id)) {
        if (m_ids.isEmpty())
            m_selectMode = false;
    } else {
        m_ids.append(id);
    }
    emit changed();
}

void ItemSelection::forget(const QStringList& ids) {
    bool left = false;
    // removeOne() stands left of the || so it runs for every id; the other way round, the loop
    // would stop removing after the first hit. One changed() covers the whole batch.
    for (const auto& id : ids)
        left = m_ids.removeOne(id) || left;
    if (!left)
        return;
    if (m_ids.isEmpty())
        m_selectMode = false;
    emit changed();
}

void ItemSelection::setItems(ItemsCubit* items) {
    if (m_items == items)
        return;
    disconnect(m_removed);
    m_items = items;
    if (items)
        m_removed = connect(items, &ItemsCubit::itemsRemoved, this, &ItemSelection::forget);
    emit itemsChanged();
}

void ItemSelection::clear() {
    if (!m_selectMode && m_ids.isEmpty())
        return;
    m_selectMode = false;
    m_ids.clear();
    emit changed();
}

} // namespace brinka
