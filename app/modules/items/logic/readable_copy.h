#pragma once

#include "modules/capture/article/article.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace brinka {

class ItemContentRepository;

// Keeps what one fetch of an item's page gave: `article` (empty when the
// page had none), or, when it is absent, the failed fetch and `failure`,
// which puts the next try off. False when the mirror could not take it;
// that is logged, never thrown.
QCoro::Task<bool> keepReadableCopy(std::shared_ptr<ItemContentRepository> contents, QString itemId,
                                   std::optional<Article> article, QString failure);

} // namespace brinka
