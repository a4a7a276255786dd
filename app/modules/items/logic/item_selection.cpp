#include "modules/items/logic/item_selection.h"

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

void ItemSelection::clear() {
    if (!m_selectMode && m_ids.isEmpty())
        return;
    m_selectMode = false;
    m_ids.clear();
    emit changed();
}

} // namespace brinka
