#pragma once

#include "modules/items/data/item_model.h"
#include "modules/items/extraction/item_extraction.h"

#include <QCoroTask>
#include <QString>

namespace brinka {

// Turns a pasted link into item metadata. Implementations never fail: any
// problem gives an empty extraction, and the item keeps only its address.
class ExtractionProvider {
public:
    virtual ~ExtractionProvider() = default;

    [[nodiscard]] virtual QCoro::Task<ItemExtraction> extract(QString url) = 0;
    [[nodiscard]] virtual QCoro::Task<ItemModel> extractToItem(QString url) = 0;
};

} // namespace brinka
