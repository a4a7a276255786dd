#pragma once

// Test doubles of the state holders the views use, and the handle the QML
// tests drive them through.

#include "core/di/service_registry.h"
#include "core/networking/state_handler.h"
#include "core/router/app_router.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/files_service/data/waiting_uploads.h"
#include "core/services/sync/outbox.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/auth/logic/auth_cubit.h"
#include "support/gate.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace brinka::test {

// The sign-in backend as the tests script it: each sign-in or registration
// is recorded and held until the test answers it.
class ScriptedAuth : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] QVariantList calls() const { return m_calls; }
    [[nodiscard]] qsizetype pending() const { return m_held.waiting(); }

    // Lets the requests held now go on with this answer.
    void answer(bool ok, const QString& message) {
        // The result is stored before the gate opens, because released requests read m_ok and
        // m_message once they resume. Closing the gate straight afterwards makes a later request
        // wait for its own answer.
        m_ok = ok;
        m_message = message;
        m_held.open();
        m_held.close();
    }

    // The list is taken by value so that it lives in the coroutine's frame; a reference to the
    // caller's temporary would dangle after the suspension. The call is recorded before the wait,
    // so a test can inspect a request it has not answered yet.
    QCoro::Task<Either<UserModel>> request(QStringList call) {
        // Wrapping the list in a QVariant keeps one entry per request, so calls() is a list of
        // lists such as [["login", email, password]].
        m_calls.append(QVariant(call));
        emit callsChanged();
        // This object can be destroyed while the request waits, so the code after the wait goes
        // through this guard. If the object is gone, the request ends as a failure with an empty
        // message.
        QPointer<ScriptedAuth> self(this);
        co_await m_held.pass();
        if (!self || !m_ok)
            co_return left(self ? m_message : QString());
        UserModel user;
        // Sign-in and registration both put the email second, after the kind of request, so index
        // 1 fits either.
        user.email = call.value(1);
        co_return user;
    }

signals:
    void callsChanged();

private:
    QVariantList m_calls;
    testing::Gate m_held{false};
    bool m_ok = false;
    QString m_message;
};

// Sends sign-in and registration to the script. The base class gets a null client, so an operation
// that is not overridden here has no backend behind it.
class ScriptedAuthRepo : public AuthRepo {
public:
    explicit ScriptedAuthRepo(ScriptedAuth* script)
        : AuthRepo(std::shared_ptr<SupabaseClient>()), m_script(script) {}
    QCoro::Task<Either<UserModel>> signIn(QString email, QString password) override {
        return m_script->request({QStringLiteral("login"), email, password});
    }
    // Missing fields become empty strings, so the recorded list keeps four entries in a fixed
    // order: kind, email, password, full name.
    QCoro::Task<Either<UserModel>> registerUser(UserModel user) override {
        return m_script->request({QStringLiteral("register"), user.email.value_or(QString()),
                                  user.password.value_or(QString()),
                                  user.fullName.value_or(QString())});
    }

private:
    QPointer<ScriptedAuth> m_script;
};

// The platform's network as the tests set it: online until told otherwise.
class ScriptedMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    // Reports the current kinds straight away, so a subscriber starts from the scripted state
    // without waiting for a change.
    void subscribe() override { emit changed(m_kinds); }
    void unsubscribe() override {}
    [[nodiscard]] QList<ConnectionKind> check() override { return m_kinds; }
    void setOnline(bool online) {
        m_kinds = {online ? ConnectionKind::wifi : ConnectionKind::none};
        emit changed(m_kinds);
    }

private:
    QList<ConnectionKind> m_kinds{ConnectionKind::wifi};
};

// What the QML tests set and read: the session, the preferences, the last
// sign-in state holder and the links handed to the platform.
class TestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn MEMBER m_signedIn NOTIFY changed)
    Q_PROPERTY(bool profileRegistered READ profileRegistered NOTIFY changed)
    // The last sign-in state holder the router made, the sign-in and
    // registration requests it sent, and how many wait for an answer.
    Q_PROPERTY(QObject* authCubit READ authCubit NOTIFY changed)
    Q_PROPERTY(QVariantList authCalls READ authCalls NOTIFY changed)
    Q_PROPERTY(int pendingAuth READ pendingAuth NOTIFY changed)
    Q_PROPERTY(QStringList launchedUrls MEMBER m_launched NOTIFY changed)
    Q_PROPERTY(brinka::ConfigsCubit* configs READ configs CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    // Where images chosen on this device wait to be stored: the only local
    // files a card draws.
    Q_PROPERTY(QString waitingImagesDir READ waitingImagesDir CONSTANT)
public:
    explicit TestSupport(QObject* parent = nullptr) : QObject(parent) {
        connect(m_auth, &ScriptedAuth::callsChanged, this, &TestSupport::changed);
        auto monitor = std::make_unique<ScriptedMonitor>();
        // The raw pointer is taken before the move hands the monitor over. It is the handle
        // setConnected uses, and it is valid as long as the monitor's new owner keeps it.
        m_monitor = monitor.get();
        m_configs = new ConfigsCubit(nullptr, std::move(monitor), QStringLiteral("1.0.0"));
        m_configs->setParent(this);
        m_configs->monitoringInternetState();
    }

    // Drives the network the app sees (TestSupport.configs follows).
    // The connection as the device sees it; the outbox hears of it as in
    // the app (start-up wires the two together).
    Q_INVOKABLE void setConnected(bool online) {
        m_monitor->setOnline(online);
        if (sl().isCreated<Outbox>())
            sl().get<Outbox>().setOnline(online);
    }

    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    [[nodiscard]] bool profileRegistered() const { return currentProfile().has_value(); }
    [[nodiscard]] QObject* authCubit() const { return m_cubit; }
    [[nodiscard]] QVariantList authCalls() const { return m_auth->calls(); }
    [[nodiscard]] int pendingAuth() const { return int(m_auth->pending()); }
    // Answers the sign-in or registration requests waiting now.
    Q_INVOKABLE void answerAuth(bool ok, const QString& message = {}) {
        m_auth->answer(ok, message);
        emit changed();
    }
    [[nodiscard]] ConfigsCubit* configs() const { return m_configs; }
    [[nodiscard]] static QString screenshotDir() {
        return qEnvironmentVariable("BRINKA_SCREENSHOT_DIR");
    }
    [[nodiscard]] static QString waitingImagesDir() { return waiting_uploads::folder(); }

    Q_INVOKABLE QVariant preference(const QString& key) const { return CacheHelper::getData(key); }
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value) {
        // Undefined or null from QML removes the key, so a later read falls back to its default;
        // false and 0 are stored as values.
        if (value.isValid() && !value.isNull())
            CacheHelper::saveData(key, value);
        else
            CacheHelper::removeData(key);
    }
    // Leaving out name and email clears them. The router is not told, so sendAuthEvent has to
    // follow when a test needs it to react.
    Q_INVOKABLE void setSignedIn(bool signedIn, const QString& name = {},
                                 const QString& email = {}) {
        m_signedIn = signedIn;
        m_name = name;
        m_email = email;
        emit changed();
    }
    Q_INVOKABLE void registerProfile(const QString& name, const QString& email) {
        UserModel user;
        // The same id that sessionUser returns, so this profile and the scripted session describe
        // one user.
        user.id = QStringLiteral("user-1");
        user.fullName = name;
        user.email = email;
        // Qualified because the member function of the same name hides the free one.
        brinka::registerProfile(user);
        emit changed();
    }
    Q_INVOKABLE void clearProfile() {
        brinka::clearProfile();
        emit changed();
    }
    Q_INVOKABLE void sendAuthEvent(int event) {
        AppRouter::instance().handleAuthEvent(static_cast<AuthChangeEvent>(event));
        // The router's profile callbacks change the store without a signal, so the properties are
        // announced once the event has been handled.
        emit changed();
    }
    // Saves what a window shows as a PNG file.
    Q_INVOKABLE bool saveWindow(QObject* window, const QString& path) {
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (!quickWindow)
            return false;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return quickWindow->grabWindow().save(path);
    }
    // Writes a small gradient picture and returns its file address.
    Q_INVOKABLE QString makeImage(const QString& path, const QColor& from, const QColor& to) {
        QImage image(320, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 320, 200);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(230, 70), 60, 60);
        painter.end();
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path);
        return QUrl::fromLocalFile(path).toString();
    }
    Q_INVOKABLE void setClipboard(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
    }
    Q_INVOKABLE void clearLaunchedUrls() {
        m_launched.clear();
        emit changed();
    }

    // The callbacks capture this, so the TestSupport must outlive the router's use of them. They
    // read state when called, not when the environment is built, so a later setSignedIn takes
    // effect without a new router.
    AppRouter::Environment routerEnvironment() {
        AppRouter::Environment env;
        env.facts = [this] {
            GuardFacts facts;
            // With no stored value this counts as a first launch; a test over fresh preferences
            // must store false to play a returning user.
            facts.firstLaunch = CacheHelper::getBool(prefs::firstLaunch, true);
            facts.signedIn = m_signedIn;
            facts.sessionHasUser = m_signedIn;
            facts.profileRegistered = currentProfile().has_value();
            return facts;
        };
        env.sessionUser = [this]() -> std::optional<AuthUser> {
            if (!m_signedIn)
                return std::nullopt;
            AuthUser user;
            user.id = QStringLiteral("user-1");
            user.email = m_email;
            user.userMetadata.insert(QStringLiteral("full_name"), m_name);
            return user;
        };
        env.makeSignInCubit = [this](QObject* parent) -> QObject* {
            // The cubit is stored before the signal, so a handler that reads authCubit gets the
            // new one.
            m_cubit = new AuthCubit(std::make_shared<ScriptedAuthRepo>(m_auth), nullptr, parent);
            emit changed();
            return m_cubit;
        };
        env.registerProfile = [](const AuthUser& user) {
            brinka::registerProfile(profileFromSessionUser(user));
        };
        env.clearProfile = [] { brinka::clearProfile(); };
        return env;
    }
    void recordLaunch(const QString& url) {
        m_launched.append(url);
        emit changed();
    }

signals:
    void changed();

private:
    bool m_signedIn = false;
    QString m_name;
    QString m_email;
    // Guarded because the cubit belongs to the parent the router passes and may be deleted with
    // it; authCubit then reads as null.
    QPointer<QObject> m_cubit;
    ScriptedAuth* m_auth = new ScriptedAuth(this);
    QStringList m_launched;
    ConfigsCubit* m_configs = nullptr;
    ScriptedMonitor* m_monitor = nullptr;
};

} // namespace brinka::test
