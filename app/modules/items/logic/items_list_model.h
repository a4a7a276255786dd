#pragma once

#include "modules/items/data/item_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The items list as QML sees it, keyed by item id. A new list is applied as
// row removals, moves, insertions and changes, never as a reset, so the
// delegates of rows that stay keep their state.
class ItemsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The items list comes from ItemsCubit.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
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
    };
    Q_ENUM(Roles)

    explicit ItemsListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] const QList<ItemModel>& items() const { return m_items; }
    // The row of the item with this id, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;

    // Brings the rows to `next` by the fewest signals this walk finds.
    void setItems(const QList<ItemModel>& next);

signals:
    void countChanged();

private:
    [[nodiscard]] static QString keyOf(const ItemModel& item) {
        return item.id.value_or(QString());
    }
    void replaceAll(const QList<ItemModel>& next);

    QList<ItemModel> m_items;
};

} // namespace brinka
