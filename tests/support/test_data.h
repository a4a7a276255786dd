/*
 * Reads test data files as raw bytes or as a JSON object, and ends the run with qFatal when one
 * cannot be read or parsed, so callers need no error handling.
 */
#pragma once

// Files under tests/data, found through BRINKA_TEST_DATA_DIR (set for every
// test by tests/CMakeLists.txt).

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace brinka::testing {

inline QString testDataPath(const QString& name) {
    return QStringLiteral(BRINKA_TEST_DATA_DIR "/") + name;
}

inline QByteArray testData(const QString& name) {
    QFile file(testDataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read test data %s", qPrintable(file.fileName()));
    return file.readAll();
}

inline QJsonObject testJsonObject(const QString& name) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(testData(name), &error);
    // An array at the top level is valid JSON but ends the run here too.
    if (!document.isObject())
        qFatal("test data %s is no JSON object: %s", qPrintable(name),
               qPrintable(error.errorString()));
    return document.object();
}

} // namespace brinka::testing
