/*
 * Reduces an address to one comparable spelling by parsing it, rewriting it part by part and
 * printing it fully encoded.
 */
#include "core/helpers/url_normalization.h"

#include <QStringList>
#include <QUrl>

namespace brinka {

QString normalizedUrl(const QString& url) {
    QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // Text without a scheme, such as "example.com/A", comes back trimmed but otherwise unchanged.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url.trimmed();
    parsed.setScheme(parsed.scheme().toLower());
    parsed.setHost(parsed.host().toLower());
    const int port = parsed.port();
    if ((port == 80 && parsed.scheme() == QLatin1String("http")) ||
        (port == 443 && parsed.scheme() == QLatin1String("https")))
        parsed.setPort(-1);
    parsed.setFragment(QString());
    if (parsed.hasQuery()) {
        QStringList kept;
        for (const auto& part : parsed.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            // Lower-cased for the comparison only, so "UTM_Source=x" goes too. Empty parts are
            // dropped as well: "a=1&&b=2" becomes "a=1&b=2".
            const QString name = part.section(QLatin1Char('='), 0, 0).toLower();
            if (part.isEmpty() || name.startsWith(QLatin1String("utm_")) ||
                name == QLatin1String("fbclid") || name == QLatin1String("gclid") ||
                name == QLatin1String("mc_cid") || name == QLatin1String("mc_eid"))
                continue;
            kept.append(part);
        }
        // A null query removes the "?" as well; an empty one would leave it.
        parsed.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    QString path = parsed.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // StrictMode takes the path as already encoded; the default mode would turn "%20" into
    // "%2520".
    parsed.setPath(path, QUrl::StrictMode);
    return parsed.toString(QUrl::FullyEncoded);
}

} // namespace brinka
