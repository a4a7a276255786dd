/*
 * Collects a table query through chained calls and turns it into one HTTP request in PostgREST's
 * syntax. The chained methods only store state: filters and order columns add up, while the kind,
 * body, offset and limit are replaced by later calls. Nothing is sent until execute or
 * executeWithMeta, which has buildRequest assemble the request, passes it to the client and parses
 * the answer.
 */
#include "core/supabase/postgrest_query.h"

#include "core/networking/backend_errors.h"
#include "core/supabase/supabase_client.h"

#include <QJsonDocument>

namespace brinka {

// The client is kept as a bare pointer, so it must still exist when the query is executed.
PostgrestQuery::PostgrestQuery(SupabaseClient* client, QString table)
    : m_client(client), m_table(std::move(table)) {}

// Each space is removed, so "id, title" is sent as "id,title". On a write, a column list also
// makes buildRequest ask for the changed rows back.
PostgrestQuery& PostgrestQuery::select(const QString& columns) {
    QString compact = columns;
    compact.remove(QLatin1Char(' '));
    m_select = compact;
    return *this;
}

// The value is not quoted, since in a plain filter everything after "eq." belongs to it. eq("id",
// "42") becomes id=eq.42.
PostgrestQuery& PostgrestQuery::eq(const QString& column, const QString& value) {
    m_filters.append({column, QStringLiteral("eq.") + value});
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, qint64 value) {
    return eq(column, QString::number(value));
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, bool value) {
    return eq(column, value ? QStringLiteral("true") : QStringLiteral("false"));
}

PostgrestQuery& PostgrestQuery::gt(const QString& column, const QString& value) {
    m_filters.append({column, QStringLiteral("gt.") + value});
    return *this;
}

// Continues a listing after the last row seen, with the id breaking ties. Ascending from value 5
// and id 42, it keeps rows whose column is above 5, or equals 5 with an id above 42. The query
// must be ordered by the column and then the id, both in this direction, or pages skip or repeat
// rows. Rows with null in the column never match.
PostgrestQuery& PostgrestQuery::after(const QString& column, const QString& idColumn,
                                      const PageKey& key, bool ascending) {
    const QString op = ascending ? QStringLiteral(".gt.") : QStringLiteral(".lt.");
    const QString value = quoted(key.value);
    // The bound on the column alone is implied by the pair below; a backend
    // can start its index walk there instead of filtering every row before.
    m_filters.append(
        {column, (ascending ? QStringLiteral("gte.") : QStringLiteral("lte.")) + key.value});
    // Within or(...) commas and parentheses are syntax, so the values are quoted here, unlike in
    // the bound above.
    m_filters.append(
        {QStringLiteral("or"), QLatin1Char('(') + column + op + value + QStringLiteral(",and(") +
                                   column + QStringLiteral(".eq.") + value + QLatin1Char(',') +
                                   idColumn + op + quoted(key.id) + QStringLiteral("))")});
    return *this;
}

PostgrestQuery& PostgrestQuery::countExact() {
    m_count = true;
    return *this;
}

// Quoting keeps a comma inside a value from splitting it in two. An empty list is still sent, as
// "in.()".
PostgrestQuery& PostgrestQuery::in(const QString& column, const QStringList& values) {
    QStringList items;
    for (const auto& value : values)
        items.append(quoted(value));
    m_filters.append(
        {column, QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

PostgrestQuery& PostgrestQuery::isNull(const QString& column) {
    m_filters.append({column, QStringLiteral("is.null")});
    return *this;
}

// Backslashes are doubled first. The other way round, the ones added before quotes would be
// doubled too and the quotes would end the value early.
QString PostgrestQuery::quoted(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Makes the LIKE wildcards match themselves: 50%_a becomes 50\%\_a.
QString PostgrestQuery::likeLiteral(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

// Two layers of escaping, and their order matters: LIKE first, then the quoting of the or list.
// The text 50% becomes 50\%, then %50\%% with the wildcards around it, and finally "%50\\%%" in
// the request.
PostgrestQuery& PostgrestQuery::orContainsIgnoreCase(const QStringList& columns,
                                                     const QString& text) {
    const QString pattern = quoted(QLatin1Char('%') + likeLiteral(text) + QLatin1Char('%'));
    QStringList parts;
    for (const auto& column : columns)
        parts.append(column + QStringLiteral(".ilike.") + pattern);
    m_filters.append(
        {QStringLiteral("or"), QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

// The first call gives the main sort column and later ones break ties. The place of nulls is
// always spelled out, because PostgreSQL's default changes with the direction.
PostgrestQuery& PostgrestQuery::order(const QString& column, bool ascending, bool nullsFirst) {
    m_order.append(column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                   (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast")));
    return *this;
}

PostgrestQuery& PostgrestQuery::offset(qint64 first) {
    m_offset = first;
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(qint64 count) {
    m_limit = count;
    return *this;
}

// Both ends are included, so range(0, 999) asks for 1000 rows. It replaces an earlier offset or
// limit.
PostgrestQuery& PostgrestQuery::range(qint64 first, qint64 last) {
    m_offset = first;
    m_limit = last - first + 1;
    return *this;
}

// Makes the backend answer with a bare object instead of an array. PostgREST reports an error
// unless exactly one row matches.
PostgrestQuery& PostgrestQuery::single() {
    m_single = true;
    return *this;
}

PostgrestQuery& PostgrestQuery::insert(const QJsonValue& rows) {
    m_kind = Kind::insert;
    m_body = rows;
    return *this;
}

// insert sets the kind and body. The conflict columns then make buildRequest add both on_conflict
// and the merge preference, which together turn the insert into an upsert.
PostgrestQuery& PostgrestQuery::upsert(const QJsonValue& rows, const QString& onConflict) {
    insert(rows);
    m_onConflict = onConflict;
    return *this;
}

PostgrestQuery& PostgrestQuery::update(const QJsonObject& values) {
    m_kind = Kind::update;
    m_body = values;
    return *this;
}

// Which rows go is decided by the filters alone. They may be chained before or after this call,
// but must be there before execute.
PostgrestQuery& PostgrestQuery::remove() {
    m_kind = Kind::remove;
    return *this;
}

HttpRequest PostgrestQuery::buildRequest() const {
    HttpRequest request;
    request.path = QStringLiteral("/rest/v1/") + m_table;
    switch (m_kind) {
    case Kind::read:
        request.method = "GET";
        break;
    case Kind::insert:
        request.method = "POST";
        break;
    case Kind::update:
        request.method = "PATCH";
        break;
    case Kind::remove:
        request.method = "DELETE";
        break;
    }
    if (m_select)
        request.query.emplaceBack(QStringLiteral("select"), *m_select);
    // The query is a list, not a map, so a column or "or" may occur more than once, and PostgREST
    // requires all of them to hold.
    request.query.append(m_filters);
    if (!m_order.isEmpty())
        request.query.emplaceBack(QStringLiteral("order"), m_order.join(QLatin1Char(',')));
    if (m_offset)
        request.query.emplaceBack(QStringLiteral("offset"), QString::number(*m_offset));
    if (m_limit)
        request.query.emplaceBack(QStringLiteral("limit"), QString::number(*m_limit));
    if (m_onConflict)
        request.query.emplaceBack(QStringLiteral("on_conflict"), *m_onConflict);

    if (m_single)
        request.headers.emplaceBack("Accept", "application/vnd.pgrst.object+json");
    // An array sends many rows, and any other value is sent as an object. A body left from an
    // earlier insert or update is not sent with a read or delete.
    if (m_kind == Kind::insert || m_kind == Kind::update) {
        request.headers.emplaceBack("Content-Type", "application/json");
        request.body = m_body.isArray()
                           ? QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
    }
    // The preferences share one header, e.g. "return=representation,resolution=merge-duplicates".
    QByteArrayList prefer;
    if (m_kind != Kind::read && m_select)
        prefer.append("return=representation");
    if (m_onConflict)
        prefer.append("resolution=merge-duplicates");
    if (m_count)
        prefer.append("count=exact");
    if (!prefer.isEmpty())
        request.headers.emplaceBack("Prefer", prefer.join(','));
    return request;
}

QCoro::Task<QJsonValue> PostgrestQuery::execute() const {
    const auto response = co_await executeWithMeta();
    co_return response.body;
}

QCoro::Task<PostgrestResponse> PostgrestQuery::executeWithMeta() const {
    const auto response = co_await m_client->send(BackendService::rest, buildRequest());
    PostgrestResponse result;
    result.serverDate = response.serverDate;
    // "0-999/2500" or "*/0"; "*" instead of the total when it was not counted.
    const auto slash = response.contentRange.lastIndexOf('/');
    if (slash >= 0) {
        bool ok = false;
        const qint64 total = response.contentRange.mid(slash + 1).toLongLong(&ok);
        if (ok)
            result.total = total;
    }
    // An empty body is no error: a write that did not ask for its rows back is answered with one.
    if (!response.body.trimmed().isEmpty()) {
        QJsonParseError error;
        const auto doc = QJsonDocument::fromJson(response.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw PostgrestException(QStringLiteral("PGRST102"),
                                     QStringLiteral("Invalid JSON in the response: ") +
                                         error.errorString());
        result.body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    co_return result;
}

} // namespace brinka
