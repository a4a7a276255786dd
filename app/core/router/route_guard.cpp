/*
 * Decides which route a location opens and whether the user may go there. matchRoute reduces the
 * text to a bare path and compares it with the known routes. navigationGuard judges a location
 * against the given facts and returns at most one redirect; the caller follows it and asks again.
 * startLocationFrom turns a launch argument into a location but does not check that a route exists
 * for it.
 */
#include "core/router/route_guard.h"

#include "core/logging/log_categories.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

namespace brinka {

QString AppRoutes::collectionDetailsRoute(qint64 id) {
    return collectionDetailsPrefix + QString::number(id);
}

namespace {

QString withoutQuery(const QString& location) {
    QString path = location;
    const auto cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    // A lone "/" stays, and so does the slash of the details prefix, which marks an empty id
    // segment. "/profile//" becomes "/profile".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')) &&
           path != AppRoutes::collectionDetailsPrefix)
        path.chop(1);
    return path;
}

} // namespace

std::optional<RouteMatch> matchRoute(const QString& location) {
    const QString path = withoutQuery(location);
    static const QStringList plain{AppRoutes::home, AppRoutes::login, AppRoutes::registerPage,
                                   AppRoutes::onboarding, AppRoutes::profile};
    if (plain.contains(path))
        return RouteMatch{path, path, -1};
    const QString bare = AppRoutes::collectionDetailsPrefix.chopped(1);
    if (path == bare || path.startsWith(AppRoutes::collectionDetailsPrefix)) {
        // For "/collection_details" without its slash the cut lies past the end, so mid gives an
        // empty segment and the id becomes -1.
        const QString segment = path.mid(AppRoutes::collectionDetailsPrefix.size());
        // A further segment is no details location: "/collection_details/4/edit" matches nothing.
        if (segment.contains(QLatin1Char('/')))
            return std::nullopt;
        bool ok = false;
        const qint64 id = segment.toLongLong(&ok, 10);
        return RouteMatch{AppRoutes::collectionDetailsName, path, ok ? id : -1};
    }
    return std::nullopt;
}

QString startLocationFrom(const QString& argument) {
    const QString text = argument.trimmed();
    if (text.isEmpty() || text == QLatin1String("/"))
        return AppRoutes::home;
    if (text.startsWith(QLatin1Char('/')))
        return text;
    const QUrl url(text);
    if (url.isValid() && url.scheme() == QLatin1String("brinka")) {
        // "brinka://collection_details/42" carries the first segment as host.
        QString path =
            url.host().isEmpty() ? url.path() : QLatin1Char('/') + url.host() + url.path();
        if (path.isEmpty() || path == QLatin1String("/"))
            return AppRoutes::home;
        if (url.hasQuery())
            path += QLatin1Char('?') + url.query();
        return path;
    }
    qCDebug(lcRouter).noquote() << QStringLiteral("ignoring start location ") + text;
    return AppRoutes::home;
}

GuardDecision navigationGuard(const QString& location, const GuardFacts& facts) {
    const bool onboarding = location == AppRoutes::onboarding;
    qCDebug(lcRouter).noquote() << QStringLiteral("IS ONBOARDING :: ") +
                                       (onboarding ? QStringLiteral("true")
                                                   : QStringLiteral("false"));
    // Comes before the session checks, so even a signed-in user sees onboarding first and no
    // profile is registered until then. On the onboarding page itself the answer is "stay", which
    // ends the redirects.
    if (facts.firstLaunch) {
        if (!onboarding)
            return {AppRoutes::onboarding, false};
        return {};
    }
    GuardDecision decision;
    const bool goingToSignIn = location == AppRoutes::login || location == AppRoutes::registerPage;
    decision.registerSessionProfile =
        facts.signedIn && facts.sessionHasUser && !facts.profileRegistered;
    // The two redirects cannot chase each other: signed out, /home leads to /login and stays
    // there; signed in, /login leads to /home and stays there.
    if (!facts.signedIn && !goingToSignIn)
        decision.redirect = AppRoutes::login;
    else if (facts.signedIn && goingToSignIn)
        decision.redirect = AppRoutes::home;
    return decision;
}

} // namespace brinka
