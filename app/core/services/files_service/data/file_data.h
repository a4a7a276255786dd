#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace brinka {

enum class FileStatus { none, local, uploading, uploaded, error };

// An image on its way from the user's disk to storage.
struct FileData {
    std::optional<QString> path;
    std::optional<QString> uploadedUrl;
    FileStatus status = FileStatus::none;
    double progress = 0;
    std::optional<QString> errorMessage;

    static FileData empty() { return {}; }
    static FileData fromLocalPath(const QString& localPath);
    static FileData fromUploadedUrl(const QString& url);
    [[nodiscard]] FileData toUploading() const;
    [[nodiscard]] FileData toUploaded(const QString& url) const;
    [[nodiscard]] FileData toError(const QString& message) const;
    [[nodiscard]] FileData copyWith(FileStatus newStatus, double newProgress,
                                    std::optional<QString> newUploadedUrl = std::nullopt,
                                    std::optional<QString> newErrorMessage = std::nullopt,
                                    bool clearErrorMessage = false) const;

    bool operator==(const FileData&) const = default;
};

namespace storage_paths {
inline const QString avatarsBucket = QStringLiteral("avatars");
inline const QString itemsBucket = QStringLiteral("items");

// "<userId>/<yyyy-MM-dd>/<epoch ms>-<6-digit random>.<ext>"
[[nodiscard]] QString generateUniquePath(const QString& userId, const QString& localFileName,
                                         const QDateTime& now, quint32 random);
// The extension rule: after the last ".", lower case; "jpg" without a dot.
[[nodiscard]] QString extensionOf(const QString& localFileName);
// Public address of a stored path; "http" values unchanged; absent when the
// backend address is not known.
[[nodiscard]] std::optional<QString> fileUrl(const QString& supabaseUrl, const QString& bucket,
                                             const QString& path);
// The storage path that deleting `url` must remove, or absent when it names
// nothing in the bucket (empty, or an outside address).
[[nodiscard]] std::optional<QString> pathForDeletion(const QString& supabaseUrl,
                                                     const QString& bucket, const QString& url);
} // namespace storage_paths

} // namespace brinka
