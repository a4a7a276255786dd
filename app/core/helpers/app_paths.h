#pragma once

#include <QString>

namespace brinka {

// Folders of the app's own files. BRINKA_DATA_DIR, when set, replaces both
// (tests and portable installs use it).
[[nodiscard]] QString appDataDir();
[[nodiscard]] QString appConfigDir();

} // namespace brinka
