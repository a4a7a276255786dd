#pragma once

#include "core/startup/env_parser.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <expected>

namespace brinka {

// The loaded environment file: its keys and where it came from.
struct EnvFile {
    QString source; // a file path, or ":/brinka/.env" for the bundled one
    QMap<QString, QString> values;
};

// Where to look for ".env", first match wins: the --env argument, the
// BRINKA_ENV_FILE variable, ./.env, .env beside the executable, the bundled one.
struct EnvLookup {
    QString argumentPath; // from --env FILE
    QString variablePath; // from BRINKA_ENV_FILE
    QString workingDir;
    QString executableDir;
    QString bundledPath = QStringLiteral(":/brinka/.env");
};

// Finds and loads the file. The error is one line naming what is missing.
[[nodiscard]] std::expected<EnvFile, QString> loadEnvFile(const EnvLookup& lookup);

// Checks that every key is present and not empty.
[[nodiscard]] std::expected<void, QString> requireKeys(const EnvFile& env, const QStringList& keys);

// The environment loaded at start-up (SUPABASE_URL, SUPABASE_ANON_KEY).
class AppEnv {
public:
    static void set(EnvFile env);
    [[nodiscard]] static bool isLoaded();
    // Throws std::logic_error when the environment was not loaded.
    [[nodiscard]] static QString value(const QString& key);
    [[nodiscard]] static QString supabaseUrl();
};

} // namespace brinka
