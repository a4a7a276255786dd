#pragma once

#include "account_world.h"
#include "library_world.h"
#include "test_doubles.h"

#include "core/router/app_router.h"
#include "core/services/cache/cache_helper.h"
#include "core/ui/qml_registration.h"
#include "core/ui/ui_kit.h"
#include "shell/qml_engine.h"
#include "shell/setup_di.h"

#include <QDir>

namespace brinka::test {

// The app's C++ side for views driven without a backend: preferences in
// `folder`, test doubles for the session, the sign-in state holder, the
// configuration and the link opener, and the real library state holders
// over a throwaway database and an in-memory backend.
struct Worlds {
    TestSupport* support = nullptr;
    LibraryWorld* library = nullptr;
    AccountWorld* account = nullptr;
    AppRouter* router = nullptr;
};

inline Worlds makeWorlds(const QString& folder, QObject* parent) {
    qputenv("BRINKA_DATA_DIR", folder.toUtf8());
    CacheHelper::initAt(QDir(folder).filePath(QStringLiteral("preferences.json")));
    Worlds w;
    w.support = new TestSupport(parent);
    w.library = new LibraryWorld(parent);
    w.account = new AccountWorld(folder, parent);
    w.account->onLogout() = [support = w.support] {
        support->setSignedIn(false);
        support->sendAuthEvent(static_cast<int>(AuthChangeEvent::signedOut));
    };
    w.router = new AppRouter(w.support->routerEnvironment(), parent);
    AppRouter::setInstance(w.router);
    setConfigsProvider([support = w.support] { return support->configs(); });
    connectAccount();
    uiServices().kit->setUrlOpener([support = w.support](const QUrl& url) {
        support->recordLaunch(url.toString());
        return true;
    });
    return w;
}

} // namespace brinka::test
