/*
 * Gives QML an enumeration whose numbers are those of the C++ ItemCategory, so a value can pass
 * between the two by a plain cast.
 */
#pragma once

#include "modules/items/data/item_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The category tabs as the views name them (ItemCategory.Pinned).
class ItemCategoryValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ItemCategory)
    QML_UNCREATABLE("an enumeration")
public:
    // A category added to ItemCategory needs its own line here before QML can name it.
    enum Value {
        All = static_cast<int>(ItemCategory::All),
        Pinned = static_cast<int>(ItemCategory::Pinned),
        Unsorted = static_cast<int>(ItemCategory::Unsorted),
        None = static_cast<int>(ItemCategory::None),
        Broken = static_cast<int>(ItemCategory::Broken)
    };
    Q_ENUM(Value)
};

} // namespace brinka
