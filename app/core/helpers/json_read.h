#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace brinka {

// Thrown when a JSON document holds a value of the wrong kind for a record.
// The backend call wrapper turns it into a Failure like any unexpected error.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace json {

// Each reader treats a missing key and null alike (absent) and throws
// JsonFormatError when the value has another kind than the one asked for.
std::optional<QString> optString(const QJsonObject& object, const QString& key);
std::optional<bool> optBool(const QJsonObject& object, const QString& key);
std::optional<double> optDouble(const QJsonObject& object, const QString& key);
std::optional<qint64> optInt(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optObject(const QJsonObject& object, const QString& key);
std::optional<QStringList> optStringList(const QJsonObject& object, const QString& key);
std::optional<QList<qint64>> optIntList(const QJsonObject& object, const QString& key);
// Any JSON scalar as text ("id" may be a number or a string).
std::optional<QString> optScalarText(const QJsonObject& object, const QString& key);
// Strict ISO-8601: a non-text or unparsable value throws.
std::optional<QDateTime> optDate(const QJsonObject& object, const QString& key);
// Lenient ISO-8601: anything unparsable gives absent.
std::optional<QDateTime> lenientDate(const QJsonObject& object, const QString& key);

QDateTime parseIsoDate(const QString& text); // invalid QDateTime when unparsable
QString toIsoUtc(const QDateTime& dateTime); // e.g. 2026-12-15T04:44:34.123Z

QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<QStringList>& value);

} // namespace json
} // namespace brinka
