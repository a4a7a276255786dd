#pragma once

#include "core/startup/startup_options.h"

#include <QString>
#include <QStringList>
#include <expected>

namespace brinka {

// The whole start-up; returns the process exit status.
int runApp(int argc, char** argv);

} // namespace brinka
