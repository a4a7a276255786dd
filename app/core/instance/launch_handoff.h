#pragma once

namespace brinka {

// Runs as the app's QGuiApplication is made. When an instance of this user
// and data folder is running, hands it this launch's location and ends the
// process with status 0; otherwise becomes the running instance, which
// raises its window and opens the location of every later launch.
void becomeTheOnlyInstance();

} // namespace brinka
