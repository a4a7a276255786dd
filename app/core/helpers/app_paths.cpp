/*
 * Picks the data and configuration folders, creating the chosen one and limiting it to its owner
 * on every call.
 */
#include "core/helpers/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace brinka {

namespace {
QString overrideDir() {
    return qEnvironmentVariable("BRINKA_DATA_DIR");
}

// The mirror, the preferences and the session are the user's alone.
QString ownFolder(const QString& dir) {
    QDir().mkpath(dir);
    // The execute bit is what lets the owner enter the folder; group and others get no access.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}
} // namespace

QString appDataDir() {
    const QString dir = overrideDir().isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            : overrideDir();
    return ownFolder(dir);
}

// With the override set this is the same folder as appDataDir(), so file names must not clash
// between the two.
QString appConfigDir() {
    const QString dir = overrideDir().isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                            : overrideDir();
    return ownFolder(dir);
}

} // namespace brinka
