#pragma once

#include "core/supabase/http_types.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace brinka {

class SupabaseClient;

struct PostgrestResponse {
    QJsonValue body; // array, object (single) or null (no content)
    QDateTime serverDate;
    // Rows matching the query in all, when counted (countExact) and told.
    std::optional<qint64> total;
};

// Where a keyset page starts: the ordering column's value exactly as the
// backend wrote it, and the row id that breaks ties.
struct PageKey {
    QString value;
    QString id;
    bool operator==(const PageKey&) const = default;
};

// Builds one PostgREST request: a read, insert, update or delete on a table.
// Filters are added in order; values are percent-encoded when sent.
class PostgrestQuery {
public:
    PostgrestQuery(SupabaseClient* client, QString table);

    PostgrestQuery& select(const QString& columns);
    PostgrestQuery& eq(const QString& column, const QString& value);
    PostgrestQuery& eq(const QString& column, qint64 value);
    PostgrestQuery& eq(const QString& column, bool value);
    PostgrestQuery& gt(const QString& column, const QString& value);
    // Rows strictly after `key` in the order (column, idColumn), both
    // ascending or both descending: a page that neither skips nor repeats a
    // row while other rows change.
    PostgrestQuery& after(const QString& column, const QString& idColumn, const PageKey& key,
                          bool ascending);
    // Asks the backend to tell how many rows match (Content-Range total).
    PostgrestQuery& countExact();
    PostgrestQuery& in(const QString& column, const QStringList& values);
    PostgrestQuery& isNull(const QString& column);
    // Rows where any of `columns` contains `text`, case-insensitively and
    // literally: wildcards and PostgREST's own punctuation in `text` match
    // as themselves.
    PostgrestQuery& orContainsIgnoreCase(const QStringList& columns, const QString& text);
    PostgrestQuery& order(const QString& column, bool ascending, bool nullsFirst = false);
    PostgrestQuery& offset(qint64 first);
    PostgrestQuery& limit(qint64 count);
    // Rows first..last inclusive.
    PostgrestQuery& range(qint64 first, qint64 last);
    // Exactly one row as an object; none or several is an error (406).
    PostgrestQuery& single();

    PostgrestQuery& insert(const QJsonValue& rows);
    // An insert that updates the row already there with the same
    // `onConflict` columns (their unique key).
    PostgrestQuery& upsert(const QJsonValue& rows, const QString& onConflict);
    PostgrestQuery& update(const QJsonObject& values);
    PostgrestQuery& remove();

    [[nodiscard]] HttpRequest buildRequest() const;
    QCoro::Task<QJsonValue> execute() const;
    QCoro::Task<PostgrestResponse> executeWithMeta() const;

    // "\"<escaped>\"": a value PostgREST reads literally inside or=() and in().
    [[nodiscard]] static QString quoted(const QString& value);
    // Escapes LIKE's own wildcards and escape character.
    [[nodiscard]] static QString likeLiteral(const QString& text);

private:
    enum class Kind { read, insert, update, remove };

    SupabaseClient* m_client;
    QString m_table;
    Kind m_kind = Kind::read;
    std::optional<QString> m_select;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_offset;
    std::optional<qint64> m_limit;
    bool m_single = false;
    bool m_count = false;
    QJsonValue m_body;
    std::optional<QString> m_onConflict;
};

} // namespace brinka
