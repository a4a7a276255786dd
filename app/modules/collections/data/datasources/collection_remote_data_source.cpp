/*
 * Turns calls on collections into requests on the backend's table and its replies into models. The
 * requests run inside resolveSupabaseAsync, so what is thrown there, such as a missing user or a
 * malformed row, reaches the caller as a failure. Reads and inserts are tied to the signed-in
 * user, while edit, delete and reorder name the row by its id alone. Reads, inserts and edits all
 * ask for the parent along with the row, so the models they give can show where a collection sits.
 */
#include "modules/collections/data/datasources/collection_remote_data_source.h"

#include "core/helpers/json_read.h"
#include "core/networking/resolve_async.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"

#include <QJsonArray>
#include <algorithm>

namespace brinka {

namespace {

const QString kTable = QStringLiteral("collections");

// The reads and the insert are scoped to the signed-in user; without one the
// request would only be refused by the backend with a less helpful message.
QString requireUserId() {
    // An absent id and an empty one both count as signed out. The throw relies on the caller
    // running inside resolveSupabaseAsync.
    const auto userId = currentUserId();
    if (!userId || userId->isEmpty())
        throw AuthException(std::nullopt, QStringLiteral("User is not authenticated"));
    return *userId;
}

// One bad row fails the whole reply, so a caller never takes a partly parsed list for the complete
// one. An empty list is a valid answer.
QList<CollectionModel> collectionsFrom(const QJsonValue& rows) {
    if (!rows.isArray())
        throw JsonFormatError(QStringLiteral("the collections reply is not a list"));
    QList<CollectionModel> collections;
    const auto array = rows.toArray();
    collections.reserve(array.size());
    for (const auto& row : array) {
        if (!row.isObject())
            throw JsonFormatError(QStringLiteral("a collections row is not an object"));
        collections.append(CollectionModel::fromJson(row.toObject()));
    }
    return collections;
}

CollectionModel collectionFrom(const QJsonValue& row) {
    if (!row.isObject())
        throw JsonFormatError(QStringLiteral("the collection reply is not an object"));
    return CollectionModel::fromJson(row.toObject());
}

QJsonValue idOrNull(std::optional<qint64> id) {
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

} // namespace

const QString CollectionRemoteDataSource::selectWithParent =
    QStringLiteral("*, parent: parent_id(*)");

CollectionRemoteDataSource::CollectionRemoteDataSource(std::shared_ptr<SupabaseClient> client)
    : m_client(std::move(client)) {}

CollectionRemoteDataSource::~CollectionRemoteDataSource() = default;

std::optional<QStringList>
CollectionRemoteDataSource::breadCrumbFor(const CollectionModel& collection) {
    // Without a loaded parent the breadcrumb passes through unchanged. Under a parent with the
    // breadcrumb [Work, Plans] a collection named Q1 gets [Work, Plans, Q1]; under a parent named
    // Work that has none it gets [Work, Q1]. Missing names count as empty text.
    if (!collection.parent)
        return collection.breadCrumb;
    const auto& parent = *collection.parent;
    QStringList crumbs =
        parent.breadCrumb ? *parent.breadCrumb : QStringList{parent.name.value_or(QString())};
    crumbs.append(collection.name.value_or(QString()));
    return crumbs;
}

QCoro::Task<QList<CollectionModel>> CollectionRemoteDataSource::readAllPages(bool pinnedOnly) {
    // A backend caps the rows of one answer, so the rows are read in pages
    // by id until the backend has no more; the caller orders them.
    QList<CollectionModel> collections;
    // The last id seen marks where the next page starts. Unlike a row offset, it does not shift
    // when a row of an earlier page is deleted during the read, so no row is skipped for that.
    std::optional<qint64> after;
    while (true) {
        auto query = m_client->from(kTable);
        query.select(selectWithParent).eq(QStringLiteral("user_id"), requireUserId());
        if (pinnedOnly)
            query.eq(QStringLiteral("pinned"), true);
        if (after)
            query.gt(QStringLiteral("id"), QString::number(*after));
        // Ascending ids are what make the last row of a page a valid starting point for the next
        // one; another order here would lose rows.
        query.order(QStringLiteral("id"), true).limit(kPageSize).countExact();
        const auto response = co_await query.executeWithMeta();
        const auto page = collectionsFrom(response.body);
        collections.append(page);
        const qint64 count = page.size();
        // The total counts the rows matching this page's filters, the id bound included, so it is
        // what remains from here on. With 2500 rows and pages of 1000 the pairs are 2500 and 1000,
        // 1500 and 1000, then 500 and 500, which stops. It also works when the backend returns
        // fewer rows than asked for. Without a total, a full page means there may be more.
        const bool more =
            count > 0 && (response.total ? *response.total > count : count >= kPageSize);
        if (!more)
            break;
        // Without an id to continue from, the next round would read the first page again without
        // end, so this is an error.
        after = page.last().id;
        if (!after)
            throw JsonFormatError(QStringLiteral("a collections row has no id"));
    }
    co_return collections;
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRemoteDataSource::getAllCollections() {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<CollectionModel>> {
        // In the order of their ids: the state holder orders what it shows.
        co_return co_await readAllPages(false);
    });
}

QCoro::Task<Either<QList<CollectionModel>>> CollectionRemoteDataSource::getPinnedCollections() {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<CollectionModel>> {
        auto collections = co_await readAllPages(true);
        // The pages arrive by id, and a stable sort keeps that order among equal positions: ids 3,
        // 5 and 8 at positions 2, 1 and 1 come out as 5, 8, 3.
        std::stable_sort(collections.begin(), collections.end(),
                         [](const CollectionModel& a, const CollectionModel& b) {
                             return a.position < b.position;
                         });
        co_return collections;
    });
}

QCoro::Task<Either<CollectionModel>>
CollectionRemoteDataSource::addCollection(CollectionModel collection,
                                          std::optional<QString> clientId) {
    if (!collection.name || collection.name->isEmpty())
        co_return left(QStringLiteral("A collection needs a name."));
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<CollectionModel> {
        const QString userId = requireUserId();
        // A copy takes the breadcrumb, since the captured collection is only the input.
        CollectionModel toInsert = collection;
        toInsert.breadCrumb = breadCrumbFor(collection);
        QJsonObject body = toInsert.toJson(userId);
        // The key is left out altogether when the caller gives no client id.
        if (clientId)
            body.insert(QStringLiteral("client_id"), *clientId);
        const auto query = m_client->from(kTable).insert(body).select(selectWithParent).single();
        co_return collectionFrom(co_await query.execute());
    });
}

QCoro::Task<Either<std::optional<CollectionModel>>>
CollectionRemoteDataSource::findOne(QString column, QString value) {
    // The column and value are parameters taken by value, so they live in this coroutine's frame.
    // That lets the two callers return the task without awaiting it themselves.
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<std::optional<CollectionModel>> {
        auto query = m_client->from(kTable);
        query.select(selectWithParent)
            .eq(QStringLiteral("user_id"), requireUserId())
            .eq(column, value)
            .limit(1);
        const auto rows = collectionsFrom(co_await query.execute());
        co_return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    });
}

QCoro::Task<Either<std::optional<CollectionModel>>>
CollectionRemoteDataSource::getCollection(qint64 id) {
    return findOne(QStringLiteral("id"), QString::number(id));
}

QCoro::Task<Either<std::optional<CollectionModel>>>
CollectionRemoteDataSource::getCollectionByClientId(QString clientId) {
    return findOne(QStringLiteral("client_id"), std::move(clientId));
}

QCoro::Task<Either<QList<CollectionModel>>>
CollectionRemoteDataSource::addCollections(QList<CollectionModel> collections) {
    // Names are checked before anything is sent, so one nameless collection rejects the whole
    // batch.
    for (const auto& collection : std::as_const(collections)) {
        if (!collection.name || collection.name->isEmpty())
            co_return left(QStringLiteral("A collection needs a name."));
    }
    // An empty batch succeeds without a request and without needing a user.
    if (collections.isEmpty())
        co_return QList<CollectionModel>{};
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<QList<CollectionModel>> {
        const QString userId = requireUserId();
        QJsonArray body;
        for (auto collection : std::as_const(collections)) {
            collection.breadCrumb = breadCrumbFor(collection);
            body.append(collection.toJson(userId));
        }
        const auto rows =
            co_await m_client->from(kTable).insert(body).select(selectWithParent).execute();
        QList<CollectionModel> stored;
        for (const auto& row : rows.toArray())
            stored.append(collectionFrom(row));
        // A reply that is not a list reads as an empty array, so this check catches it too. Three
        // sent and two returned fails as a whole.
        if (stored.size() != collections.size())
            throw JsonFormatError(QStringLiteral("the backend stored %1 of %2 collections")
                                      .arg(stored.size())
                                      .arg(collections.size()));
        co_return stored;
    });
}

QCoro::Task<Either<CollectionModel>>
CollectionRemoteDataSource::editCollection(qint64 id, std::optional<QString> name,
                                           std::optional<QString> icon,
                                           std::optional<bool> pinned) {
    QJsonObject body;
    // An absent value leaves the column alone; an empty string is a value and is sent.
    if (name)
        body.insert(QStringLiteral("name"), *name);
    if (icon)
        body.insert(QStringLiteral("icon"), *icon);
    if (pinned)
        body.insert(QStringLiteral("pinned"), *pinned);
    // An empty update would only echo the row back and report a change that
    // did not happen.
    if (body.isEmpty())
        co_return left(QStringLiteral("Nothing to change."));
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<CollectionModel> {
        // Asking for a single row makes an id that matches nothing a failure instead of an empty
        // success.
        const auto query = m_client->from(kTable)
                               .update(body)
                               .eq(QStringLiteral("id"), id)
                               .select(selectWithParent)
                               .single();
        co_return collectionFrom(co_await query.execute());
    });
}

QCoro::Task<Either<void>> CollectionRemoteDataSource::deleteCollection(qint64 id) {
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        // The reply is not read, so deleting an id that matches no row is not reported as such.
        const auto query = m_client->from(kTable).remove().eq(QStringLiteral("id"), id);
        co_await query.execute();
    });
}

QCoro::Task<Either<void>>
CollectionRemoteDataSource::reorderCollection(qint64 id, std::optional<qint64> nextId,
                                              std::optional<qint64> prevId) {
    // Both neighbours are sent each time, with null for an absent one. Note that the next id comes
    // before the previous one in the signature.
    QJsonObject params;
    params.insert(QStringLiteral("p_id"), id);
    params.insert(QStringLiteral("p_prev_id"), idOrNull(prevId));
    params.insert(QStringLiteral("p_next_id"), idOrNull(nextId));
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        co_await m_client->rpc(QStringLiteral("reorder_collection"), params);
    });
}

} // namespace brinka
