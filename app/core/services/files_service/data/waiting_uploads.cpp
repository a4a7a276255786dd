/*
 * Keeps copies of images on disk in one folder beside the database file and names each by a file:
 * URL. That URL is the only handle: the path, the check for a waiting copy and the removal are all
 * worked out from it, so no list of copies has to be kept.
 */
#include "core/services/files_service/data/waiting_uploads.h"

#include "core/database/app_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <stdexcept>

namespace brinka::waiting_uploads {

QString folder() {
    return QFileInfo(AppDatabase::defaultFilePath())
        .absoluteDir()
        .filePath(QStringLiteral("waiting-uploads"));
}

QString keep(const QString& localPath) {
    const QString into = folder();
    if (!QDir().mkpath(into))
        throw std::runtime_error("cannot make the folder for images waiting to be stored");
    const QString suffix = QFileInfo(localPath).suffix().toLower();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString copy = QDir(into).filePath(name);
    if (!QFile::copy(localPath, copy))
        throw std::runtime_error("cannot keep the image until it can be stored");
    return QUrl::fromLocalFile(copy).toString();
}

QString pathOf(const QString& url) {
    return QUrl(url).toLocalFile();
}

bool isWaiting(const QString& url) {
    if (!url.startsWith(QLatin1String("file:")))
        return false;
    const QString path = QFileInfo(pathOf(url)).absolutePath();
    // Compares the parent folder only, without looking whether the file exists. Because forget()
    // relies on this check, a file: address in another folder is left untouched.
    return QDir(path) == QDir(folder());
}

void forget(const QString& url) {
    if (isWaiting(url))
        QFile::remove(pathOf(url));
}

} // namespace brinka::waiting_uploads
