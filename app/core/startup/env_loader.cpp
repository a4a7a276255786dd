/*
 * Picks one environment file, parses it with parseEnv and holds the result for the whole process.
 * loadEnvFile and requireKeys hand errors back as text, while AppEnv::value throws, so AppEnv::set
 * has to come before the first read of a value.
 */
#include "core/startup/env_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <stdexcept>

namespace brinka {

std::expected<EnvFile, QString> loadEnvFile(const EnvLookup& lookup) {
    struct Candidate {
        QString path;
        bool mustExist; // a path the user named explicitly
    };
    QList<Candidate> candidates;
    // A path the user named is the sole candidate, so a mistyped one ends in an error instead of
    // quietly falling back to another file. The argument wins over the variable.
    if (!lookup.argumentPath.isEmpty())
        candidates.append({lookup.argumentPath, true});
    else if (!lookup.variablePath.isEmpty())
        candidates.append({lookup.variablePath, true});
    else {
        if (!lookup.workingDir.isEmpty())
            candidates.append({QDir(lookup.workingDir).filePath(QStringLiteral(".env")), false});
        if (!lookup.executableDir.isEmpty())
            candidates.append({QDir(lookup.executableDir).filePath(QStringLiteral(".env")), false});
        if (!lookup.bundledPath.isEmpty())
            candidates.append({lookup.bundledPath, false});
    }

    for (const auto& candidate : candidates) {
        QFile file(candidate.path);
        if (!file.exists()) {
            if (candidate.mustExist)
                return std::unexpected(
                    QStringLiteral("brinka: .env file %1 does not exist").arg(candidate.path));
            continue;
        }
        // A leading ":" marks a Qt resource, which has no absolute file path; other paths are made
        // absolute so that messages show which file was meant.
        const QString shown = candidate.path.startsWith(QLatin1Char(':'))
                                  ? candidate.path
                                  : QFileInfo(candidate.path).absoluteFilePath();
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(QStringLiteral("brinka: cannot read .env file %1").arg(shown));
        const auto values = parseEnv(QString::fromUtf8(file.readAll()));
        // The first file that exists decides: one with only comments, or one that cannot be
        // opened, is an error, and later candidates are not tried.
        if (values.isEmpty())
            return std::unexpected(QStringLiteral("brinka: .env file %1 is empty").arg(shown));
        return EnvFile{shown, values};
    }
    QStringList looked;
    for (const auto& candidate : candidates)
        looked.append(candidate.path);
    // Reached only when none of the default places has a file; a missing named path has returned
    // above.
    return std::unexpected(
        QStringLiteral("brinka: no .env file found (looked in %1; use --env FILE "
                       "or BRINKA_ENV_FILE)")
            .arg(looked.join(QStringLiteral(", "))));
}

std::expected<void, QString> requireKeys(const EnvFile& env, const QStringList& keys) {
    for (const auto& key : keys) {
        // value() gives an empty string for an absent key, so absent and blank fail alike. The
        // first such key in the order of `keys` is the one reported.
        if (env.values.value(key).trimmed().isEmpty())
            return std::unexpected(
                QStringLiteral("brinka: %1 is missing from %2").arg(key, env.source));
    }
    return {};
}

namespace {
// Created on first use, so it does not depend on the order in which other statics are set up.
std::optional<EnvFile>& loadedEnv() {
    static std::optional<EnvFile> env;
    return env;
}
} // namespace

void AppEnv::set(EnvFile env) {
    loadedEnv() = std::move(env);
}

bool AppEnv::isLoaded() {
    return loadedEnv().has_value();
}

QString AppEnv::value(const QString& key) {
    if (!loadedEnv())
        throw std::logic_error("the environment file has not been loaded");
    // A key the file lacks gives an empty string, not an exception.
    return loadedEnv()->values.value(key);
}

QString AppEnv::supabaseUrl() {
    QString url = value(QStringLiteral("SUPABASE_URL"));
    // Removes every trailing slash, so a path that begins with one can be appended without
    // doubling it.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace brinka
