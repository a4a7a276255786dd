/*
 * Uploads, addresses and deletes image files in the backend's storage buckets for the signed-in
 * user. The user's id is the first folder of an uploaded path: uploadFile() builds it in, and
 * deleteFile() refuses paths that lack it. The two treat failure differently: an upload logs and
 * rethrows, so the caller must handle it, while a deletion logs and finishes normally.
 */
#include "core/services/files_service/data/supabase_files_repo.h"

#include "core/logging/log_categories.h"

#include "core/networking/backend_errors.h"
#include "core/services/files_service/data/file_data.h"
#include "core/supabase/supabase_client.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <exception>

namespace brinka {

namespace {

QString describe(const std::exception& error) {
    if (const auto* e = dynamic_cast<const StorageException*>(&error))
        return QStringLiteral("StorageException(%1): %2").arg(e->statusCode, e->message);
    return QString::fromUtf8(error.what());
}

} // namespace

SupabaseFileService::SupabaseFileService(std::shared_ptr<SupabaseClient> client)
    : m_client(std::move(client)) {}

// Files live in a folder named after the signed-in user.
std::optional<QString> SupabaseFileService::ownerId() const {
    const auto user = m_client->currentUser();
    // An empty id counts as signed out, since a path built from it would start with a slash and
    // lie in no user's folder.
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

QCoro::Task<QString> SupabaseFileService::uploadFile(QString localPath, QString bucket) {
    const auto userId = ownerId();
    const QString path = storage_paths::generateUniquePath(
        userId.value_or(QString()), localPath, QDateTime::currentDateTime(),
        QRandomGenerator::global()->bounded(999999u));
    qCDebug(lcFiles).noquote() << QStringLiteral("===> Image Path ") + path;
    try {
        // Thrown inside the try so that a missing user is logged like the other failures. The path
        // made above without a user is only logged, never uploaded to.
        if (!userId)
            throw AuthException(std::nullopt, QStringLiteral("User is not authenticated"));
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot read %1: %2")
                                         .arg(localPath, file.errorString())
                                         .toStdString());
        const QByteArray data = file.readAll();
        const QString mime = QMimeDatabase().mimeTypeForFileNameAndData(localPath, data).name();
        co_await m_client->upload(bucket, path, data, mime);
    } catch (const std::exception& error) {
        qCDebug(lcFiles).noquote() << QStringLiteral("Error uploading file: ") + describe(error);
        // Rethrows the original exception with its type, by which the upload controller tells an
        // unreachable backend from other failures.
        throw;
    }
    co_return path;
}

std::optional<QString> SupabaseFileService::getFileUrl(const QString& bucket,
                                                       const QString& path) const {
    return storage_paths::fileUrl(m_client->projectUrl(), bucket, path);
}

QCoro::Task<void> SupabaseFileService::deleteFile(QString bucket, QString url) {
    if (url.isEmpty())
        co_return;
    const auto path = storage_paths::pathForDeletion(m_client->projectUrl(), bucket, url);
    // Only a file in the signed-in user's own folder: an address that came
    // from a page must never name another stored file.
    const auto userId = ownerId();
    // The slash is part of the comparison: without it user u1 would also match u12/a.png. An
    // absent path is left to the next branch, which logs it as an outside address.
    if (path && (!userId || userId->isEmpty() || !path->startsWith(*userId + QLatin1Char('/')))) {
        qCDebug(lcFiles).noquote()
            << QStringLiteral("Skipping storage deletion outside the user's folder");
        co_return;
    }
    if (!path) {
        qCDebug(lcFiles).noquote()
            << QStringLiteral("Skipping storage deletion for non-Supabase URL: ") + url;
        co_return;
    }
    qCDebug(lcFiles).noquote() << QStringLiteral("Deleting storage file: bucket=") + bucket +
                                      QStringLiteral(", path=") + *path;
    const QStringList paths{*path};
    try {
        co_await m_client->remove(bucket, paths);
    } catch (const std::exception& error) {
        // The error ends here: deleteStoredFile() starts this task without awaiting it and could
        // not catch one.
        qCDebug(lcFiles).noquote()
            << QStringLiteral("Error deleting storage file: ") + describe(error);
    }
}

} // namespace brinka
