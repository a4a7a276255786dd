#include "core/helpers/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace brinka {

namespace {
QString overrideDir() {
    return qEnvironmentVariable("BRINKA_DATA_DIR");
}
} // namespace

QString appDataDir() {
    const QString dir = overrideDir().isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            : overrideDir();
    QDir().mkpath(dir);
    return dir;
}

QString appConfigDir() {
    const QString dir = overrideDir().isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                            : overrideDir();
    QDir().mkpath(dir);
    return dir;
}

} // namespace brinka
