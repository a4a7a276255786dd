/*
 * Keeps the open pages as a list of locations and asks the guard before it opens one. go, push and
 * replace run through navigate, which matches the location, follows the guard's redirects and
 * hands the result to apply; apply changes the stack and signals the view. pop takes the top page
 * off without asking the guard. Authentication events arrive in handleAuthEvent, which has refresh
 * check the current location again.
 */
#include "core/router/app_router.h"

#include "core/logging/log_categories.h"

#include "core/ui/qml_singleton.h"

#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "core/supabase/supabase_client.h"

#include <QDebug>

namespace brinka {

namespace {
AppRouter* g_instance = nullptr;
AppRouter::AccountHooks& accountHooks() {
    static AppRouter::AccountHooks hooks;
    return hooks;
}
// True only for a router that instance() built, so setInstance deletes that one and leaves a
// router passed in to its owner.
bool g_ownsInstance = false;

bool isSignInLocation(const QString& location) {
    return location == AppRoutes::login || location == AppRoutes::registerPage;
}
} // namespace

AppRouter::AppRouter(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

AppRouter::~AppRouter() {
    // Without this, instance() would hand out a dangling pointer. A router that is not the
    // process-wide one leaves the globals alone.
    if (g_instance == this) {
        g_instance = nullptr;
        g_ownsInstance = false;
    }
}

AppRouter::Environment AppRouter::defaultEnvironment() {
    Environment env;
    // The backend client of this run, taken once (none in some view tests).
    const std::shared_ptr<SupabaseClient> client = sl().find<SupabaseClient>();
    // The captured shared_ptr keeps the client alive as long as this environment. The facts are
    // read anew on each call, so a session that ended since the last navigation is noticed.
    env.facts = [client] {
        GuardFacts facts;
        // An absent key counts as a first launch. CacheHelper must be initialised before the first
        // navigation, as getBool throws otherwise.
        facts.firstLaunch = CacheHelper::getBool(prefs::firstLaunch, true);
        if (client) {
            facts.signedIn = client->currentSession().has_value();
            facts.sessionHasUser = client->currentUser().has_value();
        }
        // Looked up at each call, while the three hooks below are copied once: calling
        // setAccountHooks later changes this one but not those in an environment already built.
        const auto& registered = accountHooks().profileRegistered;
        facts.profileRegistered = registered && registered();
        return facts;
    };
    env.sessionUser = [client]() -> std::optional<AuthUser> {
        if (!client)
            return std::nullopt;
        return client->currentUser();
    };
    env.makeSignInCubit = accountHooks().makeSignInCubit;
    env.registerProfile = accountHooks().registerProfile;
    env.clearProfile = accountHooks().clearProfile;
    return env;
}

void AppRouter::setAccountHooks(AccountHooks hooks) {
    accountHooks() = std::move(hooks);
}

AppRouter& AppRouter::instance() {
    if (!g_instance) {
        g_instance = new AppRouter(defaultEnvironment());
        g_ownsInstance = true;
        if (const auto client = sl().find<SupabaseClient>())
            g_instance->subscribeTo(client.get());
    }
    return *g_instance;
}

void AppRouter::setInstance(AppRouter* router) {
    // The destructor clears both globals, so they are assigned after the delete. Passing the
    // current router again deletes nothing but hands its ownership to the caller.
    if (g_instance && g_ownsInstance && g_instance != router)
        delete g_instance;
    g_instance = router;
    g_ownsInstance = false;
}

void AppRouter::subscribeTo(SupabaseClient* client) {
    // Drops the earlier connection first; otherwise a second subscription would handle each event
    // twice.
    disconnect(m_authSubscription);
    m_authSubscription =
        connect(client, &SupabaseClient::authStateChanged, this, &AppRouter::handleAuthEvent);
}

void AppRouter::handleAuthEvent(AuthChangeEvent event) {
    qCDebug(lcRouter).noquote() << QStringLiteral("🔐 Auth state changed: ") + authEventName(event);
    // The profile is cleared before refresh, so the guard does not decide on the profile of the
    // user who just left.
    if (event == AuthChangeEvent::signedOut && m_env.clearProfile)
        m_env.clearProfile();
    refresh();
}

void AppRouter::logRouterException(const QString& location, const QString& error) {
    qCDebug(lcRouter).noquote() << QStringLiteral("🔗 ROUTER EXCEPTION: ") + location +
                                       QStringLiteral(" -- ERROR: ") + error;
}

void AppRouter::start(const QString& initialLocation) {
    // The fallback is for an empty stack only: a refused location leaves pages that are already
    // open as they are.
    if (!navigate(ReplaceAll, initialLocation) && m_stack.isEmpty())
        navigate(ReplaceAll, AppRoutes::home);
}

bool AppRouter::go(const QString& location) {
    return navigate(ReplaceAll, location);
}
bool AppRouter::push(const QString& location) {
    return navigate(Push, location);
}
bool AppRouter::replace(const QString& location) {
    return navigate(Replace, location);
}

bool AppRouter::pop() {
    if (!canPop())
        return false;
    m_stack.removeLast();
    updateSignInShell();
    emit stackChanged();
    emit navigated(Pop, location(), routeOf(location()));
    return true;
}

void AppRouter::refresh() {
    if (m_stack.isEmpty())
        return;
    const QString current = location();
    const auto resolved = resolveRedirects(current, [this](const QString& at) {
        const auto decision = navigationGuard(at, m_env.facts());
        // Carried out between redirect steps. The facts are read again for the next step, so once
        // the hook has registered the profile, that step no longer asks for it.
        if (decision.registerSessionProfile)
            registerSessionProfile();
        return decision;
    });
    if (resolved.error) {
        logRouterException(current, *resolved.error);
        return;
    }
    // An unchanged location leaves the stack alone, so an event that changes nothing for the guard
    // does not close pages. Otherwise the whole stack goes: with /home and /profile open and the
    // session gone, only /login remains.
    if (resolved.location != current)
        apply(ReplaceAll, resolved.location);
}

bool AppRouter::completeOnboarding(const QString& location) {
    // A failed write does not block the user: saveData has already changed the value in memory, so
    // the guard lets this run past onboarding.
    if (!CacheHelper::saveData(prefs::firstLaunch, false))
        qCDebug(lcRouter).noquote()
            << QStringLiteral("could not store firstLaunch; onboarding may show again");
    return go(location);
}

RouteValue AppRouter::routeOf(const QString& location) const {
    const auto match = matchRoute(location);
    return match ? RouteValue(*match) : RouteValue();
}

bool AppRouter::navigate(Operation operation, const QString& location) {
    const auto match = matchRoute(location);
    if (!match) {
        logRouterException(location, QStringLiteral("no route matches this location"));
        return false;
    }
    // Starts from the matched location, which has no query or trailing slash, so the stack holds
    // "/profile" for "/profile/?tab=1".
    const auto resolved = resolveRedirects(match->location, [this](const QString& at) {
        const auto decision = navigationGuard(at, m_env.facts());
        if (decision.registerSessionProfile)
            registerSessionProfile();
        return decision;
    });
    if (resolved.error) {
        logRouterException(location, *resolved.error);
        return false;
    }
    // A redirected navigation leaves the pages it came from behind.
    apply(resolved.location == match->location ? operation : ReplaceAll, resolved.location);
    return true;
}

void AppRouter::apply(Operation operation, const QString& location) {
    switch (operation) {
    case Push:
        m_stack.append(location);
        break;
    case Replace:
        // On an empty stack Replace acts like Push.
        if (!m_stack.isEmpty())
            m_stack.removeLast();
        m_stack.append(location);
        break;
    case ReplaceAll:
    case Pop:
        m_stack = {location};
        break;
    }
    updateSignInShell();
    emit stackChanged();
    emit navigated(operation == Pop ? ReplaceAll : operation, location, routeOf(location));
}

void AppRouter::updateSignInShell() {
    // Looks at the whole stack, not just the top, so /login with /register pushed over it shares
    // one cubit and keeps its state. It is dropped once neither is left.
    const bool shown = std::any_of(m_stack.cbegin(), m_stack.cend(), isSignInLocation);
    if (shown && !m_signInCubit && m_env.makeSignInCubit) {
        m_signInCubit = m_env.makeSignInCubit(this);
        emit signInCubitChanged();
    } else if (!shown && m_signInCubit) {
        // Deleted later, since the view may still be using it while this runs; the signal follows
        // once the pointer is null.
        m_signInCubit->deleteLater();
        m_signInCubit = nullptr;
        emit signInCubitChanged();
    }
}

void AppRouter::registerSessionProfile() {
    if (!m_env.sessionUser || !m_env.registerProfile)
        return;
    if (const auto user = m_env.sessionUser())
        m_env.registerProfile(*user);
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&AppRouter::instance());
}

} // namespace brinka
