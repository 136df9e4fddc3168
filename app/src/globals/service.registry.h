#pragma once

#include <QtGlobal>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// One instance per type, for the whole process. Instances are destroyed in
// reverse order of registration by reset() (or at exit).
class ServiceRegistry
{
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    ~ServiceRegistry() { reset(); }

    template<typename T>
    T &registerSingleton(std::unique_ptr<T> instance)
    {
        const std::type_index key(typeid(T));
        Q_ASSERT_X(!m_instances.contains(key), "gi", "type registered twice");
        T &ref = *instance;
        m_instances.emplace(key, std::shared_ptr<void>(std::move(instance)));
        m_order.push_back(key);
        return ref;
    }

    template<typename T>
    T &get() const
    {
        const auto it = m_instances.find(std::type_index(typeid(T)));
        Q_ASSERT_X(it != m_instances.end(), "gi", "type was never registered");
        return *static_cast<T *>(it->second.get());
    }

    template<typename T>
    bool isRegistered() const
    {
        return m_instances.contains(std::type_index(typeid(T)));
    }

    // Registered types, first registered first (for diagnostics and tests).
    const std::vector<std::type_index> &order() const { return m_order; }

    void reset()
    {
        while (!m_order.empty()) {
            m_instances.erase(m_order.back());
            m_order.pop_back();
        }
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_instances;
    std::vector<std::type_index> m_order;
};

inline ServiceRegistry gi;

class QObject;
class QQmlEngine;
class QJSEngine;

// Keeps QML's engine from deleting a C++-owned singleton.
void keepCppOwnership(QObject *instance);

// Gives a registered service class its static accessor g() and, for a
// QML_SINGLETON, the factory through which QML takes the registered instance
// (the class must not be default-constructible, or QML builds its own).
template<typename T>
struct Registered
{
    static T &g() { return gi.get<T>(); }

    static T *create(QQmlEngine *, QJSEngine *)
    {
        T *instance = &g();
        keepCppOwnership(instance);
        return instance;
    }
};
