/*
 * Tracks whether the device is online and whether the running version is below the published
 * minimum, both held in one state value. Connectivity reports arrive by signal, are reduced to one
 * internet state and go out through publish(); a stream that fails falls back to a single query.
 * The minimum comes from a backend row that getAppConfigs() reads, and leaves by the same path.
 * The constructor only wires the signals, so monitoringInternetState() has to be called to start
 * the stream.
 */
#include "core/services/configs/logic/configs_cubit.h"

#include "core/logging/log_categories.h"

#include "core/helpers/publish_state.h"

#include "core/ui/qml_registration.h"
#include "core/ui/qml_singleton.h"

#include "core/di/service_registry.h"
#include "core/networking/resolve_async.h"
#include "core/services/configs/data/app_configs_model.h"
#include "core/supabase/supabase_client.h"

#include <QDebug>
#include <QPointer>

namespace brinka {

ConfigsCubit::ConfigsCubit()
    : ConfigsCubit(sl().getShared<SupabaseClient>(),
                   std::make_unique<PlatformConnectivityMonitor>(),
                   QStringLiteral(BRINKA_APP_VERSION)) {}

ConfigsCubit::ConfigsCubit(std::shared_ptr<SupabaseClient> client,
                           std::unique_ptr<ConnectivityMonitor> monitor, QString appVersion)
    : m_client(std::move(client)), m_monitor(std::move(monitor)),
      m_appVersion(std::move(appVersion)) {
    connect(m_monitor.get(), &ConnectivityMonitor::changed, this,
            [this](const QList<ConnectionKind>& kinds) {
                // Starts from a copy of the current state, so a network change leaves
                // forceUpdateRequired as it was.
                auto next = m_state;
                next.internetState = stateFor(kinds);
                publish(next);
            });
    connect(m_monitor.get(), &ConnectivityMonitor::streamError, this, [this](const QString& error) {
        qCDebug(lcConfigs).noquote() << QStringLiteral("Connectivity stream error: ") + error;
        checkOnce();
    });
}

ConfigsCubit::~ConfigsCubit() = default;

// One wifi, mobile or ethernet entry is enough: vpn with wifi gives connected. An empty list, or
// vpn, bluetooth or other alone, gives notConnected.
InternetState ConfigsCubit::stateFor(const QList<ConnectionKind>& kinds) {
    for (const auto kind : kinds) {
        if (kind == ConnectionKind::wifi || kind == ConnectionKind::mobile ||
            kind == ConnectionKind::ethernet)
            return InternetState::connected;
    }
    return InternetState::notConnected;
}

void ConfigsCubit::publish(ConfigsState next) {
    publishState(
        this, m_state, std::move(next),
        watch(&ConfigsState::internetState, &ConfigsCubit::internetStateChanged),
        watch(&ConfigsState::forceUpdateRequired, &ConfigsCubit::forceUpdateRequiredChanged));
}

void ConfigsCubit::monitoringInternetState() {
    try {
        m_monitor->subscribe();
    } catch (const std::exception& error) {
        qCDebug(lcConfigs).noquote()
            << QStringLiteral("Connectivity stream listener sync error: ") +
                   QString::fromUtf8(error.what());
        checkOnce();
    }
}

void ConfigsCubit::checkOnce() {
    auto next = m_state;
    try {
        next.internetState = stateFor(m_monitor->check());
    } catch (const std::exception& error) {
        qCDebug(lcConfigs).noquote()
            << QStringLiteral("Connectivity check error: ") + QString::fromUtf8(error.what());
        // A platform that cannot answer counts as online, in line with isConnected(), which treats
        // the initial state the same way.
        next.internetState = InternetState::connected;
    }
    publish(next);
}

void ConfigsCubit::close() {
    m_monitor->unsubscribe();
}

QCoro::Task<void> ConfigsCubit::getAppConfigs() {
    // The object may be destroyed while the request is awaited, so self has to be checked before a
    // member is touched afterwards; the copied pointer keeps the client alive meanwhile.
    QPointer<ConfigsCubit> self(this);
    auto client = m_client;
    // A named action: g++ 12 destroys the by-value captures of a temporary
    // lambda awaited inside a coroutine twice, which released the client one
    // time too many (AddressSanitizer: heap-use-after-free).
    const auto fetch = [client]() -> QCoro::Task<AppConfigsModel> {
        const auto row = co_await client->from(QStringLiteral("platform_configs"))
                             .select(QStringLiteral("*"))
                             .single()
                             .execute();
        co_return AppConfigsModel::fromJson(row.toObject());
    };
    const auto configs = co_await resolveSupabaseAsync(fetch);
    if (!self || !configs)
        co_return;
    // One minimum serves every platform.
    const QString minimum = configs->windowsMinV.value_or(QString()).trimmed();
    if (minimum.isEmpty())
        co_return;
    // With version 1.9.3 and minimum 1.10 the second parts decide, 9 < 10, so an update is
    // required. The flag is only raised, never cleared, so it stays for the life of the object.
    if (isVersionBelow(m_appVersion, minimum)) {
        auto next = m_state;
        next.forceUpdateRequired = true;
        publish(next);
    }
}

ConfigsCubit* ConfigsCubit::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(qmlConfigs());
}

} // namespace brinka
