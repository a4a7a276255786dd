#pragma once

#include "core/supabase/auth_session.h"

#include <QString>
#include <optional>

namespace brinka {

// The locations of the app and the helpers that build them.
namespace AppRoutes {
inline const QString home = QStringLiteral("/home");
inline const QString login = QStringLiteral("/login");
inline const QString registerPage = QStringLiteral("/register");
inline const QString onboarding = QStringLiteral("/onboarding");
inline const QString profile = QStringLiteral("/profile");
inline const QString collectionDetailsPrefix = QStringLiteral("/collection_details/");
inline const QString collectionDetailsName = QStringLiteral("/collection_details/:id");
[[nodiscard]] QString collectionDetailsRoute(qint64 id);
} // namespace AppRoutes

// A location matched against the route table.
struct RouteMatch {
    QString name;     // the route's pattern, e.g. "/collection_details/:id"
    QString location; // the matched location without query or fragment
    qint64 id = -1;   // the collection id of a details location
    bool operator==(const RouteMatch&) const = default;
};

// The route a location opens, or nothing when no route matches. A details
// location whose id segment is missing or not a decimal integer opens the
// details of -1.
[[nodiscard]] std::optional<RouteMatch> matchRoute(const QString& location);

// The location a start argument asks for: a path ("/collection_details/42")
// or a "brinka://" URL. Anything else, or "/", gives the initial location.
[[nodiscard]] QString startLocationFrom(const QString& argument);

// What the guard knows when it decides.
struct GuardFacts {
    bool firstLaunch = true;        // "firstLaunch" absent or true
    bool signedIn = false;          // a session exists
    bool sessionHasUser = false;    // the session carries a user
    bool profileRegistered = false; // a UserModel is in the registry
};

struct GuardDecision {
    std::optional<QString> redirect; // absent: stay
    bool registerSessionProfile = false;
    bool operator==(const GuardDecision&) const = default;
};

// The navigation guard: pure, synchronous.
[[nodiscard]] GuardDecision navigationGuard(const QString& location, const GuardFacts& facts);

inline constexpr int maxRedirects = 5;

struct ResolvedLocation {
    QString location;             // where the navigation ends
    std::optional<QString> error; // set when the redirects did not settle
};

// Follows the guard's redirects from `location`, at most `maxRedirects` of
// them. `decide` is the guard for the current facts.
template <class Decide>
[[nodiscard]] ResolvedLocation resolveRedirects(QString location, Decide&& decide) {
    for (int redirects = 0;; ++redirects) {
        const GuardDecision decision = decide(location);
        if (!decision.redirect || *decision.redirect == location)
            return {location, std::nullopt};
        if (redirects == maxRedirects)
            return {location, QStringLiteral("too many redirects")};
        location = *decision.redirect;
    }
}

} // namespace brinka
