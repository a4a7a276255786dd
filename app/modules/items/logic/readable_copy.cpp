/*
 * Stores the outcome of one fetch through the repository and turns an error result or an exception
 * alike into a logged false.
 */
#include "modules/items/logic/readable_copy.h"

#include "core/logging/log_categories.h"
#include "modules/items/data/item_content_repository.h"

#include <QDebug>
#include <exception>

namespace brinka {

// The shared pointer is taken by value, so the coroutine's frame keeps the repository alive across
// each await.
QCoro::Task<bool> keepReadableCopy(std::shared_ptr<ItemContentRepository> contents, QString itemId,
                                   std::optional<Article> article, QString failure) {
    try {
        if (!article) {
            co_await contents->recordFailedFetch(std::move(itemId), std::move(failure));
            co_return true;
        }
        const auto saved = co_await contents->saveCopy(std::move(itemId), std::move(*article));
        if (saved)
            co_return true;
        qCWarning(lcItems).noquote() << "A readable copy was not kept:" << saved.error().message;
    } catch (const std::exception& error) {
        qCWarning(lcItems).noquote() << "A readable copy was not kept:" << error.what();
    }
    co_return false;
}

} // namespace brinka
