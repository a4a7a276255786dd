/*
 * Maps Qt's network information onto the app's connection kinds, as a stream and as a single
 * query. Both go through loadedBackend() and kindsOf(), so they judge the network alike. They
 * differ in failure: a query throws to its caller, while a running stream emits streamError.
 */
#include "core/services/configs/data/connectivity_monitor.h"

#include <QNetworkInformation>
#include <stdexcept>

namespace brinka {

namespace {

// Qt has no instance until a backend is loaded, so the first call loads one and later calls reuse
// it. The result is never null.
QNetworkInformation* loadedBackend() {
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        throw std::runtime_error("no network information backend is available");
    auto* info = QNetworkInformation::instance();
    if (!info)
        throw std::runtime_error("no network information backend is available");
    return info;
}

QList<ConnectionKind> kindsOf(QNetworkInformation* info) {
    using R = QNetworkInformation::Reachability;
    const auto reachability = info->reachability();
    if (reachability == R::Unknown)
        throw std::runtime_error("the network state is unknown");
    // Reachability is settled first, as the medium counts only once the device is online.
    if (reachability == R::Disconnected)
        return {ConnectionKind::none};
    if (reachability != R::Online)
        return {ConnectionKind::other}; // local network only, or a captive site
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectionKind::bluetooth};
    case QNetworkInformation::TransportMedium::Ethernet:
    case QNetworkInformation::TransportMedium::Unknown:
        // Online through a medium the backend does not name: a wired link
        // in practice (desktop backends often cannot tell).
        return {ConnectionKind::ethernet};
    }
    return {ConnectionKind::other};
}

} // namespace

void PlatformConnectivityMonitor::subscribe() {
    auto* info = loadedBackend();
    // Catches here because an exception must not escape from a slot into Qt's signal delivery.
    const auto report = [this, info] {
        try {
            emit changed(kindsOf(info));
        } catch (const std::exception& error) {
            emit streamError(QString::fromUtf8(error.what()));
        }
    };
    // Either signal leads to a full new reading, so a switch of medium while online is reported
    // too.
    m_reachability = connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    m_medium = connect(info, &QNetworkInformation::transportMediumChanged, this, report);
}

void PlatformConnectivityMonitor::unsubscribe() {
    // A handle that was never connected is ignored, so this may run without a subscribe().
    disconnect(m_reachability);
    disconnect(m_medium);
}

QList<ConnectionKind> PlatformConnectivityMonitor::check() {
    return kindsOf(loadedBackend());
}

} // namespace brinka
