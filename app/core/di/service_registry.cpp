/*
 * Holds the one process-wide registry, built on the first call.
 */
#include "core/di/service_registry.h"

namespace brinka {

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

} // namespace brinka
