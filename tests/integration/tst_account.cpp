// Account flows end to end: repository, state holders and the remote
// configuration, against the local backend.

#include "core/di/service_registry.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/auth/logic/auth_cubit.h"
#include "modules/auth/logic/auth_form_backend.h"
#include "modules/auth/view/auth_form_validation.h"
#include "modules/profile_settings/logic/profile_settings_cubit.h"
#include "support/backend_fixture.h"

#include <QSignalSpy>

using namespace brinka;
using namespace brinka::testing;

namespace {

// A network with a scripted answer: subscribe() throws, so a cubit built on it gets no change
// events and has just the list from check() to go by.
class FixedMonitor : public ConnectivityMonitor {
public:
    explicit FixedMonitor(QList<ConnectionKind> kinds) : m_kinds(std::move(kinds)) {}
    void subscribe() override { throw std::runtime_error("scripted"); }
    void unsubscribe() override {}
    QList<ConnectionKind> check() override { return m_kinds; }

private:
    QList<ConnectionKind> m_kinds;
};

// Monitoring is started before the cubit is handed over, so a test need not do it. The version is
// the one the app claims to run, which the forced-update test sets against the published minimum.
std::shared_ptr<ConfigsCubit> configsWith(std::shared_ptr<SupabaseClient> client,
                                          QList<ConnectionKind> kinds,
                                          QString version = QStringLiteral("1.0.0")) {
    auto cubit = std::make_shared<ConfigsCubit>(
        std::move(client), std::make_unique<FixedMonitor>(std::move(kinds)), version);
    cubit->monitoringInternetState();
    return cubit;
}

} // namespace

// The slots share m_env, read once, and the registered profile, which is global and therefore
// cleared after every slot. A slot that needs an account signs up a new one, so none relies on
// users left by another.
class TestAccount : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;

    // Replaces the whole configs column rather than merging keys, so a key left out of the
    // argument is gone afterwards. The row has to exist already: an update whose filter matches
    // nothing changes nothing.
    void setPlatformMinimum(const QJsonValue& configs) {
        // Only the service role may write the published configuration.
        auto admin = std::make_shared<SupabaseClient>(m_env.url, m_env.serviceKey, nullptr);
        settle(admin->from(QStringLiteral("platform_configs"))
                   .update({{QStringLiteral("configs"), configs}})
                   .gt(QStringLiteral("id"), QStringLiteral("0"))
                   .execute());
    }

private slots:
    void initTestCase() { m_env = backendEnv(); }
    void cleanup() { clearProfile(); }

    void registerThenSignInFetchesTheProfile() {
        TestClient test(m_env);
        auto repo = std::make_shared<AuthRepo>(test.client);
        AuthCubit cubit(repo, configsWith(test.client, {ConnectionKind::wifi}));
        const QString email = uniqueEmail();

        // Through the forms, as the pages send them: each hears of its own
        // request, and a refused field sends nothing.
        AuthFormBackend registration;
        registration.setCubit(&cubit);
        registration.setProperty("registering", true);
        registration.setProperty("fullName", QStringLiteral("Ada"));
        registration.setProperty("email", QStringLiteral("not-an-address"));
        registration.setProperty("password", QStringLiteral("secret-password"));
        QVERIFY(!registration.submit());
        // The expected key is whatever validation gives for "x", another malformed address, so the
        // test does not depend on the key's text.
        QCOMPARE(registration.emailErrorKey(), AuthValidation::email(QStringLiteral("x")));
        QVERIFY(!registration.busy());
        // Still initial: the refused form never reached the cubit.
        QCOMPARE(cubit.status(), UiStatus::initial);

        QSignalSpy registered(&registration, &AuthFormBackend::succeeded);
        // The leading spaces have to be trimmed on the way out, since the sign-in further down
        // uses the bare address and gets it back in the profile.
        registration.setProperty("email", QStringLiteral("  ") + email);
        QVERIFY(settle(registration.submitTask()));
        QCOMPARE(registered.size(), 1);
        QCOMPARE(cubit.status(), UiStatus::success);

        // A second form on the same cubit. Its failed signal must fire once for its own request,
        // while the cubit's shared status moves from success to error.
        AuthFormBackend signIn;
        signIn.setCubit(&cubit);
        signIn.setProperty("email", email);
        signIn.setProperty("password", QStringLiteral("wrong-password"));
        QSignalSpy refused(&signIn, &AuthFormBackend::failed);
        QVERIFY(!settle(signIn.submitTask()));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toString(),
                 QStringLiteral("Invalid request: Invalid login credentials"));
        QCOMPARE(cubit.status(), UiStatus::error);

        const auto signedIn = settle(repo->signIn(email, QStringLiteral("secret-password")));
        QVERIFY(signedIn);
        QCOMPARE(signedIn->email, email);
        QCOMPARE(signedIn->fullName, QStringLiteral("Ada"));
        QVERIFY(signedIn->createdAt);
        QVERIFY(signedIn->storageUsage);
        QCOMPARE(signedIn->storageUsage->usedMb, 0.0);
        // The quota is the backend's setting, so it is checked just for being positive; the usage
        // of a new account is known to be zero.
        QVERIFY(signedIn->storageUsage->quota > 0);

        registerProfile(*signedIn);
        const auto usage = settle(repo->fetchUserStorageUsage());
        QVERIFY(usage);
        QCOMPARE(usage->fileCount, 0);
    }

    void registeringTwiceFails() {
        TestClient test(m_env);
        AuthCubit cubit(std::make_shared<AuthRepo>(test.client), nullptr);
        const QString email = uniqueEmail();
        settle(cubit.registerTask(email, QStringLiteral("secret-password"), QStringLiteral("A")));
        // The second attempt comes from a client with its own session file, so it is refused
        // because the address is taken and not because someone is already signed in there.
        TestClient other(m_env);
        AuthCubit second(std::make_shared<AuthRepo>(other.client), nullptr);
        settle(second.registerTask(email, QStringLiteral("secret-password"), QStringLiteral("A")));
        QCOMPARE(second.status(), UiStatus::error);
        QVERIFY(!second.errorMessage().isEmpty());
    }

    void profileSaveResetAndDeletionRequest() {
        auto test = signedUpClient(m_env, QStringLiteral("profile"));
        auto repo = std::make_shared<AuthRepo>(test.client);
        registerProfile(*settle(repo->fetchProfile()));

        ProfileSettingsCubit cubit(repo);
        // Three spaces are not an empty string, so this passes only if the name is trimmed before
        // it is checked.
        cubit.onNameChanged(QStringLiteral("   "));
        settle(cubit.saveChanges());
        QCOMPARE(cubit.saveStatus(), UiStatus::error);
        QCOMPARE(cubit.errorMessage(), QStringLiteral("Name cannot be empty."));
        cubit.clearStatus();

        cubit.onNameChanged(QStringLiteral("Grace Hopper"));
        // The path is taken as that of a file already uploaded, so saving has to store it exactly
        // as given; no file is sent in this test.
        cubit.onAvatarChanged(
            FileData::fromUploadedUrl(QStringLiteral("u/2026-01-01/1-000001.png")));
        settle(cubit.saveChanges());
        QCOMPARE(cubit.saveStatus(), UiStatus::success);
        QCOMPARE(cubit.successMessage(), QStringLiteral("Profile updated successfully!"));
        // currentProfile() is the global copy, so these two lines show that a save updates it and
        // not just the cubit's own state.
        QCOMPARE(currentProfile()->fullName, QStringLiteral("Grace Hopper"));
        QCOMPARE(currentProfile()->avatar, QStringLiteral("u/2026-01-01/1-000001.png"));

        // A removed avatar is saved as none.
        cubit.onAvatarDeleted();
        settle(cubit.saveChanges());
        QCOMPARE(currentProfile()->avatar, std::nullopt);

        // Saving and resetting report through the same successMessage(), so the text of the save
        // is cleared before the reset is judged.
        cubit.clearStatus();
        settle(cubit.requestPasswordReset());
        QCOMPARE(cubit.resetPasswordStatus(), UiStatus::success);
        QCOMPARE(cubit.successMessage(), QStringLiteral("Password reset email sent to ") +
                                             cubit.email() + QStringLiteral(" successfully!"));

        settle(cubit.deleteAccount());
        QCOMPARE(cubit.deleteAccountStatus(), UiStatus::success);
        // Asking again while a request is open is accepted, not duplicated.
        settle(cubit.deleteAccount());
        QCOMPARE(cubit.deleteAccountStatus(), UiStatus::success);
    }

    void deletionRequestFailsWhenSignedOut() {
        // This client is neither initialised nor signed in, so the request has no user to act for.
        TestClient test(m_env);
        ProfileSettingsCubit cubit(std::make_shared<AuthRepo>(test.client));
        settle(cubit.deleteAccount());
        QCOMPARE(cubit.deleteAccountStatus(), UiStatus::error);
        QVERIFY(!cubit.errorMessage().isEmpty());
    }

    void validateSession_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("breakTokens");
        QTest::addColumn<bool>("signedInAfter");
        QTest::newRow("valid session") << true << false << true;
        QTest::newRow("offline: untouched") << false << true << true;
        QTest::newRow("refresh fails online: signed out") << true << true << false;
    }

    void validateSession() {
        QFETCH(bool, online);
        QFETCH(bool, breakTokens);
        QFETCH(bool, signedInAfter);
        auto test = signedUpClient(m_env, QStringLiteral("validate"));
        if (breakTokens) {
            // Both tokens are broken. The access token keeps its claims and is wrong in its
            // signature alone; the refresh token is unknown to the backend, so the session cannot
            // be renewed either.
            auto session = *test.client->currentSession();
            session.accessToken = mintJwt("wrong-secret", *decodeJwtPayload(session.accessToken));
            session.refreshToken = QStringLiteral("no-such-token");
            FileSessionStore(test.sessionPath).write(QJsonDocument(session.toJson()).toJson());
            // A new client is built over the rewritten file because the first one was signed in
            // before the change and would go on with the session it holds.
            test.client = std::make_shared<SupabaseClient>(
                m_env.url, m_env.anonKey, std::make_unique<FileSessionStore>(test.sessionPath));
            settle(test.client->initialize());
        }
        auto configs =
            configsWith(test.client, {online ? ConnectionKind::wifi : ConnectionKind::none});
        AuthCubit cubit(std::make_shared<AuthRepo>(test.client), configs);
        settle(cubit.validateSession());
        QCOMPARE(test.client->currentSession().has_value(), signedInAfter);
        // The profile is stricter than the session. Offline with broken tokens the session stays
        // but no profile is registered; online with broken tokens both are gone; online with good
        // tokens both are there.
        QCOMPARE(currentProfile().has_value(), online && !breakTokens);
    }

    void forcedUpdateFollowsThePublishedMinimum_data() {
        QTest::addColumn<QJsonValue>("configs");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("required");
        // The Linux minimum of 99.0.0 is a decoy: if it were read instead of the Windows one, the
        // rows "equal" and "newer minor" would demand an update.
        const auto minimum = [](const QString& windows) {
            return QJsonValue(
                QJsonObject{{QStringLiteral("windows_min_v"), windows},
                            {QStringLiteral("linux_min_v"), QStringLiteral("99.0.0")}});
        };
        QTest::newRow("below") << minimum("1.2.0") << "1.1.9" << true;
        QTest::newRow("equal") << minimum("1.2.0") << "1.2.0" << false;
        // Parts compare as numbers: 10 is above 9, so 1.9.3 is too old, although as text "1.10.0"
        // sorts before "1.9.3".
        QTest::newRow("numeric parts") << minimum("1.10.0") << "1.9.3" << true;
        // The first differing part decides: 1 is above 0 in the middle, so the minimum's larger
        // last part, 5 against 0, no longer counts.
        QTest::newRow("newer minor") << minimum("1.0.5") << "1.1.0" << false;
        QTest::newRow("empty windows minimum") << minimum("") << "0.0.1" << false;
        QTest::newRow("no configs keys") << QJsonValue(QJsonObject{}) << "0.0.1" << false;
    }

    void forcedUpdateFollowsThePublishedMinimum() {
        QFETCH(QJsonValue, configs);
        QFETCH(QString, running);
        QFETCH(bool, required);
        // Published before the cubit asks, and read back by a client that never signs in, so the
        // configuration has to be readable without an account.
        setPlatformMinimum(configs);
        TestClient anonymous(m_env);
        auto cubit = configsWith(anonymous.client, {ConnectionKind::wifi}, running);
        settle(cubit->getAppConfigs());
        QCOMPARE(cubit->forceUpdateRequired(), required);
        // The backend outlives this test, so the minimum goes back to 0.0.0, which no version is
        // below.
        setPlatformMinimum(QJsonObject{{QStringLiteral("windows_min_v"), QStringLiteral("0.0.0")}});
    }
};

QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
