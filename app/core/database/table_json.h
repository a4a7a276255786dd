#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brinka {

// The JSON columns of the mirror's tables: lists and objects kept as text.
[[nodiscard]] QString encodeJson(const QJsonArray& array);
[[nodiscard]] QString encodeJson(const QJsonObject& object);
[[nodiscard]] std::optional<QString> encodeList(const std::optional<QStringList>& list);

// Parses a JSON column and files the value under the column's name, so the
// JSON readers can check its kind and name the column when it is wrong.
// Throws JsonFormatError for text that is not JSON.
[[nodiscard]] QJsonObject decodeColumn(const QString& column, const std::optional<QString>& text);
[[nodiscard]] std::optional<QStringList> decodeStringList(const QString& column,
                                                          const std::optional<QString>& text);

} // namespace brinka
