/*
 * Prepares QML engines with fonts, import path, icons and a network cache, and can put off the
 * display fonts until the router's stack holds the onboarding page. Fonts are registered once per
 * process, while the other settings are made on each engine passed in.
 */
#include "shell/qml_engine.h"

#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/ui/icon_image_provider.h"
#include "core/ui/image_cache.h"

#include <QDebug>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The app's QML modules are static libraries: each is imported here, once,
// for every engine the process makes.
Q_IMPORT_QML_PLUGIN(Brinka_CorePlugin)
Q_IMPORT_QML_PLUGIN(Brinka_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Brinka_CollectionsPlugin)
Q_IMPORT_QML_PLUGIN(Brinka_CapturePlugin)
Q_IMPORT_QML_PLUGIN(Brinka_ItemsPlugin)
Q_IMPORT_QML_PLUGIN(Brinka_TransferPlugin)
Q_IMPORT_QML_PLUGIN(Brinka_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Brinka_HomePlugin)
Q_IMPORT_QML_PLUGIN(Brinka_AppPlugin)

namespace brinka {

namespace {

void warnNotLoaded(const QStringList& files) {
    for (const auto& file : files)
        qCWarning(lcShell).noquote() << QStringLiteral("font not loaded: ") + file;
}

} // namespace

void loadDisplayFontsWhenShown() {
    auto& router = AppRouter::instance();
    const auto loadIfShown = [&router] {
        for (const auto& location : router.stack()) {
            if (router.routeOf(location).name() == QLatin1String("/onboarding")) {
                warnNotLoaded(loadDisplayFonts());
                return;
            }
        }
    };
    // Run once directly, since the page may already be on the stack before any change is
    // signalled.
    loadIfShown();
    QObject::connect(&router, &AppRouter::stackChanged, &router, loadIfShown);
}

void setupQmlEngine(QQmlEngine& engine, AppFonts fonts) {
    // Shared by all calls, so only the first call's fonts argument has an effect.
    static bool fontsLoaded = false;
    if (!fontsLoaded) {
        fontsLoaded = true;
        warnNotLoaded(loadAppFonts());
        if (fonts == AppFonts::All)
            warnNotLoaded(loadDisplayFonts());
    }
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of the provider, so each one gets its own.
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider());
    // The engine does not own the factory; being static, one instance outlives this call and
    // serves every engine.
    static ImageCacheFactory imageCache;
    engine.setNetworkAccessManagerFactory(&imageCache);
}

} // namespace brinka
