#include "core/startup/env_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

namespace brinka {

namespace {

// The text after "=": a value in matching quotes is taken as written between
// them; otherwise a "#" after white space starts a comment, as in shell and
// other dotenv readers ("KEY=value  # note" is "value").
QString envValue(const QString& raw) {
    if (!raw.isEmpty() && (raw.front() == QLatin1Char('"') || raw.front() == QLatin1Char('\''))) {
        const auto close = raw.indexOf(raw.front(), 1);
        if (close > 0) {
            const QString rest = raw.mid(close + 1).trimmed();
            if (rest.isEmpty() || rest.startsWith(QLatin1Char('#')))
                return raw.mid(1, close - 1);
        }
        return raw;
    }
    static const QRegularExpression comment(QStringLiteral("\\s#"));
    const auto match = comment.match(raw);
    return match.hasMatch() ? raw.left(match.capturedStart()).trimmed() : raw;
}

} // namespace

QMap<QString, QString> parseEnv(const QString& text) {
    QMap<QString, QString> values;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        values.insert(key, envValue(line.mid(eq + 1).trimmed()));
    }
    return values;
}

std::expected<EnvFile, QString> loadEnvFile(const EnvLookup& lookup) {
    struct Candidate {
        QString path;
        bool mustExist; // a path the user named explicitly
    };
    QList<Candidate> candidates;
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
        const QString shown = candidate.path.startsWith(QLatin1Char(':'))
                                  ? candidate.path
                                  : QFileInfo(candidate.path).absoluteFilePath();
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(QStringLiteral("brinka: cannot read .env file %1").arg(shown));
        const auto values = parseEnv(QString::fromUtf8(file.readAll()));
        if (values.isEmpty())
            return std::unexpected(QStringLiteral("brinka: .env file %1 is empty").arg(shown));
        return EnvFile{shown, values};
    }
    QStringList looked;
    for (const auto& candidate : candidates)
        looked.append(candidate.path);
    return std::unexpected(
        QStringLiteral("brinka: no .env file found (looked in %1; use --env FILE "
                       "or BRINKA_ENV_FILE)")
            .arg(looked.join(QStringLiteral(", "))));
}

std::expected<void, QString> requireKeys(const EnvFile& env, const QStringList& keys) {
    for (const auto& key : keys) {
        if (env.values.value(key).trimmed().isEmpty())
            return std::unexpected(
                QStringLiteral("brinka: %1 is missing from %2").arg(key, env.source));
    }
    return {};
}

namespace {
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
    return loadedEnv()->values.value(key);
}

QString AppEnv::supabaseUrl() {
    QString url = value(QStringLiteral("SUPABASE_URL"));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace brinka
