#pragma once

#include <QString>
#include <QVariant>

namespace brinka {

// The one gateway to the app's key-value preferences: a JSON file of typed
// values (text, integer, boolean, real), read from memory and written
// atomically.
class CacheHelper {
public:
    // Opens the store: `<dir>/preferences.json`, where dir is BRINKA_DATA_DIR
    // when set, else the app's config folder. A file that cannot be read or
    // parsed is moved aside and the store starts empty.
    static void init();
    static void initAt(const QString& filePath);
    [[nodiscard]] static bool isInitialized();
    [[nodiscard]] static QString filePath();

    // Stores `value` by its type; any type other than text, integer and
    // boolean is stored as a real number. Returns whether it reached the disk.
    static bool saveData(const QString& key, const QVariant& value);
    // The stored value, or an invalid QVariant when absent.
    [[nodiscard]] static QVariant getData(const QString& key);
    static bool removeData(const QString& key);

    // Typed reads for callers that apply their own default (absent or a
    // value of another type gives the default).
    [[nodiscard]] static bool getBool(const QString& key, bool fallback);
    [[nodiscard]] static qint64 getInt(const QString& key, qint64 fallback);
    [[nodiscard]] static QString getString(const QString& key, const QString& fallback = {});
};

// Preference keys used across the app.
namespace prefs {
inline const QString firstLaunch = QStringLiteral("firstLaunch");
inline const QString themeModeIndex = QStringLiteral("themeModeIndex");
inline const QString isDark = QStringLiteral("isDark");
inline const QString lang = QStringLiteral("lang");
inline const QString itemsLastSyncedAt = QStringLiteral("items_last_synced_at");
// Where an interrupted full sync goes on (JSON); absent when none is under way.
inline const QString itemsFullSyncProgress = QStringLiteral("items_full_sync_progress");
inline const QString reminderEnabled = QStringLiteral("reminderEnabled");
inline const QString reminderHour = QStringLiteral("reminderHour");
inline const QString reminderMinute = QStringLiteral("reminderMinute");
inline const QString localOwnerId = QStringLiteral("local_owner_id");
// The e-mail of that account: whose unsent changes a signed-out device keeps.
inline const QString localOwnerEmail = QStringLiteral("local_owner_email");
inline const QString recentEmojis = QStringLiteral("emoji_picker_recent");
inline const QString reduceMotion = QStringLiteral("reduceMotion");
// Which readable copies this device keeps: "all", "newest_and_pinned", "none".
inline const QString copiesKept = QStringLiteral("copies_kept");
// The backend's time (less an overlap) up to which the copies are synced.
inline const QString contentsLastSyncedAt = QStringLiteral("contents_last_synced_at");
} // namespace prefs

} // namespace brinka
