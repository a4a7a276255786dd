// The Qt Quick Test runner: the app's QML module and C++ singletons over a
// throwaway preferences file, with test doubles for the session, the sign-in
// state holder, the configuration and the link opener, and the real library
// state holders over a throwaway database and an in-memory backend. A script
// error in the app's own QML (a TypeError, an unknown name, a module not
// installed) fails the run even when no test looked at what it broke.

#include "support/qml_script_errors.h"
#include "worlds.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <cstdio>
#include <cstdlib>

using namespace brinka;

namespace {
QStringList scriptErrors;
} // namespace

class Setup : public QObject {
    Q_OBJECT
public:
    Setup() = default;

public slots:
    void applicationAvailable() {
        const auto worlds = test::makeWorlds(m_dir.path(), this);
        m_support = worlds.support;
        m_library = worlds.library;
        m_account = worlds.account;
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        setupQmlEngine(*engine);
        connect(engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& warnings) {
            for (const auto& warning : warnings) {
                if (testing::isScriptError(warning.toString()))
                    scriptErrors.append(warning.toString());
            }
        });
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

    void cleanupTestCase() {
        if (scriptErrors.isEmpty())
            return;
        std::fprintf(stderr, "FAIL: %d script error(s) in the app's QML:\n",
                     int(scriptErrors.size()));
        for (const auto& error : std::as_const(scriptErrors))
            std::fprintf(stderr, "  %s\n", qPrintable(error));
        std::fflush(stderr);
        std::exit(1);
    }

private:
    QTemporaryDir m_dir;
    test::TestSupport* m_support = nullptr;
    test::LibraryWorld* m_library = nullptr;
    test::AccountWorld* m_account = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(brinka_qml, Setup)

#include "qml_test_main.moc"
