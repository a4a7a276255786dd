/*
 * Converts the profile and its storage usage between backend JSON and value types, and derives the
 * used share of the quota. Fields missing from the JSON become empty optionals in the profile, but
 * zeros in the usage numbers.
 */
#include "modules/auth/data/user_model.h"

#include "core/helpers/json_read.h"

namespace brinka {

StorageUsage StorageUsage::fromJson(const QJsonObject& json) {
    StorageUsage usage;
    // Bytes become megabytes, the unit of quota: 5242880 / 1024 / 1024 = 5.
    usage.usedMb =
        json::optDouble(json, QStringLiteral("bytes_used")).value_or(0) / 1024.0 / 1024.0;
    usage.fileCount = json::optInt(json, QStringLiteral("file_count")).value_or(0);
    usage.quota = json::optDouble(json, QStringLiteral("quota")).value_or(0);
    usage.updatedAt = json::lenientDate(json, QStringLiteral("updated_at"));
    return usage;
}

UserModel UserModel::fromJson(const QJsonObject& json) {
    UserModel user;
    user.id = json::optString(json, QStringLiteral("id"));
    user.email = json::optString(json, QStringLiteral("email"));
    user.password = json::optString(json, QStringLiteral("password"));
    user.fullName = json::optString(json, QStringLiteral("full_name"));
    user.avatar = json::optString(json, QStringLiteral("avatar"));
    user.createdAt = json::lenientDate(json, QStringLiteral("created_at"));
    // The usage is present only when the query embedded it; otherwise storageUsage stays empty.
    if (auto usage = json::optObject(json, QStringLiteral("user_storage_usage")))
        user.storageUsage = StorageUsage::fromJson(*usage);
    return user;
}

// Password and storage usage are left out, so a round trip through fromJson() loses both. Unset
// fields are written as null.
QJsonObject UserModel::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), json::orNull(id)},
        {QStringLiteral("email"), json::orNull(email)},
        {QStringLiteral("full_name"), json::orNull(fullName)},
        {QStringLiteral("created_at"),
         createdAt ? QJsonValue(json::toIsoUtc(*createdAt)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("avatar"), json::orNull(avatar)},
    };
}

// nullopt means "keep the old value", so this cannot clear a field.
UserModel UserModel::copyWith(std::optional<QString> newEmail, std::optional<QString> newName,
                              std::optional<StorageUsage> newUsage) const {
    UserModel copy = *this;
    if (newEmail)
        copy.email = std::move(newEmail);
    if (newName)
        copy.fullName = std::move(newName);
    if (newUsage)
        copy.storageUsage = std::move(newUsage);
    return copy;
}

// 50 MB used of a quota of 200 gives 0.25. Without usage data the quota counts as 1, so the result
// is 0 / 1 = 0.
double UserModel::usagePercent() const {
    const double used = storageUsage ? storageUsage->usedMb : 0.0;
    const double quota = storageUsage ? storageUsage->quota : 1.0;
    return used / quota;
}

} // namespace brinka
