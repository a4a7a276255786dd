#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace brinka {

// Process-wide typed map from a type to an instance or a lazy factory.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    template <class T> void registerLazySingleton(std::function<std::shared_ptr<T>()> factory) {
        Entry entry;
        entry.factory = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        m_entries[std::type_index(typeid(T))] = std::move(entry);
    }

    template <class T> void registerSingleton(std::shared_ptr<T> object) {
        Entry entry;
        entry.object = std::move(object);
        m_entries[std::type_index(typeid(T))] = std::move(entry);
    }

    // Looking up an unregistered type is a programming error and throws.
    template <class T> [[nodiscard]] T& get() { return *getShared<T>(); }

    template <class T> [[nodiscard]] std::shared_ptr<T> getShared() {
        auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw std::logic_error(std::string("ServiceRegistry: not registered: ") +
                                   typeid(T).name());
        Entry& entry = it->second;
        if (!entry.object) {
            // Keep the factory alive while it runs: it may register other types.
            auto factory = entry.factory;
            auto created = factory();
            m_entries[std::type_index(typeid(T))].object = created;
            return std::static_pointer_cast<T>(created);
        }
        return std::static_pointer_cast<T>(entry.object);
    }

    // The service, or null when none is registered (an object a view makes
    // takes what it needs once, when it is made, and copes without).
    template <class T> [[nodiscard]] std::shared_ptr<T> find() {
        return isRegistered<T>() ? getShared<T>() : nullptr;
    }

    template <class T> [[nodiscard]] bool isRegistered() const {
        return m_entries.contains(std::type_index(typeid(T)));
    }

    // True once a lazy entry has been created (or a singleton given).
    template <class T> [[nodiscard]] bool isCreated() const {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.object != nullptr;
    }

    template <class T> void unregister() { m_entries.erase(std::type_index(typeid(T))); }

    // Drops every entry; for tests that rebuild the registry.
    void reset() { m_entries.clear(); }

private:
    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> object;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};

inline ServiceRegistry& sl() {
    return ServiceRegistry::instance();
}

} // namespace brinka
