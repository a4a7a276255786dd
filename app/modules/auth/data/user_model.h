#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brinka {

// The user's use of file storage, as the backend keeps it.
struct StorageUsage {
    double usedMb = 0; // bytes_used / 1024 / 1024
    qint64 fileCount = 0;
    double quota = 0; // megabytes
    std::optional<QDateTime> updatedAt;

    static StorageUsage fromJson(const QJsonObject& json);
    bool operator==(const StorageUsage&) const = default;
};

// The signed-in user's profile.
struct UserModel {
    std::optional<QString> id;
    std::optional<QString> email;
    std::optional<QString> password; // only on the record handed to registration
    std::optional<QString> fullName;
    std::optional<QString> avatar;
    std::optional<QDateTime> createdAt;
    std::optional<StorageUsage> storageUsage;

    static UserModel fromJson(const QJsonObject& json);
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] UserModel copyWith(std::optional<QString> newEmail = std::nullopt,
                                     std::optional<QString> newName = std::nullopt,
                                     std::optional<StorageUsage> newUsage = std::nullopt) const;
    // Used storage as a fraction of the quota (not a percentage).
    [[nodiscard]] double usagePercent() const;

    bool operator==(const UserModel&) const = default;
};

} // namespace brinka
