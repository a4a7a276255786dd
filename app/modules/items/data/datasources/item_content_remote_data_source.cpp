/*
 * Reads and writes item copies in the backend through PostgREST queries, with resolveSupabaseAsync
 * turning each outcome into an Either. Single-row answers must read or the call fails, while a
 * page passes over rows that do not read. Paging follows the pair updated_at and item_id: the last
 * row of a full page gives the key from which the next call goes on.
 */
#include "modules/items/data/datasources/item_content_remote_data_source.h"

#include "core/helpers/json_read.h"
#include "core/networking/resolve_async.h"
#include "core/supabase/supabase_client.h"

#include <QJsonArray>

namespace brinka {

namespace {

const QString kTable = QStringLiteral("item_contents");
const QString kUpdated = QStringLiteral("updated_at");
const QString kItemId = QStringLiteral("item_id");

// The row as sent: the backend keeps its own time and owner.
QJsonObject rowToSend(const ItemContent& content) {
    QJsonObject row = item_content_json::toRow(content);
    row.remove(kUpdated);
    return row;
}

ItemContent contentFrom(const QJsonValue& row) {
    auto content = item_content_json::fromRow(row.toObject());
    if (!content)
        throw JsonFormatError(QStringLiteral("a readable copy's row does not read"));
    return *content;
}

} // namespace

ItemContentRemoteDataSource::ItemContentRemoteDataSource(std::shared_ptr<SupabaseClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<Either<ItemContent>> ItemContentRemoteDataSource::upsert(ItemContent content) {
    // The coroutine holds its own reference to the client, so the request outlasts this source.
    // The lambda may capture by reference because this frame, with its parameters, stays suspended
    // until the inner task ends.
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemContent> {
        const auto row = co_await client->from(kTable)
                             .upsert(rowToSend(content), kItemId)
                             .select(QStringLiteral("*"))
                             .single()
                             .execute();
        co_return contentFrom(row);
    });
}

QCoro::Task<Either<std::optional<ItemContent>>>
ItemContentRemoteDataSource::fetch(QString itemId) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<std::optional<ItemContent>> {
        const auto rows = co_await client->from(kTable)
                              .select(QStringLiteral("*"))
                              .eq(kItemId, itemId)
                              .limit(1)
                              .execute();
        // A list with limit 1 is asked for, not single(), so that no row is an ordinary empty
        // answer.
        const QJsonArray list = rows.toArray();
        if (list.isEmpty())
            co_return std::nullopt;
        co_return contentFrom(list.first());
    });
}

QCoro::Task<Either<void>> ItemContentRemoteDataSource::remove(QString itemId) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<void> {
        co_await client->from(kTable).remove().eq(kItemId, itemId).execute();
    });
}

QCoro::Task<Either<ItemContentsPage>>
ItemContentRemoteDataSource::page(std::optional<QDateTime> since, std::optional<PageKey> after) {
    auto client = m_client;
    co_return co_await resolveSupabaseAsync([&]() -> QCoro::Task<ItemContentsPage> {
        auto query = client->from(kTable);
        // The builder is changed in place and its return value dropped, which lets the filters
        // below be added conditionally.
        query.select(QStringLiteral("*"));
        if (since)
            query.gt(kUpdated, json::toIsoUtc(*since));
        if (after)
            query.after(kUpdated, kItemId, *after, true);
        // The sort must match the page key. With item_id breaking ties, rows sharing one
        // updated_at are neither repeated nor lost at a page's edge.
        query.order(kUpdated, true).order(kItemId, true).limit(kPageSize);
        const auto response = co_await query.executeWithMeta();
        const QJsonArray rows = response.body.toArray();
        ItemContentsPage page;
        page.serverDate = response.serverDate;
        for (const auto& row : rows) {
            // A row that does not read is skipped, not the whole page.
            if (auto content = item_content_json::fromRow(row.toObject()))
                page.rows.append(std::move(*content));
        }
        // Counts the rows received, not those kept: 100 rows with 3 unreadable give 97 copies and
        // still a next key, while 99 end the walk. If exactly 100 remain, one more request follows
        // and comes back empty.
        if (rows.size() >= kPageSize) {
            const QJsonObject last = rows.last().toObject();
            // The time stays the backend's own text, since QDateTime would cut it to milliseconds
            // and shift the key.
            page.next = PageKey{last.value(kUpdated).toString(),
                                json::optScalarText(last, kItemId).value_or(QString())};
            if (page.next->value.isEmpty() || page.next->id.isEmpty())
                throw JsonFormatError(QStringLiteral("a page's last copy has no updated_at"));
        }
        co_return page;
    });
}

} // namespace brinka
