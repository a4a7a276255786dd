/*
 * Keeps the held rows in m_items and the size of the whole list in m_total, and turns an item into
 * the values QML reads. Both data() and toMap() go through valueOf(), so a delegate and a map made
 * from the same item agree. The owner brings rows in through setItems() for a new window and
 * appendItems() for the next page. When a view nears the end, canFetchMore() compares the two
 * sizes and fetchMore() calls the owner's callback, which is expected to supply more rows.
 */
#include "modules/items/logic/items_list_model.h"

#include "core/helpers/list_diff.h"

#include "core/helpers/helpers.h"

#include <QSet>
#include <algorithm>

namespace brinka {

namespace {

// An absent value becomes an invalid QVariant, which QML sees as undefined. A present but empty
// string stays a valid value, so the two remain distinguishable.
QVariant optionalValue(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QStringList>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QDateTime>& value) {
    return value ? QVariant(*value) : QVariant();
}

// An empty title counts as missing here, unlike in TitleRole, which passes it on as an empty
// string.
QString displayTitle(const ItemModel& item) {
    if (item.title && !item.title->isEmpty())
        return *item.title;
    if (item.url && !item.url->isEmpty())
        return *item.url;
    return QStringLiteral("—");
}

} // namespace

ItemsListModel::ItemsListModel(QObject* parent) : QAbstractListModel(parent) {}

int ItemsListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ItemsListModel::data(const QModelIndex& index, int role) const {
    // Refuses stale, foreign or out-of-range indexes, so the at() below stays within m_items.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return valueOf(m_items.at(index.row()), role);
}

QVariantMap ItemsListModel::toMap(const ItemModel& item) {
    // roleNames() needs an instance, so a temporary model is asked once and the names are kept for
    // later calls.
    static const auto names = ItemsListModel().roleNames();
    QVariantMap map;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), valueOf(item, it.key()));
    return map;
}

QVariantMap ItemsListModel::get(const QString& id) const {
    const int row = indexOfId(id);
    return row < 0 ? QVariantMap() : toMap(m_items.at(row));
}

QVariant ItemsListModel::valueOf(const ItemModel& item, int role) {
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return optionalValue(item.title);
    case IdRole:
        return optionalValue(item.id);
    case UrlRole:
        return optionalValue(item.url);
    case TitleFallbackRole:
        return item.titleFallback();
    case DescriptionRole:
        return optionalValue(item.description);
    case ThumbnailUrlRole:
        return optionalValue(item.thumbnailUrl);
    case ContentTypeRole:
        return optionalValue(item.contentType);
    case TagsRole:
        return optionalValue(item.tags);
    case CollectionIdRole:
        // No collection and a collection without an id both give an invalid value.
        return item.collection && item.collection->id ? QVariant(*item.collection->id) : QVariant();
    case CollectionNameRole:
        return item.collection ? optionalValue(item.collection->name) : QVariant();
    case CollectionIconRole:
        return item.collection ? optionalValue(item.collection->icon) : QVariant();
    case PlatformRole:
        return optionalValue(item.platform);
    case PlatformIconRole:
        return item.platformIcon();
    case RelatedLinksRole:
        return optionalValue(item.relatedLinks);
    case ColorRole:
        return optionalValue(item.color);
    case IsPinnedRole:
        return item.isPinned;
    case CreatedAtRole:
        return optionalValue(item.createdAt);
    case UpdatedAtRole:
        return optionalValue(item.updatedAt);
    case DisplayTitleRole:
        return displayTitle(item);
    case TitleIsRtlRole:
        return Helpers::getTextDirection(item.title.value_or(QString())) == Qt::RightToLeft;
    case LinkGoneRole:
        return item.linkGone();
    case WaitingRole:
        return item.waiting;
    case ConflictedRole:
        return item.conflicted;
    case SnippetRole:
        return item.snippet.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemsListModel::roleNames() const {
    return {
        {IdRole, "id"},
        {UrlRole, "url"},
        {TitleRole, "title"},
        {TitleFallbackRole, "titleFallback"},
        {DescriptionRole, "description"},
        {ThumbnailUrlRole, "thumbnailUrl"},
        {ContentTypeRole, "contentType"},
        {TagsRole, "tags"},
        {CollectionIdRole, "collectionId"},
        {CollectionNameRole, "collectionName"},
        {CollectionIconRole, "collectionIcon"},
        {PlatformRole, "platform"},
        {PlatformIconRole, "platformIcon"},
        {RelatedLinksRole, "relatedLinks"},
        {ColorRole, "color"},
        {IsPinnedRole, "isPinned"},
        {CreatedAtRole, "createdAt"},
        {UpdatedAtRole, "updatedAt"},
        {DisplayTitleRole, "displayTitle"},
        {TitleIsRtlRole, "titleIsRtl"},
        {LinkGoneRole, "linkGone"},
        {WaitingRole, "waiting"},
        {ConflictedRole, "conflicted"},
        {SnippetRole, "snippet"},
    };
}

// A linear walk where the first match wins. Items without an id have the empty key, so an empty id
// finds the first of those.
int ItemsListModel::indexOfId(const QString& id) const {
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (keyOf(m_items.at(row)) == id)
            return static_cast<int>(row);
    }
    return -1;
}

bool ItemsListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && count() < m_total;
}

// Views and testers ask from inside the model's own signals; the read starts
// once they have returned, so the rows never change under a change.
void ItemsListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || !m_fetchMore)
        return;
    // Passing the model as context drops the queued call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because rows, total or callback may have changed while the call was
            // queued.
            if (m_fetchMore && canFetchMore({}))
                m_fetchMore();
        },
        Qt::QueuedConnection);
}

void ItemsListModel::setItems(const QList<ItemModel>& next, int total) {
    // Read before the diff edits m_items in place. Swapping one row for another leaves the count
    // equal, so countChanged stays silent.
    const int countBefore = count();
    const int totalBefore = m_total;
    ListDiff::apply(*this, m_items, next, keyOf);
    // With 200 rows and the default total of 0 this gives 200, and canFetchMore() then answers no;
    // with a total of 450 it answers yes.
    m_total = std::max(total, count());
    if (count() != countBefore)
        emit countChanged();
    if (m_total != totalBefore)
        emit totalChanged();
}

// Ids are not compared with the rows held, so the page must not overlap them, or an item would
// appear twice.
void ItemsListModel::appendItems(const QList<ItemModel>& page, int total) {
    const int totalBefore = m_total;
    if (!page.isEmpty()) {
        // The last row is inclusive: 50 rows after 200 held are announced as 200 to 249. An empty
        // page would give a last row before the first, hence the guard.
        beginInsertRows({}, count(), count() + static_cast<int>(page.size()) - 1);
        m_items.append(page);
        endInsertRows();
    }
    // Runs for an empty page too, so a total that shrank to the rows held ends the fetching. Both
    // sizes are final before either signal below goes out.
    m_total = std::max(total, count());
    if (!page.isEmpty())
        emit countChanged();
    if (m_total != totalBefore)
        emit totalChanged();
}

} // namespace brinka
