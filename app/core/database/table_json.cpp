/*
 * Translates between optional lists or JSON values and the text of a JSON column. Encoding gives
 * compact UTF-8 JSON; decoding parses the text and files it under the column's name for the JSON
 * readers.
 */
#include "core/database/table_json.h"

#include "core/helpers/json_read.h"

#include <QJsonDocument>

namespace brinka {

QString encodeJson(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString encodeJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A missing list stays nullopt, while an empty list becomes [], so the two remain distinct in
// storage.
std::optional<QString> encodeList(const std::optional<QStringList>& list) {
    if (!list)
        return std::nullopt;
    return encodeJson(QJsonArray::fromStringList(*list));
}

QJsonObject decodeColumn(const QString& column, const std::optional<QString>& text) {
    if (!text)
        return {};
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(
            QStringLiteral("\"%1\" is not valid JSON: %2").arg(column, error.errorString()));
    // For column tags and text ["a"] the result is {"tags": ["a"]}; NULL text gave an object with
    // no key at all.
    return QJsonObject{{column, document.isArray() ? QJsonValue(document.array())
                                                   : QJsonValue(document.object())}};
}

std::optional<QStringList> decodeStringList(const QString& column,
                                            const std::optional<QString>& text) {
    return json::optStringList(decodeColumn(column, text), column);
}

} // namespace brinka
