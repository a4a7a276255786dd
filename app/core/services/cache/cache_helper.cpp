/*
 * Keeps typed settings in memory and mirrors them in one JSON file. init or initAt loads the file
 * into a process-wide store and has to run first, as reads and writes throw without it. Reads are
 * answered from memory alone; a save or removal changes memory and then rewrites the whole file
 * through persist. encode and decode store a type name beside each value, so that it comes back as
 * the type it was saved with.
 */
#include "core/services/cache/cache_helper.h"

#include "core/logging/log_categories.h"

#include "core/helpers/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <stdexcept>

namespace brinka {

namespace {

struct Store {
    // Tells a store that was loaded and found empty from one that was never loaded.
    bool initialized = false;
    QString path;
    QVariantMap values;
};

Store& store() {
    static Store s;
    return s;
}

// Throws instead of falling back, so a read that comes too early cannot pass for a missing key.
void requireInit() {
    if (!store().initialized)
        throw std::logic_error("CacheHelper used before init()");
}

// Each value is kept with its type so integers and reals survive the round
// trip through JSON: {"values": {"lang": {"type": "text", "value": "ar"}}}.
QJsonObject encode(const QVariant& value) {
    QJsonObject entry;
    switch (value.typeId()) {
    case QMetaType::QString:
        entry[QStringLiteral("type")] = QStringLiteral("text");
        entry[QStringLiteral("value")] = value.toString();
        break;
    case QMetaType::Bool:
        entry[QStringLiteral("type")] = QStringLiteral("bool");
        entry[QStringLiteral("value")] = value.toBool();
        break;
    // JSON knows just one kind of number, so the "int" tag is what brings 5 back as an integer and
    // not as 5.0.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        entry[QStringLiteral("type")] = QStringLiteral("int");
        entry[QStringLiteral("value")] = value.toLongLong();
        break;
    default:
        entry[QStringLiteral("type")] = QStringLiteral("real");
        entry[QStringLiteral("value")] = value.toDouble();
        break;
    }
    return entry;
}

// The tag and the JSON kind must agree. {"type": "int", "value": "7"} holds a text, so it gives an
// invalid QVariant, which load leaves out. isDouble is Qt's test for a JSON number of either sort.
QVariant decode(const QJsonValue& json) {
    const auto entry = json.toObject();
    const auto type = entry.value(QStringLiteral("type")).toString();
    const auto value = entry.value(QStringLiteral("value"));
    if (type == QLatin1String("text") && value.isString())
        return value.toString();
    if (type == QLatin1String("bool") && value.isBool())
        return value.toBool();
    if (type == QLatin1String("int") && value.isDouble())
        return QVariant::fromValue<qint64>(value.toInteger());
    if (type == QLatin1String("real") && value.isDouble())
        return value.toDouble();
    return {};
}

// Keeps the damaged file under another name, as the next persist would otherwise overwrite it.
void moveAside(const QString& path, const QString& why) {
    const QString aside =
        path + QStringLiteral(".broken-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename refuses to replace an existing file, and names made within the same second are
    // equal, so an earlier copy of that name is removed first.
    QFile::remove(aside);
    QFile::rename(path, aside);
    qCWarning(lcCache).noquote() << "CacheHelper: preferences file" << path << why << "- moved to"
                                 << aside << "and starting empty";
}

QVariantMap load(const QString& path) {
    QFile file(path);
    // A missing file is the normal first run: no warning, just an empty store.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(path, QStringLiteral("is unreadable"));
        return {};
    }
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before moveAside, because Windows does not rename a file that is still open.
    file.close();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        moveAside(path, QStringLiteral("is not valid JSON"));
        return {};
    }
    QVariantMap values;
    const auto stored = doc.object().value(QStringLiteral("values")).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // A bad entry is skipped on its own and the others are kept. It disappears from the file
        // at the next persist, which writes only what is in memory.
        const auto value = decode(it.value());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    return values;
}

bool persist() {
    const auto& s = store();
    QJsonObject values;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
        values.insert(it.key(), encode(it.value()));
    QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("values"), values}};

    QDir().mkpath(QFileInfo(s.path).absolutePath());
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one, so a
    // crash midway leaves the earlier preferences whole.
    QSaveFile file(s.path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit() also fails when an earlier write failed, so this one result covers both.
    return file.commit();
}

QString describe(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

void CacheHelper::init() {
    initAt(appConfigDir() + QStringLiteral("/preferences.json"));
}

void CacheHelper::initAt(const QString& filePath) {
    auto& s = store();
    s.path = filePath;
    // Replaces what was in memory, so calling this again switches to another file without mixing
    // the two. Nothing is written until the first save or removal.
    s.values = load(filePath);
    s.initialized = true;
}

bool CacheHelper::isInitialized() {
    return store().initialized;
}

QString CacheHelper::filePath() {
    return store().path;
}

bool CacheHelper::saveData(const QString& key, const QVariant& value) {
    requireInit();
    qCDebug(lcCache).noquote() << QStringLiteral("CacheHelper: setData key=") + key +
                                      QStringLiteral(" value=") + describe(value);
    QVariant typed;
    // Integers become qint64, the type decode gives after a restart and the only one getInt
    // accepts. An int 5 kept as it is would make getInt return the fallback until the file was
    // loaded again.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
        typed = value;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        typed = QVariant::fromValue<qint64>(value.toLongLong());
        break;
    default:
        typed = value.toDouble();
        break;
    }
    // Memory changes first, so a false result means the file is behind while reads already give
    // the new value.
    store().values.insert(key, typed);
    return persist();
}

QVariant CacheHelper::getData(const QString& key) {
    requireInit();
    const auto value = store().values.value(key);
    qCDebug(lcCache).noquote() << QStringLiteral("CacheHelper: getData key=") + key +
                                      QStringLiteral(" value=") + describe(value);
    return value;
}

bool CacheHelper::removeData(const QString& key) {
    requireInit();
    // Removing an absent key is harmless, but the file is still rewritten.
    store().values.remove(key);
    return persist();
}

bool CacheHelper::getBool(const QString& key, bool fallback) {
    const auto value = getData(key);
    // The stored type must match exactly and nothing is converted: the text "true" gives the
    // fallback, as does a missing key. getInt and getString follow the same rule.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

qint64 CacheHelper::getInt(const QString& key, qint64 fallback) {
    const auto value = getData(key);
    // A value saved as a double, such as 3.0, is not an integer here and gives the fallback.
    return value.typeId() == QMetaType::LongLong ? value.toLongLong() : fallback;
}

QString CacheHelper::getString(const QString& key, const QString& fallback) {
    const auto value = getData(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace brinka
