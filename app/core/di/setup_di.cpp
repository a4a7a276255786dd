#include "core/di/di.h"
#include "core/di/service_registry.h"

namespace brinka {

void setupDI() {
    // Lazy singletons of the app, in dependency order; nothing is created here.
}

} // namespace brinka
