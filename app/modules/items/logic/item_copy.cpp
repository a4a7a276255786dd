/*
 * Keeps the shown state of one item's readable copy in step with the repository. Changes of item,
 * of state holder or of the stored contents all lead to `reload`, which reads the copy and
 * publishes key and counts together with one changed(). Reads can overlap, so each takes a number
 * and only the latest may publish.
 */
#include "modules/items/logic/item_copy.h"

#include "core/di/service_registry.h"
#include "core/logging/log_categories.h"
#include "modules/items/data/item_content_repository.h"
#include "modules/items/logic/items_cubit.h"

#include <QDebug>
#include <exception>

namespace brinka {

ItemCopy::ItemCopy(QObject* parent) : QObject(parent) {
    setItems(sl().find<ItemsCubit>().get());
}

ItemCopy::~ItemCopy() = default;

void ItemCopy::setItems(ItemsCubit* items) {
    // Without this, the previous holder's signals would still reach this object.
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    if (m_items)
        connect(m_items, &ItemsCubit::contentsChanged, this, [this] {
            // The holder may now have another repository or none, so the connections are renewed
            // before the read.
            follow();
            reload();
        });
    follow();
    reload();
}

bool ItemCopy::available() const {
    return m_items && m_items->contents() && !m_itemId.isEmpty() &&
           m_items->contents()->copiesKept() != CopiesKept::None;
}

void ItemCopy::setItemId(const QString& id) {
    if (id == m_itemId)
        return;
    m_itemId = id;
    emit itemIdChanged();
    reload();
}

// Drops both old connections first, so repeated calls never leave a change handled twice.
void ItemCopy::follow() {
    disconnect(m_following);
    disconnect(m_followingAll);
    const auto contents = m_items ? m_items->contents() : nullptr;
    if (!contents)
        return;
    m_following = connect(contents.get(), &ItemContentRepository::contentChanged, this,
                          [this](const QString& id) {
                              // Changes to other items' copies are ignored; the signal below names
                              // no item and always causes a read.
                              if (id == m_itemId)
                                  reload();
                          });
    m_followingAll = connect(contents.get(), &ItemContentRepository::contentsChanged, this,
                             [this] { reload(); });
}

QString ItemCopy::stateKeyOf(const std::optional<ItemContent>& content) {
    if (!content)
        return QStringLiteral("readable_copy_waiting");
    switch (content->state()) {
    case ItemContent::State::Ready:
        return QStringLiteral("readable_copy_ready");
    case ItemContent::State::NoArticle:
        return QStringLiteral("readable_copy_none");
    case ItemContent::State::Missing:
        break;
    }
    // Only the Missing state gets here. No attempts means waiting, one up to kMaxAttempts - 1
    // means failed, and kMaxAttempts or more means given up.
    if (content->attempts == 0)
        return QStringLiteral("readable_copy_waiting");
    if (content->attempts >= ItemContentRepository::kMaxAttempts)
        return QStringLiteral("readable_copy_given_up");
    return QStringLiteral("readable_copy_failed");
}

QCoro::Task<void> ItemCopy::reload() {
    QPointer<ItemCopy> self(this);
    const int read = ++m_reads;
    const auto contents = m_items ? m_items->contents() : nullptr;
    std::optional<ItemContent> content;
    // Stays empty when copies are not kept, no item is set or the read throws. A read that
    // succeeds but finds no copy gives the waiting key instead.
    QString key;
    if (contents && !m_itemId.isEmpty() && contents->copiesKept() != CopiesKept::None) {
        try {
            content = co_await contents->content(m_itemId);
            key = stateKeyOf(content);
        } catch (const std::exception& error) {
            qCWarning(lcItems).noquote() << "An item's copy could not be read:" << error.what();
        }
    }
    // `self` goes first because m_reads belongs to the object, which may have been destroyed
    // during the wait. With reads 1 and 2 begun, read 1 ends here whenever it finishes.
    if (!self || read != m_reads)
        co_return;
    m_stateKey = key;
    m_wordCount = content ? content->article.wordCount : 0;
    m_readingMinutes = content ? content->article.readingMinutes : 0;
    emit changed();
}

QCoro::Task<void> ItemCopy::getAgainTask() {
    QPointer<ItemCopy> self(this);
    QPointer<ItemsCubit> items = m_items;
    // A second request during a fetch is ignored.
    if (!items || m_fetching || !available())
        co_return;
    m_fetching = true;
    emit changed();
    co_await items->getCopyAgainTask(m_itemId);
    // The object may be gone after the fetch, so no member is touched before this test.
    if (!self)
        co_return;
    m_fetching = false;
    emit changed();
    // Reads whichever item is set now, which may differ from the one fetched.
    co_await reload();
}

} // namespace brinka
