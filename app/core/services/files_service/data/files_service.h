#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brinka {

// Stores the user's images (avatars, item thumbnails) in object storage.
class FilesService {
public:
    virtual ~FilesService() = default;
    // Uploads a local file under a new unique path and returns that path.
    // Throws on failure.
    virtual QCoro::Task<QString> uploadFile(QString localPath, QString bucket) = 0;
    // The address to show for a stored path (or a full address as it is).
    [[nodiscard]] virtual std::optional<QString> getFileUrl(const QString& bucket,
                                                            const QString& path) const = 0;
    // Removes a stored file named by its path or public address; outside
    // addresses are skipped. Never throws.
    virtual QCoro::Task<void> deleteFile(QString bucket, QString url) = 0;
};

} // namespace brinka
