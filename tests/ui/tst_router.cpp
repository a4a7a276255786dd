// The navigation guard and the router: where each situation leads, the
// redirect bound, deep links, and authentication events moving the user.

#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/route_guard.h"
#include "modules/auth/data/profile_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace brinka;

namespace {

// A router over facts the test controls.
struct Fixture {
    // The tests change these between router calls. A change moves nothing by itself: the router
    // sees it the next time it asks through env().
    GuardFacts facts;
    std::optional<AuthUser> user;
    int cubitsMade = 0;

    // The callbacks capture this fixture by pointer, so it has to outlive the router. Each test
    // declares the fixture first, which makes the router go first.
    AppRouter::Environment env() {
        AppRouter::Environment e;
        e.facts = [this] {
            GuardFacts f = facts;
            // Whatever a test put into facts.profileRegistered is overwritten with the real state
            // of the profile store. A profile registered through the router therefore shows up in
            // the next guard decision.
            f.profileRegistered = currentProfile().has_value();
            return f;
        };
        e.sessionUser = [this] { return user; };
        e.makeSignInCubit = [this](QObject* parent) -> QObject* {
            // Counted so that a test can tell a shared state holder from one made anew for each
            // page.
            ++cubitsMade;
            return new QObject(parent);
        };
        e.registerProfile = [](const AuthUser& u) { registerProfile(profileFromSessionUser(u)); };
        e.clearProfile = [] { clearProfile(); };
        return e;
    }
    // Changes the facts and the session user together, as the guard reads the first and profile
    // registration the second. The router is not told: a test follows with start(),
    // handleAuthEvent() or refresh().
    void signIn(const QString& name) {
        facts.signedIn = true;
        facts.sessionHasUser = true;
        AuthUser u;
        u.id = QStringLiteral("u1");
        u.email = QStringLiteral("u1@example.com");
        u.userMetadata.insert(QStringLiteral("full_name"), name);
        u.userMetadata.insert(QStringLiteral("avatar_url"), QStringLiteral("u1/a.png"));
        user = u;
    }
    // Leaves the registered profile in place, so a test can check that the router is what clears
    // it.
    void signOut() {
        facts.signedIn = false;
        facts.sessionHasUser = false;
        user.reset();
    }
};

} // namespace

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The profile store outlives a
    // single fixture, so a profile left by one test would otherwise change the guard's answers in
    // the next.
    void init() {
        sl().reset();
        clearProfile();
    }

    // Crosses six locations with five situations, which gives 30 rows: two for a first launch, one
    // signed out, and two signed in, with and without a profile.
    void guard_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("profileRegistered");
        QTest::addColumn<QString>("redirect"); // "" = stay
        QTest::addColumn<bool>("registersProfile");

        const QStringList all{"/home",       "/login",   "/register",
                              "/onboarding", "/profile", "/collection_details/7"};
        for (const auto& at : all) {
            // First launch: everything but onboarding goes to onboarding.
            for (bool signedIn : {false, true}) {
                // First launch outranks the session: a signed-in user without a profile is still
                // sent to onboarding, and no profile is registered yet.
                QTest::addRow("first launch, %s, %s", signedIn ? "signed in" : "signed out",
                              qPrintable(at))
                    << at << true << signedIn << false
                    << (at == "/onboarding" ? QString() : QStringLiteral("/onboarding")) << false;
            }
            // The two pages open to a signed-out user are the same two that a signed-in user is
            // sent away from, so one flag serves both groups of rows below. Onboarding is not
            // among them: once the first launch is over, a signed-out user there goes to /login.
            const bool signInPage = at == "/login" || at == "/register";
            QTest::addRow("signed out, %s", qPrintable(at))
                << at << false << false << false
                << (signInPage ? QString() : QStringLiteral("/login")) << false;
            for (bool registered : {false, true}) {
                // Redirecting and registering are independent answers. At /login with the profile
                // missing, the guard must ask for both: go to /home and register the session's
                // profile.
                QTest::addRow("signed in, profile %s, %s", registered ? "registered" : "missing",
                              qPrintable(at))
                    << at << false << true << registered
                    << (signInPage ? QStringLiteral("/home") : QString()) << !registered;
            }
        }
    }

    void guard() {
        QFETCH(QString, location);
        QFETCH(bool, firstLaunch);
        QFETCH(bool, signedIn);
        QFETCH(bool, profileRegistered);
        QFETCH(QString, redirect);
        QFETCH(bool, registersProfile);
        // signedIn is passed twice, so the table holds no row in which those two facts differ.
        GuardFacts facts{firstLaunch, signedIn, signedIn, profileRegistered};
        const auto decision = navigationGuard(location, facts);
        // No redirect becomes an empty string here, to compare with the table's way of writing
        // "stay".
        QCOMPARE(decision.redirect.value_or(QString()), redirect);
        QCOMPARE(decision.registerSessionProfile, registersProfile);
    }

    void matching_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("name");
        // An id of -1 means that the route has no id or that the text in its place is not a usable
        // one.
        QTest::addColumn<qint64>("id");
        QTest::newRow("home") << "/home" << true << "/home" << qint64(-1);
        QTest::newRow("query dropped") << "/login?from=mail" << true << "/login" << qint64(-1);
        QTest::newRow("trailing slash") << "/profile/" << true << "/profile" << qint64(-1);
        QTest::newRow("details") << "/collection_details/42" << true << "/collection_details/:id"
                                 << qint64(42);
        // A missing or unreadable id still matches the route, so the details page is opened with
        // -1 rather than the location being refused.
        QTest::newRow("details without id")
            << "/collection_details/" << true << "/collection_details/:id" << qint64(-1);
        QTest::newRow("details, id not a number")
            << "/collection_details/abc" << true << "/collection_details/:id" << qint64(-1);
        // Twenty digits are more than a qint64 can hold (its maximum is 9223372036854775807), and
        // the result must be -1, not a wrapped number.
        QTest::newRow("details, id too large") << "/collection_details/99999999999999999999" << true
                                               << "/collection_details/:id" << qint64(-1);
        QTest::newRow("details, extra segment")
            << "/collection_details/4/x" << false << "" << qint64(-1);
        QTest::newRow("unknown") << "/settings" << false << "" << qint64(-1);
        QTest::newRow("empty") << "" << false << "" << qint64(-1);
    }

    void matching() {
        QFETCH(QString, location);
        QFETCH(bool, matches);
        QFETCH(QString, name);
        QFETCH(qint64, id);
        const auto match = matchRoute(location);
        QCOMPARE(match.has_value(), matches);
        // For rows that must not match, the name and id in the table are mere fillers and are not
        // compared.
        if (match) {
            QCOMPARE(match->name, name);
            QCOMPARE(match->id, id);
        }
    }

    void collectionDetailsRoute() {
        QCOMPARE(AppRoutes::collectionDetailsRoute(42), QStringLiteral("/collection_details/42"));
        // Building a location and matching it again must give back the same id, so the builder and
        // the route pattern cannot drift apart unnoticed.
        QCOMPARE(matchRoute(AppRoutes::collectionDetailsRoute(42))->id, 42);
    }

    void startLocation_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("location");
        QTest::newRow("none") << ""
                              << "/home";
        QTest::newRow("root") << "/"
                              << "/home";
        QTest::newRow("path") << "/collection_details/42"
                              << "/collection_details/42";
        // In this form a URL parser takes "collection_details" for the host and "/42" for the
        // path, so the two have to be joined again to get the location.
        QTest::newRow("app link") << "brinka://collection_details/42"
                                  << "/collection_details/42";
        // With three slashes the host is empty and the path alone is already the location.
        QTest::newRow("app link, empty host") << "brinka:///profile"
                                              << "/profile";
        QTest::newRow("app link, bare") << "brinka://"
                                        << "/home";
        QTest::newRow("web address is not ours") << "https://evil.example/home"
                                                 << "/home";
    }

    void startLocation() {
        QFETCH(QString, argument);
        QFETCH(QString, location);
        QCOMPARE(startLocationFrom(argument), location);
    }

    void redirectBound() {
        // A guard that never settles gives up after five redirects.
        int calls = 0;
        const auto looping = resolveRedirects(QStringLiteral("/a"), [&](const QString& at) {
            ++calls;
            return GuardDecision{at == "/a" ? QStringLiteral("/b") : QStringLiteral("/a"), false};
        });
        QVERIFY(looping.error.has_value());
        // The guard is asked once more than the bound: with a bound of 5, the sixth call wants yet
        // another redirect, and that is what ends in the error.
        QCOMPARE(calls, maxRedirects + 1);
        // Two hops settle.
        const auto settled = resolveRedirects(QStringLiteral("/profile"), [](const QString& at) {
            // Asked at /profile, the guard sends a first launch to /onboarding; asked again there,
            // it gives no redirect, and that ends the chain.
            return navigationGuard(at, GuardFacts{true, false, false, false});
        });
        QVERIFY(!settled.error);
        QCOMPARE(settled.location, QStringLiteral("/onboarding"));
    }

    void firstStartDeepLinkGoesToOnboarding() {
        Fixture fx;
        AppRouter router(fx.env());
        // The fixture's untouched facts count as a first launch. The link's target is not kept
        // underneath, so the stack holds onboarding alone.
        router.start(startLocationFrom(QStringLiteral("brinka://collection_details/3")));
        QCOMPARE(router.stack(), QStringList{"/onboarding"});
    }

    void malformedStartOpensHome() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        fx.signIn(QStringLiteral("Ann"));
        AppRouter router(fx.env());
        // The user is signed in and past the first launch, so /home, which stands in for the
        // unknown page, is not redirected any further.
        router.start(QStringLiteral("/no/such/page"));
        QCOMPARE(router.stack(), QStringList{"/home"});
    }

    void unknownLocationStaysWhereItIs() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        fx.signIn(QStringLiteral("Ann"));
        AppRouter router(fx.env());
        router.start(QStringLiteral("/home"));
        router.push(QStringLiteral("/profile"));
        // Created after the two successful navigations, so the count of 0 below speaks for the
        // refused push alone.
        QSignalSpy navigated(&router, &AppRouter::navigated);
        // The text has to match exactly. Qt Test also fails the test if the message does not come,
        // so this checks the logging as well.
        QTest::ignoreMessage(
            QtDebugMsg, "🔗 ROUTER EXCEPTION: /nowhere -- ERROR: no route matches this location");
        QVERIFY(!router.push(QStringLiteral("/nowhere")));
        QCOMPARE(router.stack(), (QStringList{"/home", "/profile"}));
        QCOMPARE(navigated.count(), 0);
    }

    void stackOperations() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        fx.signIn(QStringLiteral("Ann"));
        AppRouter router(fx.env());
        router.start(QStringLiteral("/home"));
        router.push(AppRoutes::collectionDetailsRoute(1));
        // Swaps the top page and leaves the one below: /home with details 1 on it becomes /home
        // with details 2 on it.
        router.replace(AppRoutes::collectionDetailsRoute(2));
        QCOMPARE(router.stack(), (QStringList{"/home", "/collection_details/2"}));
        QVERIFY(router.pop());
        QCOMPARE(router.stack(), QStringList{"/home"});
        // The last page cannot be popped, so the stack is never left empty by going back.
        QVERIFY(!router.pop());
    }

    void signedOutPushIsRedirectedAndReplacesTheStack() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        AppRouter router(fx.env());
        router.start(QStringLiteral("/login"));
        router.push(QStringLiteral("/register"));
        QSignalSpy navigated(&router, &AppRouter::navigated);
        // The guard turns this into /login. Although push was called, the result must replace
        // /login and /register rather than add a third page.
        router.push(QStringLiteral("/profile"));
        QCOMPARE(router.stack(), QStringList{"/login"});
        QCOMPARE(navigated.takeFirst().at(0).toInt(), int(AppRouter::ReplaceAll));
    }

    void coldStartWithSessionRegistersProfile() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        fx.signIn(QStringLiteral("Ann Lee"));
        AppRouter router(fx.env());
        // A single start yields both guard answers: the redirect to /home and the profile
        // registered from the session user.
        router.start(QStringLiteral("/login"));
        QCOMPARE(router.stack(), QStringList{"/home"});
        const auto profile = currentProfile();
        QVERIFY(profile);
        QCOMPARE(profile->id, QStringLiteral("u1"));
        QCOMPARE(profile->email, QStringLiteral("u1@example.com"));
        QCOMPARE(profile->fullName, QStringLiteral("Ann Lee"));
        QCOMPARE(profile->avatar, QStringLiteral("u1/a.png"));
        // An existing profile is not replaced by the session's.
        UserModel fetched = *profile;
        // A name that differs from the session's "Ann Lee" shows which of the two profiles is left
        // after the navigation.
        fetched.fullName = QStringLiteral("From backend");
        registerProfile(fetched);
        router.go(QStringLiteral("/profile"));
        QCOMPARE(currentProfile()->fullName, QStringLiteral("From backend"));
    }

    void authenticationEventsMoveTheUser() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        AppRouter router(fx.env());
        router.start(QStringLiteral("/login"));

        fx.signIn(QStringLiteral("Ann"));
        // fx.signIn() changed the facts only; this event makes the router ask the guard again, and
        // /login then leads to /home.
        router.handleAuthEvent(AuthChangeEvent::signedIn);
        QCOMPARE(router.stack(), QStringList{"/home"});
        // Puts a second page on the stack, so that the sign-out below has to clear more than one.
        router.push(QStringLiteral("/profile"));
        QVERIFY(currentProfile().has_value());

        fx.signOut();
        QTest::ignoreMessage(QtDebugMsg, "🔐 Auth state changed: signedOut");
        router.handleAuthEvent(AuthChangeEvent::signedOut);
        QCOMPARE(router.stack(), QStringList{"/login"});
        QVERIFY(!currentProfile().has_value());

        // A token refresh changes nothing.
        router.handleAuthEvent(AuthChangeEvent::tokenRefreshed);
        // The user is still signed out, so asking the guard again would also leave /login in
        // place.
        QCOMPARE(router.stack(), QStringList{"/login"});
    }

    void signInShellSharesOneStateHolder() {
        Fixture fx;
        fx.facts.firstLaunch = false;
        AppRouter router(fx.env());
        router.start(QStringLiteral("/login"));
        // A QPointer turns null when its object is deleted, which lets the last check see the
        // deletion without owning the object.
        QPointer<QObject> cubit = router.signInCubit();
        QVERIFY(cubit);
        router.push(QStringLiteral("/register"));
        QCOMPARE(router.signInCubit(), cubit.data());
        router.pop();
        // Going from /login to /register and back must keep the same object, so what it holds
        // survives the change of page.
        QCOMPARE(router.signInCubit(), cubit.data());
        QCOMPARE(fx.cubitsMade, 1);

        fx.signIn(QStringLiteral("Ann"));
        // Has the guard look at the changed facts without an authentication event. Leaving the
        // sign-in pages is what ends the state holder's life.
        router.refresh();
        QCOMPARE(router.stack(), QStringList{"/home"});
        QVERIFY(!router.signInCubit());
        // The router lets go of the object at once, but its deletion may wait for the event loop,
        // so this check polls.
        QTRY_VERIFY(!cubit);
    }

    void onboardingButtonsStoreFirstLaunch() {
        // Covered with the real preferences in the QML tests; here the
        // stack: after the button only the target page is left.
        Fixture fx;
        AppRouter router(fx.env());
        router.start(QStringLiteral("/home"));
        QCOMPARE(router.stack(), QStringList{"/onboarding"});
        // Stands for what the button stores. It has to come before go(), or the guard would send
        // /register back to /onboarding.
        fx.facts.firstLaunch = false;
        router.go(QStringLiteral("/register"));
        QCOMPARE(router.stack(), QStringList{"/register"});
        QVERIFY(!router.canPop());
    }
};

// Runs on a QCoreApplication, so no display is needed, while the polling checks still have an
// event loop.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
