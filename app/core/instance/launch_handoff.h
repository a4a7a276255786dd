#pragma once

#include <QString>
#include <functional>

namespace brinka {

// A feature that takes some locations itself (true: taken, the router never
// sees it); it sets `raise` false when the window should stay where it is.
// Locations of launches handed over before it is set wait for it.
using LaunchLocationTaker = std::function<bool(const QString& location, bool* raise)>;
void setLaunchLocationTaker(LaunchLocationTaker taker);

// Runs as the app's QGuiApplication is made. When an instance of this user
// and data folder is running, hands it this launch's location and ends the
// process with status 0; otherwise becomes the running instance, which
// raises its window and opens the location of every later launch.
void becomeTheOnlyInstance();

} // namespace brinka
