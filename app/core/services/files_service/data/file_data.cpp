/*
 * Moves an image value through its upload states and maps between local names, storage paths and
 * public addresses. The transitions go through copyWith(), which returns a changed copy and leaves
 * the original as it was. The path helpers depend only on their arguments: generateUniquePath()
 * names a new file, fileUrl() turns such a path into an address, and pathForDeletion() turns that
 * address back into the path.
 */
#include "core/services/files_service/data/file_data.h"

#include "core/logging/log_categories.h"

#include <QDebug>
#include <QFileInfo>

namespace brinka {

FileData FileData::fromLocalPath(const QString& localPath) {
    FileData data;
    data.path = localPath;
    data.status = FileStatus::local;
    return data;
}

FileData FileData::fromUploadedUrl(const QString& url) {
    FileData data;
    data.uploadedUrl = url;
    data.status = FileStatus::uploaded;
    data.progress = 1;
    return data;
}

FileData FileData::toUploading() const {
    return copyWith(FileStatus::uploading, 0, std::nullopt, std::nullopt, true);
}

FileData FileData::toUploaded(const QString& url) const {
    return copyWith(FileStatus::uploaded, 1, url, std::nullopt, true);
}

FileData FileData::toError(const QString& message) const {
    qCDebug(lcFiles).noquote() << QStringLiteral("===> Error uploading image: ") + message;
    return copyWith(FileStatus::error, 0, std::nullopt, message);
}

FileData FileData::copyWith(FileStatus newStatus, double newProgress,
                            std::optional<QString> newUploadedUrl,
                            std::optional<QString> newErrorMessage, bool clearErrorMessage) const {
    FileData copy = *this;
    copy.status = newStatus;
    copy.progress = newProgress;
    if (newUploadedUrl)
        copy.uploadedUrl = std::move(newUploadedUrl);
    // An old message never survives a copy: the flag clears it, and otherwise the argument
    // replaces it, even when that is nullopt.
    copy.errorMessage = clearErrorMessage ? std::nullopt : std::move(newErrorMessage);
    return copy;
}

namespace storage_paths {

QString extensionOf(const QString& localFileName) {
    // Folders are dropped first so that a dot in a folder name is not taken for the extension:
    // a.b/photo gives jpg. A name ending in a dot gives an empty extension.
    const QString name = QFileInfo(localFileName).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("jpg");
    return name.mid(dot + 1).toLower();
}

// For user u1, 1700000000000 ms, random 42 and Cat.PNG, with UTC as local time, this gives
// u1/2023-11-14/1700000000000-000042.png.
QString generateUniquePath(const QString& userId, const QString& localFileName,
                           const QDateTime& now, quint32 random) {
    const QString day = now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = QString::number(now.toMSecsSinceEpoch()) + QLatin1Char('-') +
                         QStringLiteral("%1").arg(random % 999999, 6, 10, QLatin1Char('0')) +
                         QLatin1Char('.') + extensionOf(localFileName);
    return userId + QLatin1Char('/') + day + QLatin1Char('/') + name;
}

std::optional<QString> fileUrl(const QString& supabaseUrl, const QString& bucket,
                               const QString& path) {
    // Tested before the backend address, so a full address works even when that is unknown.
    if (path.startsWith(QLatin1String("http")))
        return path;
    if (supabaseUrl.isEmpty())
        return std::nullopt;
    return supabaseUrl + QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') +
           path + QStringLiteral("?quality=75");
}

std::optional<QString> pathForDeletion(const QString& supabaseUrl, const QString& bucket,
                                       const QString& url) {
    if (url.isEmpty())
        return std::nullopt;
    const QString prefix =
        supabaseUrl + QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/');
    QString path = url;
    if (url.startsWith(prefix)) {
        path = url.mid(prefix.size());
        // The query that fileUrl() appends is not part of the stored path, so it is cut off.
        const auto query = path.indexOf(QLatin1Char('?'));
        if (query >= 0)
            path.truncate(query);
    }
    // An http address left at this point was not under this bucket's prefix; a bare path passes
    // through unchanged.
    if (path.startsWith(QLatin1String("http")))
        return std::nullopt;
    return path;
}

} // namespace storage_paths
} // namespace brinka
