/*
 * Takes one image from a pick, a drop or a given value to storage, keeping its progress in m_data
 * and announcing each change. Picks and drops meet in startLocal(), which records the path and
 * starts upload(); setInitialData() starts one too when given a local image. A new choice or a
 * removal raises m_choice, and upload() compares it with the number it started with to decide
 * whether its result still counts. If the backend cannot be reached, the image is copied to the
 * waiting folder instead.
 */
#include "core/services/files_service/ui/image_upload_controller.h"

#include "core/logging/log_categories.h"

#include "core/networking/backend_errors.h"
#include "core/services/files_service/data/waiting_uploads.h"

#include "core/di/service_registry.h"
#include "core/services/files_service/data/files_service.h"

#include <QFileInfo>
#include <QPointer>

namespace brinka {

namespace {

const QStringList kImageExtensions{
    QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
    QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("heic"), QStringLiteral("heif")};

QString localPathOf(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

} // namespace

ImageUploadController::ImageUploadController(QObject* parent)
    : QObject(parent), m_files(sl().find<FilesService>()) {}

QString ImageUploadController::displayUrl() const {
    if (m_data.status == FileStatus::none)
        return {};
    if (m_data.status == FileStatus::uploaded && m_data.uploadedUrl) {
        if (!m_files)
            return *m_data.uploadedUrl;
        return m_files->getFileUrl(m_bucket, *m_data.uploadedUrl).value_or(QString());
    }
    // Local, uploading and failed images are shown from disk, since the transitions keep the path.
    return m_data.path ? QUrl::fromLocalFile(*m_data.path).toString() : QString();
}

void ImageUploadController::setData(FileData next) {
    if (next == m_data)
        return;
    m_data = std::move(next);
    emit changed();
}

void ImageUploadController::setInitialData(const QVariant& value) {
    const FileData given = FileValue::fromVariant(value);
    // An equal value is ignored, so handing the current one back neither cancels a running upload
    // nor starts another.
    if (given == m_data)
        return;
    ++m_choice;
    setData(given);
    if (given.status == FileStatus::local && given.path)
        upload();
}

namespace {
// The check is shared by all controllers and starts empty; quotaExceeded() answers false until one
// is set.
std::function<bool()>& quotaCheck() {
    static std::function<bool()> check;
    return check;
}
} // namespace

void ImageUploadController::setQuotaCheck(std::function<bool()> check) {
    quotaCheck() = std::move(check);
}

bool ImageUploadController::quotaExceeded() const {
    return quotaCheck() && quotaCheck()();
}

bool ImageUploadController::hasImageExtension(const QString& localPath) {
    const QString name = QFileInfo(localPath).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && kImageExtensions.contains(name.mid(dot + 1).toLower());
}

// The first image wins: a.txt and b.PNG give b.PNG. With no image among them the first file is
// taken, and an empty list gives an empty path, which startLocal() ignores.
QString ImageUploadController::chooseDropped(const QStringList& localPaths) {
    for (const auto& path : localPaths) {
        if (hasImageExtension(path))
            return path;
    }
    return localPaths.isEmpty() ? QString() : localPaths.first();
}

void ImageUploadController::startLocal(const QString& localPath) {
    if (localPath.isEmpty())
        return;
    ++m_choice;
    setData(FileData::fromLocalPath(localPath));
    upload();
}

void ImageUploadController::pickFile(const QUrl& file) {
    startLocal(localPathOf(file));
}

void ImageUploadController::dropFiles(const QList<QUrl>& files) {
    QStringList paths;
    for (const auto& file : files)
        paths.append(localPathOf(file));
    startLocal(chooseDropped(paths));
}

// Clears the choice and reports it but deletes nothing from storage itself; deleteStoredFile()
// does that.
void ImageUploadController::remove() {
    ++m_choice;
    setData(FileData::empty());
    emit deleted();
}

void ImageUploadController::deleteStoredFile(const QString& url) {
    // Tested first because a waiting copy lies on disk, not in the bucket, and can be dropped
    // without a storage service.
    if (waiting_uploads::isWaiting(url)) {
        waiting_uploads::forget(url);
        return;
    }
    if (url.isEmpty() || !m_files)
        return;
    m_files->deleteFile(m_bucket, url);
}

namespace {

// Called from catch blocks, where a new exception would bypass the neighbouring handlers and end
// upload(), so a failed copy becomes an empty string instead.
QString keepForLater(const QString& localPath) {
    try {
        return waiting_uploads::keep(localPath);
    } catch (const std::exception& error) {
        qCWarning(lcFiles).noquote() << QString::fromUtf8(error.what());
        return {};
    }
}

} // namespace

QCoro::Task<void> ImageUploadController::upload() {
    if (m_data.status != FileStatus::local || !m_data.path)
        co_return;
    QPointer<ImageUploadController> self(this);
    // If choice 4 is uploading when the user picks another file, m_choice becomes 5 and the result
    // of 4 is dropped.
    const quint64 choice = m_choice;
    const QString localPath = *m_data.path;
    const QString bucket = m_bucket;
    const auto files = m_files;
    setData(m_data.toUploading());
    std::optional<FileData> outcome;
    // The kept copy of an image that could not be stored yet ("" when it
    // could not be kept either).
    std::optional<QString> outbox;
    try {
        if (!files)
            throw std::runtime_error("no file storage is available");
        const QString stored = co_await files->uploadFile(localPath, bucket);
        if (self && self->m_choice == choice)
            outcome = stored.isEmpty() ? m_data.toError(QStringLiteral("Upload failed"))
                                       : m_data.toUploaded(stored);
    } catch (const SocketException&) {
        // The backend cannot be reached: the image waits in the app's data
        // folder and is stored with the change that uses it.
        outbox = keepForLater(localPath);
    } catch (const TimeoutException&) {
        outbox = keepForLater(localPath);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        qCDebug(lcFiles).noquote() << QStringLiteral("Uploading an image failed: ") + text;
        if (self && self->m_choice == choice)
            outcome = m_data.toError(text);
    }
    // A kept copy is marked uploaded with its file address, so that status alone does not prove
    // the image is in storage; waiting_uploads::isWaiting() tells the two apart.
    if (outbox && self && self->m_choice == choice)
        outcome = outbox->isEmpty() ? m_data.toError(QStringLiteral("Upload failed"))
                                    : m_data.toUploaded(*outbox);
    // A newer choice (or a removal) made meanwhile wins over this result.
    if (self && outcome)
        setData(*outcome);
}

} // namespace brinka
