#pragma once

#include "core/services/files_service/data/file_value.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace brinka {

class FilesService;

// The state behind the image upload component: the image it shows, its
// upload through the registry's FilesService, and the choice among dropped
// files. The owner reads `data` after every `changed()`.
class ImageUploadController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString bucket MEMBER m_bucket NOTIFY bucketChanged)
    Q_PROPERTY(QVariant data READ dataValue NOTIFY changed)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString displayUrl READ displayUrl NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
public:
    explicit ImageUploadController(QObject* parent = nullptr);

    [[nodiscard]] const FileData& current() const { return m_data; }
    [[nodiscard]] QVariant dataValue() const { return QVariant::fromValue(FileValue(m_data)); }
    [[nodiscard]] int status() const { return static_cast<int>(m_data.status); }
    [[nodiscard]] QString displayUrl() const;
    [[nodiscard]] QString errorMessage() const { return m_data.errorMessage.value_or(QString()); }

    // The owner's value (a FileValue, or anything else for none). Taken only
    // when it differs from what is shown; a chosen local file uploads at once.
    Q_INVOKABLE void setInitialData(const QVariant& value);
    // True when the registered profile has used its whole storage quota.
    Q_INVOKABLE [[nodiscard]] bool quotaExceeded() const;
    // A file from the picker.
    Q_INVOKABLE void pickFile(const QUrl& file);
    // Files dropped on the placeholder.
    Q_INVOKABLE void dropFiles(const QList<QUrl>& files);
    // The user took the image away.
    Q_INVOKABLE void remove();
    // Deletes a file stored in this bucket (outside addresses are skipped).
    Q_INVOKABLE void deleteStoredFile(const QString& url);

    // The dropped file to take: the first image by its extension, else the first.
    [[nodiscard]] static QString chooseDropped(const QStringList& localPaths);
    [[nodiscard]] static bool hasImageExtension(const QString& localPath);
    // Tells whether the signed-in user's storage is full (set by the app,
    // which knows the account).
    static void setQuotaCheck(std::function<bool()> check);

signals:
    void bucketChanged();
    void changed();
    void deleted();

private:
    void setData(FileData next);
    void startLocal(const QString& localPath);
    QCoro::Task<void> upload();

    QString m_bucket = storage_paths::itemsBucket;

    // The file storage, taken from the registry when the control is made.

    std::shared_ptr<FilesService> m_files;
    FileData m_data;
    // Each new choice gets a number; only the newest one's upload may land.
    quint64 m_choice = 0;
};

} // namespace brinka
