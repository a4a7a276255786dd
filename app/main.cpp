#include "core/startup/startup.h"

#include <QtGlobal>
#include <QtQml/qqmlextensionplugin.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_IMPORT_QML_PLUGIN(Brinka_AppPlugin)

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    // Every file the app creates (mirror, preferences, image cache, session)
    // is readable by its user only.
    umask(077);
#endif
    return brinka::runApp(argc, argv);
}
