#pragma once

#include "core/di/service_registry.h"

#include <QJSEngine>

namespace brinka {

// Hands a C++-owned object to QML as a singleton: the engine must not
// delete it when it goes.
template <class T> T* cppOwnedSingleton(T* object) {
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// The registry's shared instance for QML, or null while the registry has none.
template <class T> T* registrySingleton() {
    if (!sl().isRegistered<T>())
        return nullptr;
    return cppOwnedSingleton(sl().getShared<T>().get());
}

// One process-wide instance of a stateless helper, made on first use.
template <class T> T& sharedInstance() {
    static T* instance = new T();
    return *instance;
}

} // namespace brinka
