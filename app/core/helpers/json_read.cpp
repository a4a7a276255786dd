/*
 * Reads typed values out of JSON objects and turns dates, texts and lists back into the form that
 * is sent as JSON. The readers start with present(), which settles absence, then check the kind
 * and convert; on a mismatch the strict ones leave through wrongKind(), which throws. Date texts
 * pass through parseIsoDate(), whose invalid result optDate() turns into an exception and
 * lenientDate() into an absent value.
 */
#include "core/helpers/json_read.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace brinka::json {

namespace {

// QJsonObject::value() gives Undefined for a missing key, so both tests are needed: {} and {"a":
// null} each read as absent for "a".
std::optional<QJsonValue> present(const QJsonObject& object, const QString& key) {
    const auto value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

// Must never return: the callers convert right after it as if the kind were right, and
// optScalarText() ends with it instead of a return.
[[noreturn]] void wrongKind(const QString& key, const char* expected) {
    throw JsonFormatError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

} // namespace

std::optional<QString> optString(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongKind(key, "a text");
    return value->toString();
}

std::optional<bool> optBool(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongKind(key, "a boolean");
    return value->toBool();
}

std::optional<double> optDouble(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongKind(key, "a number");
    return value->toDouble();
}

std::optional<qint64> optInt(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    // A non-number becomes NaN, which differs even from itself and so fails the whole-number test
    // too. 5.0 passes, 5.5 throws.
    const double d = value->toDouble(std::nan(""));
    if (!value->isDouble() || std::trunc(d) != d)
        wrongKind(key, "an integer");
    // Read from the value rather than from d, as a double cannot hold every integer beyond 2^53.
    return value->toInteger();
}

std::optional<QJsonObject> optObject(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        wrongKind(key, "an object");
    return value->toObject();
}

std::optional<QStringList> optStringList(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        wrongKind(key, "a list");
    // An empty array gives an empty list, not an absent one; a single null or non-text element
    // rejects the whole list.
    QStringList list;
    for (const auto& element : value->toArray()) {
        if (!element.isString())
            wrongKind(key, "a list of texts");
        list.append(element.toString());
    }
    return list;
}

std::optional<QList<qint64>> optIntList(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        wrongKind(key, "a list");
    QList<qint64> list;
    for (const auto& element : value->toArray()) {
        // The test of optInt() for each element: [1, 2.0] reads as 1 and 2, [1, 2.5] throws.
        const double d = element.toDouble(std::nan(""));
        if (!element.isDouble() || std::trunc(d) != d)
            wrongKind(key, "a list of integers");
        list.append(element.toInteger());
    }
    return list;
}

std::optional<QString> optScalarText(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (value->isDouble()) {
        const double d = value->toDouble();
        // Below 9.0e15, just under 2^53, a double holds whole numbers exactly, so 42 gives "42"
        // with no fraction or exponent.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(value->toInteger());
        // 17 significant digits are enough to read the same double back: 1.5 gives "1.5", 0.1
        // gives "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    if (value->isBool())
        return value->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    wrongKind(key, "a scalar");
}

QDateTime parseIsoDate(const QString& text) {
    auto parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        // PostgreSQL writes "2026-01-02 03:04:05.123456+00"; accept the space
        // and a bare hour offset as well.
        QString normalised = text.trimmed();
        if (normalised.size() > 10 && normalised.at(10) == QLatin1Char(' '))
            normalised[10] = QLatin1Char('T');
        // Only reached once both parses have failed. A plain "2026-01-02" has been read by then;
        // here its "-02" would be taken for an offset.
        static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d\\d)$"));
        normalised.replace(shortOffset, QStringLiteral("\\1:00"));
        // Qt reads at most milliseconds: cut longer fractions.
        static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
        normalised.replace(longFraction, QStringLiteral("\\1"));
        // The PostgreSQL example has become "2026-01-02T03:04:05.123+00:00" by now.
        parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    }
    return parsed;
}

std::optional<QDateTime> optDate(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongKind(key, "a date text");
    const auto parsed = parseIsoDate(value->toString());
    if (!parsed.isValid())
        wrongKind(key, "an ISO-8601 date");
    return parsed;
}

std::optional<QDateTime> lenientDate(const QJsonObject& object, const QString& key) {
    const auto value = present(object, key);
    // Unlike in optDate(), a value that is not a text counts as absent too.
    if (!value || !value->isString())
        return std::nullopt;
    const auto parsed = parseIsoDate(value->toString());
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString toIsoUtc(const QDateTime& dateTime) {
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

// Gives an explicit null, not Undefined, which would make QJsonObject::insert() remove the key. An
// empty text stays a text.
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<QStringList>& value) {
    return value ? QJsonValue(QJsonArray::fromStringList(*value)) : QJsonValue(QJsonValue::Null);
}

} // namespace brinka::json
