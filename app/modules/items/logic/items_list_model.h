#pragma once

#include "modules/items/data/item_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brinka {

// The items list as QML sees it, keyed by item id: a window of the library,
// its first rows, grown a page at a time as the view scrolls (canFetchMore,
// fetchMore); `total` is how many rows the list has in all. A new window is
// applied as row removals, moves, insertions and changes, never as a reset,
// so the delegates of rows that stay keep their state.
class ItemsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by Items")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        UrlRole,
        TitleRole,         // the page's or the user's title; absent when none
        TitleFallbackRole, // the link's host, for items without a title
        DescriptionRole,
        ThumbnailUrlRole, // a page image address or a path in the "items" bucket
        ContentTypeRole,
        TagsRole,
        CollectionIdRole, // absent for unsorted items
        CollectionNameRole,
        CollectionIconRole,
        PlatformRole,
        PlatformIconRole, // the icon asset for the platform
        RelatedLinksRole,
        ColorRole, // a palette key such as "#FF6B6B", or absent
        IsPinnedRole,
        CreatedAtRole,
        UpdatedAtRole,
        DisplayTitleRole, // what a card shows: the title, else the address, else "—"
        TitleIsRtlRole,   // whether the title is drawn right to left (and its font)
        LinkGoneRole,     // the last check of the link found it gone
        WaitingRole,      // a change of it waits to be sent to the backend
        ConflictedRole,   // another device's edit clashed with this one's
        SnippetRole,      // what a search found in the readable copy only, marked; else ""
    };
    Q_ENUM(Roles)

    explicit ItemsListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The rows held.
    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }
    // The rows of the list in all, held or not.
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] const QList<ItemModel>& items() const { return m_items; }
    // The row of the item with this id, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;
    // Every role of the item with this id by role name; empty when absent.
    Q_INVOKABLE QVariantMap get(const QString& id) const;
    // The same for an item given as such (the side sheet keeps the item it
    // was opened with).
    [[nodiscard]] static QVariantMap toMap(const ItemModel& item);

    // Brings the rows to `next` by the fewest signals this walk finds.
    // `total` below the rows given counts as their number.
    void setItems(const QList<ItemModel>& next, int total = 0);
    // Adds the next page after the rows held, as one insertion, without
    // walking the rows held. `total` as for setItems.
    void appendItems(const QList<ItemModel>& page, int total = 0);
    // Called when the view asks for the next page.
    void setFetchMore(std::function<void()> fetch) { m_fetchMore = std::move(fetch); }

signals:
    void countChanged();
    void totalChanged();

private:
    friend struct ListDiff;
    [[nodiscard]] static QString keyOf(const ItemModel& item) {
        return item.id.value_or(QString());
    }
    [[nodiscard]] static QVariant valueOf(const ItemModel& item, int role);

    QList<ItemModel> m_items;
    int m_total = 0;
    std::function<void()> m_fetchMore;
};

} // namespace brinka
