#pragma once

#include "core/services/configs/data/connectivity_monitor.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class SupabaseClient;

namespace InternetStateNs {
Q_NAMESPACE
enum class InternetState { initial, connected, notConnected };
Q_ENUM_NS(InternetState)
} // namespace InternetStateNs
using InternetStateNs::InternetState;

struct ConfigsState {
    InternetState internetState = InternetState::initial;
    bool forceUpdateRequired = false;
    bool operator==(const ConfigsState&) const = default;
};

// Whether the device is online, and whether this build is below the
// published minimum version.
class ConfigsCubit : public QObject {
    Q_OBJECT
    Q_PROPERTY(brinka::InternetStateNs::InternetState internetState READ internetState NOTIFY
                   internetStateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY internetStateChanged)
    Q_PROPERTY(bool forceUpdateRequired READ forceUpdateRequired NOTIFY forceUpdateRequiredChanged)
public:
    // The instance QML sees as its singleton.
    static ConfigsCubit* create(QQmlEngine*, QJSEngine*);
    // Without arguments: the registry's backend client, the platform's
    // monitor and this build's version.
    ConfigsCubit();
    ConfigsCubit(std::shared_ptr<SupabaseClient> client,
                 std::unique_ptr<ConnectivityMonitor> monitor, QString appVersion);
    ~ConfigsCubit() override;

    [[nodiscard]] const ConfigsState& state() const { return m_state; }
    [[nodiscard]] InternetState internetState() const { return m_state.internetState; }
    // Until the platform has reported, the app counts as online: refusing
    // to save links on a guess would be worse than one failed request.
    [[nodiscard]] bool isConnected() const {
        return m_state.internetState != InternetState::notConnected;
    }
    [[nodiscard]] bool forceUpdateRequired() const { return m_state.forceUpdateRequired; }

    void monitoringInternetState();
    QCoro::Task<void> getAppConfigs();
    void close();

    static InternetState stateFor(const QList<ConnectionKind>& kinds);

signals:
    void internetStateChanged();
    void forceUpdateRequiredChanged();

private:
    void publish(ConfigsState next);
    void checkOnce();

    std::shared_ptr<SupabaseClient> m_client;
    std::unique_ptr<ConnectivityMonitor> m_monitor;
    QString m_appVersion;
    ConfigsState m_state;
};

// QML's singleton "Configs": the one instance create() hands out, never
// one the engine constructs itself.
struct ConfigsCubitForeign {
    Q_GADGET
    QML_FOREIGN(brinka::ConfigsCubit)
    QML_NAMED_ELEMENT(Configs)
    QML_SINGLETON
public:
    static ConfigsCubit* create(QQmlEngine* qml, QJSEngine* js) {
        return ConfigsCubit::create(qml, js);
    }
};

} // namespace brinka
