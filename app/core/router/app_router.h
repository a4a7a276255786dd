#pragma once

#include "core/router/route_guard.h"
#include "core/supabase/auth_session.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class SupabaseClient;

// A route as the view sees it: the route's name (its pattern), the matched
// location and the collection id of a details location; empty, with id -1,
// when no route matches.
class RouteValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    // double, as a QML number: Qt 6.4's QML tooling has no type for qint64.
    Q_PROPERTY(double id READ id CONSTANT)
public:
    RouteValue() = default;
    explicit RouteValue(RouteMatch match) : m_match(std::move(match)) {}

    [[nodiscard]] QString name() const { return m_match.name; }
    [[nodiscard]] QString location() const { return m_match.location; }
    [[nodiscard]] qint64 id() const { return m_match.id; }

    bool operator==(const RouteValue&) const = default;

private:
    RouteMatch m_match;
};

// The app's one navigator: keeps the stack of locations, runs the guard on
// every navigation and on every authentication event, and tells the view
// what to show through `navigated`. The view (a StackView) only follows.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    Q_PROPERTY(QStringList stack READ stack NOTIFY stackChanged)
    Q_PROPERTY(QObject* signInCubit READ signInCubit NOTIFY signInCubitChanged)
public:
    // The instance QML sees as its singleton.
    static AppRouter* create(QQmlEngine*, QJSEngine*);
    enum Operation { Push, Replace, ReplaceAll, Pop };
    Q_ENUM(Operation)

    // What the router reads from the rest of the app; tests give their own.
    struct Environment {
        std::function<GuardFacts()> facts;
        std::function<std::optional<AuthUser>()> sessionUser;
        std::function<QObject*(QObject* parent)> makeSignInCubit;
        // Makes the profile of the session's user the signed-in profile.
        std::function<void(const AuthUser& user)> registerProfile;
        // Forgets the signed-in profile (on sign-out).
        std::function<void()> clearProfile;
    };

    // What the account feature gives the process-wide instance: whether a
    // profile is signed in, the two profile hooks and the sign-in forms'
    // state holder. Set by the app before the first use of instance().
    struct AccountHooks {
        std::function<bool()> profileRegistered;
        std::function<void(const AuthUser& user)> registerProfile;
        std::function<void()> clearProfile;
        std::function<QObject*(QObject* parent)> makeSignInCubit;
    };
    static void setAccountHooks(AccountHooks hooks);

    explicit AppRouter(Environment environment, QObject* parent = nullptr);
    ~AppRouter() override;

    // The process-wide instance, built on first use over the preferences,
    // the registry's backend client and the registry's profile.
    static AppRouter& instance();
    // Replaces the process-wide instance (tests); nullptr drops it.
    static void setInstance(AppRouter* router);
    [[nodiscard]] static Environment defaultEnvironment();

    // Follows the backend client's authentication events for its lifetime.
    void subscribeTo(SupabaseClient* client);

    [[nodiscard]] QString location() const {
        return m_stack.isEmpty() ? QString() : m_stack.last();
    }
    [[nodiscard]] const QStringList& stack() const { return m_stack; }
    [[nodiscard]] QObject* signInCubit() const { return m_signInCubit; }

    // Opens the first location; a location no route matches opens "/home".
    Q_INVOKABLE void start(const QString& initialLocation);
    // Replaces the whole stack.
    Q_INVOKABLE bool go(const QString& location);
    Q_INVOKABLE bool push(const QString& location);
    // Replaces the top page.
    Q_INVOKABLE bool replace(const QString& location);
    Q_INVOKABLE bool pop();
    [[nodiscard]] Q_INVOKABLE bool canPop() const { return m_stack.size() > 1; }
    // Runs the guard again for the current location.
    Q_INVOKABLE void refresh();
    // Stores "firstLaunch" = false, then replaces the stack with `location`.
    Q_INVOKABLE bool completeOnboarding(const QString& location);
    // The route's name and parameters for a location, for the view.
    [[nodiscard]] Q_INVOKABLE brinka::RouteValue routeOf(const QString& location) const;
    [[nodiscard]] Q_INVOKABLE QString collectionDetailsRoute(qint64 id) const {
        return AppRoutes::collectionDetailsRoute(id);
    }

    void handleAuthEvent(AuthChangeEvent event);

signals:
    void stackChanged();
    void signInCubitChanged();
    // The view applies this to its page stack. For Pop, `location` is the
    // location now on top.
    void navigated(int operation, const QString& location, const brinka::RouteValue& route);

private:
    bool navigate(Operation operation, const QString& location);
    void apply(Operation operation, const QString& location);
    void updateSignInShell();
    void registerSessionProfile();
    static void logRouterException(const QString& location, const QString& error);

    Environment m_env;
    QStringList m_stack;
    QPointer<QObject> m_signInCubit;
    QMetaObject::Connection m_authSubscription;
};

// QML's singleton "AppRouter": the one instance create() hands out, never
// one the engine constructs itself.
struct AppRouterForeign {
    Q_GADGET
    QML_FOREIGN(brinka::AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_SINGLETON
public:
    static AppRouter* create(QQmlEngine* qml, QJSEngine* js) { return AppRouter::create(qml, js); }
};

} // namespace brinka

Q_DECLARE_METATYPE(brinka::RouteValue)
