#include "core/instance/launch_handoff.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <QtQml/qqmlextensionplugin.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
void becomeTheOnlyInstance() {
    brinka::becomeTheOnlyInstance();
}
} // namespace
// As soon as the application object exists, a second launch hands its
// location to the running window and leaves.
Q_COREAPP_STARTUP_FUNCTION(becomeTheOnlyInstance)

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    // Every file the app creates (mirror, preferences, image cache, session)
    // is readable by its user only.
    umask(077);
#endif
    return brinka::runApp(argc, argv);
}
