#include "core/startup/startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brinka_AppPlugin)

int main(int argc, char** argv) {
    return brinka::runApp(argc, argv);
}
