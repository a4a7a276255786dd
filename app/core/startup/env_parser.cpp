#include "core/startup/env_parser.h"

#include <QRegularExpression>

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

} // namespace brinka
