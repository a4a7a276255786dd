#include "core/instance/launch_handoff.h"
#include "core/startup/startup.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brinka_AppPlugin)

namespace {
void becomeTheOnlyInstance() {
    brinka::becomeTheOnlyInstance();
}
} // namespace
// As soon as the application object exists, a second launch hands its
// location to the running window and leaves.
Q_COREAPP_STARTUP_FUNCTION(becomeTheOnlyInstance)

int main(int argc, char** argv) {
    return brinka::runApp(argc, argv);
}
