// The Qt Quick Test runner: the app's QML module and C++ singletons over a
// throwaway preferences file, with test doubles for the session, the sign-in
// state holder, the configuration and the link opener, and the real library
// state holders over a throwaway database and an in-memory backend.

#include "account_world.h"
#include "library_world.h"
#include "test_doubles.h"

#include "core/router/app_router.h"
#include "core/services/cache/cache_helper.h"
#include "core/ui/qml_registration.h"
#include "core/ui/ui_kit.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Brinka_AppPlugin)

using namespace brinka;

class Setup : public QObject {
    Q_OBJECT
public:
    Setup() = default;

public slots:
    void applicationAvailable() {
        qputenv("BRINKA_DATA_DIR", m_dir.path().toUtf8());
        CacheHelper::initAt(QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")));
        m_support = new test::TestSupport(this);
        m_library = new test::LibraryWorld(m_dir.path(), this);
        m_account = new test::AccountWorld(m_dir.path(), this);
        m_account->onLogout() = [support = m_support] {
            support->setSignedIn(false);
            support->sendAuthEvent(static_cast<int>(AuthChangeEvent::signedOut));
        };
        m_router = new AppRouter(m_support->routerEnvironment(), this);
        AppRouter::setInstance(m_router);
        setConfigsProvider([support = m_support] { return support->configs(); });
        uiServices().kit->setUrlOpener([support = m_support](const QUrl& url) {
            support->recordLaunch(url.toString());
            return true;
        });
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        setupQmlEngine(*engine);
        static bool registered = false;
        if (!registered) {
            registered = true;
            qmlRegisterSingletonType<test::TestSupport>(
                "Brinka.Test", 1, 0, "TestSupport",
                [support = m_support](QQmlEngine*, QJSEngine*) -> QObject* {
                    QJSEngine::setObjectOwnership(support, QJSEngine::CppOwnership);
                    return support;
                });
            qmlRegisterSingletonType<test::LibraryWorld>(
                "Brinka.Test", 1, 0, "Library",
                [library = m_library](QQmlEngine*, QJSEngine*) -> QObject* {
                    QJSEngine::setObjectOwnership(library, QJSEngine::CppOwnership);
                    return library;
                });
            qmlRegisterSingletonType<test::AccountWorld>(
                "Brinka.Test", 1, 0, "Account",
                [account = m_account](QQmlEngine*, QJSEngine*) -> QObject* {
                    QJSEngine::setObjectOwnership(account, QJSEngine::CppOwnership);
                    return account;
                });
        }
    }

private:
    QTemporaryDir m_dir;
    test::TestSupport* m_support = nullptr;
    test::LibraryWorld* m_library = nullptr;
    test::AccountWorld* m_account = nullptr;
    AppRouter* m_router = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(brinka_qml, Setup)

#include "qml_test_main.moc"
