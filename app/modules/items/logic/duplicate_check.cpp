/*
 * Looks a link up among the saved items and holds the item found for the views. Each check takes a
 * new generation number, and only the check whose number is still current when its lookup ends may
 * store and announce a result. The accessors read from the stored item and give empty values when
 * there is none.
 */
#include "modules/items/logic/duplicate_check.h"

#include "core/di/service_registry.h"
#include "core/helpers/helpers.h"
#include "core/logging/log_categories.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_list_model.h"

#include <QDebug>

namespace brinka {

DuplicateCheck::DuplicateCheck(QObject* parent)
    : QObject(parent), m_items(sl().find<ItemsCubit>().get()) {}

ItemsCubit* DuplicateCheck::items() const {
    return m_items.data();
}

QString DuplicateCheck::itemId() const {
    return m_found ? m_found->id.value_or(QString()) : QString();
}

QString DuplicateCheck::collectionName() const {
    if (!m_found || !m_found->collection)
        return {};
    return m_found->collection->name.value_or(QString());
}

QString DuplicateCheck::savedOn() const {
    if (!m_found || !m_found->createdAt)
        return {};
    return Helpers::toddMMMyy(m_found->createdAt->toLocalTime());
}

QVariantMap DuplicateCheck::item() const {
    return m_found ? ItemsListModel::toMap(*m_found) : QVariantMap();
}

void DuplicateCheck::setFound(std::optional<ItemModel> item) {
    // An equal result emits no changed(); checked() is still emitted by checkTask.
    if (m_found == item)
        return;
    m_found = std::move(item);
    emit changed();
}

void DuplicateCheck::clear() {
    // Makes a lookup still under way outdated, so it cannot bring a result back after the clear.
    ++m_generation;
    setFound(std::nullopt);
}

// The task's return value is dropped here; callers get the answer through checked().
void DuplicateCheck::check(const QString& url, const QString& exceptId) {
    checkTask(url, exceptId);
}

// The strings are taken by value because they must outlive the caller's while the coroutine is
// suspended.
QCoro::Task<bool> DuplicateCheck::checkTask(QString url, QString exceptId) {
    QPointer<DuplicateCheck> self(this);
    QPointer<ItemsCubit> cubit(items());
    const quint64 generation = ++m_generation;
    std::optional<ItemModel> saved;
    if (cubit) {
        try {
            saved = co_await cubit->findSavedAddress(std::move(url), std::move(exceptId));
        } catch (const std::exception& error) {
            // A mirror that cannot answer does not stop a save.
            qCWarning(lcItems).noquote() << QStringLiteral("Looking for a saved link failed: ") +
                                                QString::fromUtf8(error.what());
        }
    }
    // `self` is tested first, since m_generation may be read only while the object lives. If check
    // 1 ends after check 2 began, 1 differs from 2 and it leaves without a signal; its false then
    // says nothing about the link.
    if (!self || generation != m_generation)
        co_return false;
    // Taken before the move, so the answer does not depend on a moved-from value.
    const bool found = saved.has_value();
    setFound(std::move(saved));
    emit checked(found);
    co_return found;
}

} // namespace brinka
